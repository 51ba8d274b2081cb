#pragma once

// The local file system registered as the only one for the life of a test, without the
// module platform. Test executables that use it link KelvaneCoreTree.

#include <core/tree/local/localfilesystemtype.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>

#include <QString>

#include <memory>

namespace Kelvane::Testing {

class LocalFileSystemScope
{
public:
    LocalFileSystemScope()
    {
        const auto local = std::make_shared<Tree::LocalFileSystemType>();
        Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
            local->name(), local->id(), QStringLiteral("kelvane.core/icons/localdisk.png"),
            local)});
        Core::FileResolver::instance().clear();
    }
    ~LocalFileSystemScope()
    {
        Core::FileSystemDescriptor::replaceAll({}, true);
        Core::FileResolver::instance().clear();
    }
    LocalFileSystemScope(const LocalFileSystemScope&) = delete;
    LocalFileSystemScope& operator=(const LocalFileSystemScope&) = delete;

    /// The item of a local path.
    static Core::FileItem item(const QString& localPath)
    {
        return Core::FileItem(Tree::LocalFileSystemType::localItemPath(localPath));
    }
};

} // namespace Kelvane::Testing
