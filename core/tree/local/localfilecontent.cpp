#include "localfilecontent.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/localfiles.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Tree {

namespace {

const QLatin1String s_notOpened(": the file could not be read (");
const QLatin1String s_notRegular(": not a regular file; only files can be read.");
const QLatin1String s_notCopied(": the file could not be copied (");
const QLatin1String s_close(")");

constexpr qint64 s_blockSize = 1024;

Core::CoreFailure openFailure(const QString& path, int error)
{
    return Core::CoreFailure(path + s_notOpened + QString::fromLocal8Bit(std::strerror(error))
                             + s_close);
}

} // namespace

LocalFileContent::LocalFileContent(const QString& path, qint64 time)
    : StreamEntry(time)
    , m_file(path)
{ }

LocalFileContent::~LocalFileContent() = default;

qint64 LocalFileContent::weight() const
{
    return 0;
}

std::unique_ptr<QIODevice> LocalFileContent::openInput()
{
    // Opening without blocking and checking the kind on the open descriptor: a FIFO put in
    // the file's place can't make the reader wait for a writer that never comes.
    const int fd = ::open(Core::LocalFiles::encodeName(m_file).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw openFailure(m_file, errno);
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw openFailure(m_file, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw Core::CoreFailure(m_file + s_notRegular);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(m_file);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Core::CoreFailure(m_file + s_notOpened + file->errorString() + s_close);
    }
    return file;
}

qint64 LocalFileContent::length()
{
    struct stat info
    {
    };
    if (::stat(Core::LocalFiles::encodeName(m_file).constData(), &info) != 0)
        return 0;
    return qint64(info.st_size);
}

std::shared_ptr<Core::TempFile> LocalFileContent::localFile()
{
    const std::lock_guard lock(m_mutex);
    if (m_workingCopy)
        return m_workingCopy;
    std::shared_ptr<Core::TempFile> copy
        = Core::FileResolver::instance().tempFolder().newTempFile();
    const std::unique_ptr<QIODevice> input = openInput();
    const std::unique_ptr<Core::AtomicFileOutput> output = copy->openOutput();
    char block[s_blockSize];
    for (;;) {
        const qint64 count = input->read(block, s_blockSize);
        if (count < 0)
            throw Core::CoreFailure(m_file + s_notCopied + input->errorString() + s_close);
        if (count == 0)
            break;
        if (output->write(block, count) != count)
            throw Core::CoreFailure(m_file + s_notCopied + output->errorString() + s_close);
    }
    output->commit();
    m_workingCopy = std::move(copy);
    return m_workingCopy;
}

} // namespace Kelvane::Tree
