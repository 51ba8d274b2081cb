#pragma once

#include <core/services/services_export.h>

class QString;

namespace Kelvane::Core {

/// Operations on the local disk that the core needs below any file system: the recursive
/// delete of the temporary folder, which the local file system uses as well. All static;
/// any thread.
class KELVANE_CORE_SERVICES_EXPORT LocalFiles
{
public:
    LocalFiles() = delete;

    /// Deletes a file, or a folder with everything below it (the entries of a folder
    /// before the folder, in the order the system lists them), then the item itself.
    /// Never follows a symbolic link: a link is deleted, never what it points to, so the
    /// walk can't leave the tree or loop. A missing item is already deleted. The first
    /// item the system refuses to delete stops the walk with a CoreFailure naming its
    /// path; what was deleted before stays deleted.
    static void deleteTree(const QString& path);

    /// Whether the text is a name that create and rename may use: not empty, not "." or
    /// "..", and without "/", "\" or NUL, so that the item stays in its folder.
    static bool isPlainName(const QString& name);
};

} // namespace Kelvane::Core
