#pragma once

#include <core/services/services_export.h>

#include <memory>

class QByteArray;
class QFile;
class QString;

namespace Kelvane::Core {

/// Operations on the local disk that the core needs below any file system: the recursive
/// delete of the temporary folder, which the local file system uses as well, and the text
/// form of local paths. All static; any thread.
///
/// A local path text is the path's bytes decoded as UTF-8, with every byte that is not
/// part of valid UTF-8 written "%XX" (upper-case hex, 80 to FF), so that a name in another
/// encoding is listed, shown and found again with the same bytes. A "%" of a name is
/// written "%25" only where it would otherwise read as such an escape (before two hex
/// digits of 80 to FF, or before "25"); every other "%" stays as it is.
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
    /// The same for the entry `name` of the open folder `folder`, never leaving that
    /// folder whatever links or renames happen meanwhile; a link is deleted itself.
    /// `shownPath` names the entry in failures.
    static void deleteTreeAt(int folder, const QByteArray& name, const QString& shownPath);

    /// The text of a local path or name given in the system's bytes (see above).
    static QString decodeName(const QByteArray& bytes);
    /// The bytes of a local path text for system calls: the inverse of decodeName.
    static QByteArray encodeName(const QString& text);

    /// Opens the file at the path (a local path text) for reading, only when it is a
    /// regular file: the kind is checked on a descriptor opened without blocking, so a FIFO
    /// or a device put in the file's place never makes the reader wait. Throws CoreFailure
    /// naming the path when it can't be opened or is not a regular file.
    static std::unique_ptr<QFile> openRegularFile(const QString& path);

    /// Whether the text is a name that create and rename may use: not empty, not "." or
    /// "..", and without "/", "\" or NUL, so that the item stays in its folder.
    static bool isPlainName(const QString& name);
};

} // namespace Kelvane::Core
