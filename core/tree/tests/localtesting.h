#pragma once

// What the tests of the local file system share: the local file system registered as the
// only one, a scratch folder, and small file helpers.

#include <core/tree/local/localfilesystemtype.h>

#include <tests/support/localfilesystem.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace Kelvane::Tree::Testing {

class LocalTest : public testing::Test
{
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

    Kelvane::Testing::LocalFileSystemScope m_scope;
    const std::shared_ptr<LocalFileSystemType>& m_local = m_scope.type();
    QTemporaryDir m_scratch;
};

} // namespace Kelvane::Tree::Testing
