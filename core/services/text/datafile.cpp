#include "datafile.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Kelvane::Core {

namespace {

constexpr qint64 s_chunkSize = qint64(64) * 1024;
constexpr int s_maxKeepAttempts = 100;

const QLatin1String s_readLead("Cannot read ");
const QLatin1String s_writeLead("Cannot write ");
const QLatin1String s_keepLead("Cannot keep the damaged file ");
const QLatin1String s_keptLeadIn("The file '");
const QLatin1String s_keptMiddle(
    "' could not be read in full, so it is written anew; the file as it was is kept as '");
const QLatin1String s_notKeptLeadIn("The file '");
const QLatin1String s_notKeptMiddle("' could not be read in full and is not written over, "
                                    "because it could not be kept aside: ");

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

CoreFailure failure(const QLatin1String& lead, const QString& path, const QString& reason)
{
    return CoreFailure(lead + quoted(path) + QLatin1String(": ") + reason);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Owns a file descriptor: closed when the owner goes, whatever happens meanwhile.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    Descriptor& operator=(Descriptor&&) = delete;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }

private:
    int m_fd;
};

// Opens the regular file for reading: O_NOFOLLOW refuses a final link, O_NONBLOCK keeps the
// open of a FIFO from waiting for a writer, and fstat decides on what was really opened.
Descriptor openRegular(const QString& path, const QLatin1String& lead)
{
    Descriptor fd(::open(encoded(path).constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ELOOP)
            throw failure(lead, path, QStringLiteral("it is a link, not a regular file"));
        throw failure(lead, path, errnoText(error));
    }
    struct stat status = {};
    if (::fstat(fd.get(), &status) != 0)
        throw failure(lead, path, errnoText(errno));
    if (!S_ISREG(status.st_mode))
        throw failure(lead, path, QStringLiteral("it is not a regular file"));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw failure(lead, path, errnoText(errno));
    return fd;
}

// Reads up to limit bytes and one more, so that the caller can tell a file that is longer.
QByteArray readUpTo(int fd, qint64 limit, const QString& path, const QLatin1String& lead)
{
    QByteArray bytes;
    for (;;) {
        const qint64 wanted = std::min(s_chunkSize, limit + 1 - bytes.size());
        if (wanted <= 0)
            return bytes;
        const qsizetype kept = bytes.size();
        bytes.resize(kept + wanted);
        const ssize_t count = ::read(fd, bytes.data() + kept, static_cast<size_t>(wanted));
        if (count < 0) {
            bytes.resize(kept);
            if (errno == EINTR)
                continue;
            throw failure(lead, path, errnoText(errno));
        }
        bytes.resize(kept + count);
        if (count == 0)
            return bytes;
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count
            = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += count;
    }
    return true;
}

// Copies the regular file into a new file of the user's alone; false when the target name
// is taken (errno EEXIST), throws on any other failure.
bool copyAside(const QString& path, const QString& target)
{
    Descriptor source = openRegular(path, s_keepLead);
    Descriptor copy(::open(encoded(target).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copy.get() < 0) {
        if (errno == EEXIST)
            return false;
        throw failure(s_keepLead, path, errnoText(errno));
    }
    for (;;) {
        const QByteArray chunk = readUpTo(source.get(), s_chunkSize - 1, path, s_keepLead);
        if (chunk.isEmpty())
            return true;
        if (!writeAll(copy.get(), chunk))
            throw failure(s_keepLead, path, errnoText(errno));
    }
}

} // namespace

