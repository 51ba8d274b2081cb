#pragma once

#include <core/compare/choice/choice_export.h>

#include <QString>

namespace Kelvane::Core {
class ItemPath;
}

namespace Kelvane::Choice {

/// An item's path as the user knows it and may type it: a path of the local disk as the
/// disk names it ("/home/a.txt", "/data/m.zip|dir/x.xml"), any other in full with its file
/// system ("s3|bucket/dir/a.txt"). Any thread.
KELVANE_COMPARE_CHOICE_EXPORT QString shownPath(const Core::ItemPath& path);

} // namespace Kelvane::Choice
