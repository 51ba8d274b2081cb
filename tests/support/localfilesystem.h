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
        : m_local(std::make_shared<Tree::LocalFileSystemType>())
    {
        Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
            m_local->name(), m_local->id(), QStringLiteral("kelvane.core/icons/localdisk.png"),
            m_local)});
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

    /// The registered local file system.
    const std::shared_ptr<Tree::LocalFileSystemType>& type() const { return m_local; }

private:
    std::shared_ptr<Tree::LocalFileSystemType> m_local;
};

} // namespace Kelvane::Testing
