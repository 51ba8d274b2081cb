#pragma once

#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/tree_export.h>

namespace Kelvane::Tree {

/// The file system of the local disk, contributed by the core bundle. Its inner texts are
/// local paths: the empty text is the file system's root, whose one child on POSIX is "/";
/// a text of two characters with ":" second names a drive, listed as its root folder;
/// any other text is a path of the system, used as it is.
///
/// Anything that is neither a folder nor a regular file (a FIFO, a socket, a device, a link
/// that leads nowhere or only to more links) is a special entry: it exists, it can be
/// deleted or renamed, but it is never opened, so no reader blocks on it; listings put it
/// among the folder names, and it lists as empty. Links are followed and marked
/// (FileEntry::isLink), so that a walk can decide not to descend into a linked folder; a
/// folder reached through links that leads back to one of the folders above it in its
/// path lists as empty, so that a walk down the tree always ends. A missing item is an
/// entry that does not exist (FileEntry::requireExisting turns it into the failure).
/// Keeps no state; any thread.
class KELVANE_CORE_TREE_EXPORT LocalFileSystemType : public Core::FileSystemType
{
public:
    /// The file-system id of every local item path.
    static const QString ID;
    /// The display name.
    static const QString NAME;

    LocalFileSystemType();
    ~LocalFileSystemType() override;

    /// The settings file in the core bundle's folder.
    QString settingsFile() const override;
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;

    /// Time, kind, link flag, writability and size (-1 for folders and special items) of
    /// the path. The root is a folder of unknown time that nothing can change. Throws
    /// CoreFailure (FileSystemErrors::failureAt) when the system can't tell whether the
    /// item exists.
    std::shared_ptr<Core::FileEntry> stat(const QString& innerText,
                                          Core::ProgressMonitor& monitor) override;
    /// The content of a file, read when a stream is opened (a missing file fails then).
    /// Throws CoreFailure: notAFile for a folder, notRegular for a special item.
    std::shared_ptr<Core::StreamEntry> content(const QString& innerText,
                                               Core::ProgressMonitor& monitor) override;
    /// The sorted names of the sub-folders and files with the folder's time. A path that
    /// can't be listed (missing, a file, unreadable) gives two empty lists.
    std::shared_ptr<Core::FolderContents> listing(const QString& innerText,
                                                  Core::ProgressMonitor& monitor) override;
    /// True.
    bool canList() const override;
    /// True.
    bool canBrowse() const override;

    /// The item path of a text that the user typed (a path field): an item path text when
    /// the part before its first "|" is the id of a registered file system, otherwise a
    /// local path ("|" is legal in POSIX names). Such a text may name a remote item, so
    /// paths from outside the program (the running-instance link, the command line) go
    /// through localItemPath instead. Throws IllegalArgument for a malformed item path text.
    static Core::ItemPath resolvePath(const QString& text);
    /// The item path of a local path, taken whole (for dropped files and chosen files).
    static Core::ItemPath localItemPath(const QString& localPath);
    /// Deletes a local file, or a folder with everything below it, never following a link
    /// (LocalFiles::deleteTree). Throws CoreFailure naming the first item it could not
    /// delete.
    static void deleteRecursively(const QString& path);

protected:
    /// Delete, new folder, new file, rename and write, in this order.
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>& list) override;
};

} // namespace Kelvane::Tree
