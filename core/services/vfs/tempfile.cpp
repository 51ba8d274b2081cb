/*
 * Opens, measures, dates and finally deletes one file on disk, reached by its path on every call.
 * Each stream is given a shared pointer to the TempFile, so the removal in the destructor comes
 * only after the streams have let go. Length and time are asked of the system each time and not
 * cached.
 */
#include "tempfile.h"

#include "atomicfileoutput.h"

#include <core/services/failures/failures.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_notOpened(": the temporary file could not be opened (");
const QLatin1String s_timeNotSet(": the time of the temporary file could not be set (");
const QLatin1String s_close(")");

// A file stream that keeps its temporary file alive while it is open.
class KeepingFile : public QFile
{
public:
    KeepingFile(const QString& path, std::shared_ptr<TempFile> keep)
        : QFile(path)
        , m_keep(std::move(keep))
    { }

private:
    // Released before the QFile base closes, so the last stream may remove the path while its
    // descriptor is still open, which POSIX allows.
    std::shared_ptr<TempFile> m_keep;
};

bool statFile(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

TempFile::TempFile(const QString& path)
    : m_path(path)
{ }

TempFile::~TempFile()
{
    QFile::remove(m_path);
}

std::unique_ptr<QIODevice> TempFile::openInput()
{
    auto file = std::make_unique<KeepingFile>(m_path, shared_from_this());
    if (!file->open(QIODevice::ReadOnly))
        throw CoreFailure(m_path + s_notOpened + file->errorString() + s_close);
    return file;
}

qint64 TempFile::lastModified() const
{
    struct stat info
    {
    };
    if (!statFile(m_path, info))
        return -1;
    // Cut to whole milliseconds: 5 s and 250999999 ns give 5250.
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

std::unique_ptr<AtomicFileOutput> TempFile::openOutput()
{
    return std::make_unique<AtomicFileOutput>(m_path, shared_from_this());
}

qint64 TempFile::length() const
{
    struct stat info
    {
    };
    return statFile(m_path, info) ? qint64(info.st_size) : 0;
}

std::unique_ptr<QFile> TempFile::openRandomAccess()
{
    auto file = std::make_unique<KeepingFile>(m_path, shared_from_this());
    if (!file->open(QIODevice::ReadWrite))
        throw CoreFailure(m_path + s_notOpened + file->errorString() + s_close);
    return file;
}

void TempFile::setLastModified(qint64 time)
{
    struct timespec times[2];
    // UTIME_OMIT leaves the access time as it is, and the seconds beside it are ignored.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time / 1000;
    times[1].tv_nsec = (time % 1000) * 1000000;
    // Division truncates toward zero, so a time before 1970 can leave negative nanoseconds, which
    // utimensat refuses. For example, -1500 gives -1 s and -500000000 ns, which become -2 s and
    // 500000000 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000;
    }
    if (::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), times, 0) != 0)
        throw CoreFailure(m_path + s_timeNotSet + QString::fromLocal8Bit(std::strerror(errno))
                          + s_close);
}

} // namespace Kelvane::Core
