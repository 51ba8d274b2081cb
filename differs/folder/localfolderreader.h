#pragma once

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>

#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::Folder::Internal {

/// A folder of the local disk read in one pass: its listing grouped by the kind the pairing
/// groups by (folders and links to folders as folders; everything else - files, FIFOs,
/// sockets, devices, links that lead nowhere - as files; each group in code-unit order, so
/// that both sides of a pair list each group in name order) and the entry of every child,
/// asked relative to the open folder so that no path is walked again.
struct LocalFolder
{
    std::shared_ptr<Core::FolderContents> listing;
    /// One entry per name, folders then files, in the listing's order; null where the child
    /// could not be asked (it is then asked again on its own).
    std::vector<std::shared_ptr<Core::FileEntry>> entries;
    /// The target text of every child that is a symbolic link, in the same order; null for
    /// the others.
    std::vector<QString> linkTargets;
    /// What every special child is (see CachedItem::specialKind), in the same order; null for
    /// the others.
    std::vector<QString> specialKinds;
};

/// Reads the folder at the local path. Throws CoreFailure naming the path when it cannot be
/// opened or read.
LocalFolder readLocalFolder(const QString& path);

} // namespace Kelvane::Folder::Internal
