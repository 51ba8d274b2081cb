/*
 * The type at index 0 alone decides, so entries inside local archives lose the prefix too.
 */
#include "shownpath.h"

#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>

namespace Kelvane::Choice {

QString shownPath(const Core::ItemPath& path)
{
    if (path.typeAt(0) == Tree::LocalFileSystemType::ID)
        return path.innerText();
    return path.text();
}

} // namespace Kelvane::Choice
