#pragma once

#include "fileitem.h"

#include <core/services/services_export.h>

namespace Kelvane::Core {

/// An item of the program's own whose bytes live in a new temporary file rather than on a
/// file system: a local copy of an input, a placeholder. It answers only for itself (never
/// through the resolver's caches): its entry and content are the file's, and its one
/// operation, OPEN_OUTPUT without arguments, writes the file. It has no listing.
class KELVANE_CORE_SERVICES_EXPORT ResolvedFileItem : public FileItem
{
public:
    /// An item of a fixed placeholder path.
    ResolvedFileItem();
    /// An item of the parsed path text. Throws IllegalArgument for a text without "|",
    /// CoreFailure when the temporary file can't be made.
    explicit ResolvedFileItem(const QString& text);

    /// Sets the temporary file's modification time. Throws CoreFailure.
    void setTime(qint64 time);
};

} // namespace Kelvane::Core
