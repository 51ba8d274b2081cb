#pragma once

#include <core/services/failures/enums.h>

#include <core/services/services_export.h>

class QString;

namespace Kelvane::Core {

/// The kind of item a file chooser picks. For a typed new name it creates a file
/// (CREATE_FILE) for FILE_KIND, a folder (CREATE_CHILD) for FOLDER_KIND and nothing for
/// ANY_KIND; its result drops folders for FILE_KIND and files for FOLDER_KIND.
KELVANE_ENUM(ChooserItemKind, FILE_KIND, FOLDER_KIND, ANY_KIND)

/// How many items a file chooser returns: with SINGLE only the first selected one.
KELVANE_ENUM(ChooserSelection, MULTIPLE, SINGLE)

/// The constant whose name is `name`. Throws UncheckedFailure for a null text and
/// IllegalArgument, naming the enumeration and the text, for a name of no constant.
KELVANE_CORE_SERVICES_EXPORT ChooserItemKind chooserItemKindValueOf(const QString& name);
/// As chooserItemKindValueOf.
KELVANE_CORE_SERVICES_EXPORT ChooserSelection chooserSelectionValueOf(const QString& name);

} // namespace Kelvane::Core
