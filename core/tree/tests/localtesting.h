#pragma once

// What the tests of the local file system share: the local file system registered as the
// only one, a scratch folder, and small file helpers.

#include <core/tree/local/localfilesystemtype.h>

#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace Kelvane::Tree::Testing {

class LocalTest : public testing::Test
{
public:
    LocalTest()
    {
        m_local = std::make_shared<LocalFileSystemType>();
        Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
            m_local->name(), m_local->id(), QStringLiteral("kelvane.core/icons/localdisk.png"),
            m_local)});
        Core::FileResolver::instance().clear();
    }
    ~LocalTest() override
    {
        Core::FileSystemDescriptor::replaceAll({}, true);
        Core::FileResolver::instance().clear();
    }

protected:
    QString path(const QString& relative) const { return m_scratch.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
    }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    std::shared_ptr<LocalFileSystemType> m_local;
    QTemporaryDir m_scratch;
};

} // namespace Kelvane::Tree::Testing
