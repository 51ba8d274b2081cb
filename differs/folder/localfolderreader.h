#pragma once

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>

#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::Folder::Internal {

/// A folder of the local disk read in one pass: its listing as the local file system gives
/// it (regular files, links to them included, as files; everything else as folders; each
/// group in code-unit order) and the entry of every child, asked relative to the open folder
/// so that no path is walked again.
struct LocalFolder
{
    std::shared_ptr<Core::FolderContents> listing;
    /// One entry per name, folders then files, in the listing's order; null where the child
    /// could not be asked (it is then asked again on its own).
    std::vector<std::shared_ptr<Core::FileEntry>> entries;
};

/// Reads the folder at the local path. Throws CoreFailure naming the path when it cannot be
/// opened or read.
LocalFolder readLocalFolder(const QString& path);

} // namespace Kelvane::Folder::Internal
