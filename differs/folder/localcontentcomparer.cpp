#include "localcontentcomparer.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/localfiles.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Folder::Internal {

namespace {

/// Large enough that most files are read in one call, small enough to stay in the cache.
constexpr qsizetype s_localBufferSize = 64 * 1024;

[[noreturn]] void failOn(const QString& folder, const QString& name, int error)
{
    throw Core::CoreFailure(QStringLiteral("Could not read '%1/%2' (%3).")
                                .arg(folder, name, QString::fromLocal8Bit(std::strerror(error))));
}

/// An open file that closes itself.
class OpenFile
{
public:
    OpenFile(int folder, const QString& folderPath, const QString& name)
        : m_folder(folderPath)
        , m_name(name)
    {
        // Without blocking, and the kind checked on the open descriptor: a FIFO put in the
        // file's place since the listing can't make the comparison wait for a writer. The
        // flag means nothing to a regular file, so it stays set.
        m_descriptor = ::openat(folder, Core::LocalFiles::encodeName(name).constData(),
                                O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_descriptor < 0)
            failOn(m_folder, m_name, errno);
        // A constructor that throws runs no destructor: the descriptor is closed here.
        struct stat info
        {
        };
        if (::fstat(m_descriptor, &info) != 0) {
            const int error = errno;
            ::close(m_descriptor);
            failOn(m_folder, m_name, error);
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(m_descriptor);
            throw Core::CoreFailure(
                QStringLiteral("'%1/%2' is not a regular file.").arg(m_folder, m_name));
        }
        m_size = qint64(info.st_size);
    }
    ~OpenFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    qint64 size() const { return m_size; }

    /// Fills the buffer as far as the file goes; fewer bytes only at its end.
    qsizetype readFully(char* buffer, qsizetype size)
    {
        qsizetype total = 0;
        while (total < size) {
            const ssize_t count = ::read(m_descriptor, buffer + total, std::size_t(size - total));
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                failOn(m_folder, m_name, errno);
            }
            if (count == 0)
                break;
            total += count;
        }
        return total;
    }

private:
    const QString& m_folder;
    const QString& m_name;
    int m_descriptor = -1;
    qint64 m_size = 0;
};

} // namespace

LocalContentComparer::LocalContentComparer()
    : m_bufferA(s_localBufferSize, Qt::Uninitialized)
    , m_bufferB(s_localBufferSize, Qt::Uninitialized)
{ }

LocalContentComparer::~LocalContentComparer()
{
    closeFolders();
}

void LocalContentComparer::closeFolders()
{
    for (OpenFolder& slot : m_folders)
        close(slot);
}

void LocalContentComparer::close(OpenFolder& slot)
{
    if (slot.descriptor >= 0)
        ::close(slot.descriptor);
    slot = OpenFolder();
}

int LocalContentComparer::folderDescriptor(OpenFolder& slot, const void* key, const QString& path)
{
    if (slot.key == key && slot.descriptor >= 0)
        return slot.descriptor;
    close(slot);
    const int descriptor = ::open(Core::LocalFiles::encodeName(path).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw Core::CoreFailure(QStringLiteral("Could not read the folder '%1' (%2).")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    slot.key = key;
    slot.descriptor = descriptor;
    return descriptor;
}

bool LocalContentComparer::sameBytes(const void* leftKey, const QString& leftFolder,
                                     const QString& leftName, const void* rightKey,
                                     const QString& rightFolder, const QString& rightName)
{
    OpenFile left(folderDescriptor(m_folders[0], leftKey, leftFolder), leftFolder, leftName);
    OpenFile right(folderDescriptor(m_folders[1], rightKey, rightFolder), rightFolder, rightName);
    if (left.size() != right.size())
        return false;
    char* bufferA = m_bufferA.data();
    char* bufferB = m_bufferB.data();
    for (;;) {
        const qsizetype countA = left.readFully(bufferA, s_localBufferSize);
        const qsizetype countB = right.readFully(bufferB, s_localBufferSize);
        if (countA != countB)
            return false;
        if (countA == 0)
            return true;
        if (std::memcmp(bufferA, bufferB, std::size_t(countA)) != 0)
            return false;
        // A buffer left short saw the end of both files: no read more to be told so.
        if (countA < s_localBufferSize)
            return true;
    }
}

} // namespace Kelvane::Folder::Internal
