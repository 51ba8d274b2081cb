#pragma once

// A small memory file system mounted over a folder for one test, so that a write can run
// out of space for real. Mounting needs the right to mount (root in CI); a test skips
// where it is not given.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace Kelvane::Core::Testing {

class SmallFileSystem
{
public:
    SmallFileSystem(const QString& folder, qint64 bytes)
        : m_folder(QFile::encodeName(folder))
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str())
            == 0) {
            m_mounted = true;
        } else {
            m_failure = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it could not be mounted.
    QString failure() const { return m_failure; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_failure;
};

} // namespace Kelvane::Core::Testing