bool DataFile::exists(const QString& path)
{
    struct stat status = {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

bool DataFile::isRegularFile(const QString& path)
{
    struct stat status = {};
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

QByteArray DataFile::read(const QString& path, qint64 limit)
{
    const Descriptor fd = openRegular(path, s_readLead);
    QByteArray bytes = readUpTo(fd.get(), limit, path, s_readLead);
    if (bytes.size() > limit)
        throw failure(s_readLead, path,
                      QLatin1String("it is larger than ") + QString::number(limit)
                          + QLatin1String(" bytes"));
    return bytes;
}

QString DataFile::keepDamaged(const QString& path)
{
    struct stat status = {};
    if (::lstat(encoded(path).constData(), &status) != 0)
        throw failure(s_keepLead, path, errnoText(errno));
    const QString base = path + QLatin1String(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int attempt = 0; attempt < s_maxKeepAttempts; ++attempt) {
        const QString target
            = attempt == 0 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (S_ISREG(status.st_mode)) {
            // A second name for the same file costs nothing and copies nothing; the path
            // keeps the file until a write replaces it. Where links are not to be had, copy.
            if (::link(encoded(path).constData(), encoded(target).constData()) == 0) {
                if (::chmod(encoded(target).constData(), S_IRUSR | S_IWUSR) != 0)
                    throw failure(s_keepLead, path, errnoText(errno));
                return target;
            }
            if (errno == EEXIST)
                continue;
            if (copyAside(path, target))
                return target;
            continue;
        }
        // A link, FIFO or device is never opened: it is moved aside as it is.
        if (::renameat2(AT_FDCWD, encoded(path).constData(), AT_FDCWD, encoded(target).constData(),
                        RENAME_NOREPLACE)
            == 0)
            return target;
        if (errno != EEXIST)
            throw failure(s_keepLead, path, errnoText(errno));
    }
    throw failure(s_keepLead, path, QStringLiteral("every name beside it is taken"));
}

bool DataFile::setDamagedAside(const QString& path)
{
    if (!exists(path))
        return true; // gone meanwhile: nothing is left to lose
    try {
        const QString kept = keepDamaged(path);
        ProblemHook::report(std::make_exception_ptr(
            CoreFailure(s_keptLeadIn + path + s_keptMiddle + kept + QLatin1Char('\''))));
        return true;
    } catch (const CoreFailure& failure) {
        // Writing now would lose what the file holds beyond what was read.
        ProblemHook::report(std::make_exception_ptr(
            CoreFailure(s_notKeptLeadIn + path + s_notKeptMiddle + failure.message())));
        return false;
    }
}

void DataFile::write(const QString& path, const QByteArray& bytes)
{
    DataFileOutput output(path);
    output.write(bytes);
    output.commit();
}

DataFileOutput::DataFileOutput(const QString& path)
    : m_path(path)
    , m_temporary(encoded(path) + QByteArrayLiteral(".XXXXXX"))
{
    // mkostemp makes the file with O_EXCL and mode 0600: a link planted at the new name
    // is refused, never followed.
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        throw failure(s_writeLead, path, errnoText(error));
    }
    QIODevice::open(QIODevice::WriteOnly);
}

DataFileOutput::~DataFileOutput()
{
    discard();
}

int DataFileOutput::duplicateDescriptor() const
{
    return m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
}

bool DataFileOutput::isSequential() const
{
    return true;
}

void DataFileOutput::commit()
{
    const auto fail = [this](const QString& reason) {
        discard();
        setErrorString(reason);
        return failure(s_writeLead, m_path, reason);
    };
    if (m_fd < 0)
        throw fail(QStringLiteral("the output is closed"));
    if (m_writeError != 0)
        throw fail(errnoText(m_writeError));
    // The content is on the disk before the name points to it, so a crash leaves the old
    // file or the new one, never an empty one.
    if (::fsync(m_fd) != 0)
        throw fail(errnoText(errno));
    struct stat status = {};
    if (::lstat(encoded(m_path).constData(), &status) == 0 && S_ISDIR(status.st_mode))
        throw fail(QStringLiteral("a folder is in its place"));
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        throw fail(errnoText(errno));
    // rename replaces the entry at the path itself: a link there is not followed.
    if (::rename(m_temporary.constData(), encoded(m_path).constData()) != 0)
        throw fail(errnoText(errno));
    m_temporary.clear();
    QIODevice::close();
}

void DataFileOutput::close()
{
    discard();
}

void DataFileOutput::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    if (isOpen())
        QIODevice::close();
}

qint64 DataFileOutput::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

qint64 DataFileOutput::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_writeError != 0)
        return -1;
    if (!writeAll(m_fd, QByteArray::fromRawData(data, size))) {
        m_writeError = errno;
        setErrorString(errnoText(m_writeError));
        return -1;
    }
    return size;
}

} // namespace Kelvane::Core
