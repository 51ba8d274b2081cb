/*
 * Serves the content of one local file straight from the disk. Streams and lengths are fetched
 * anew on each call, while the temporary copy is made once through openInput and then shared.
 */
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

const QLatin1String s_notCopied(": the file could not be copied (");
const QLatin1String s_close(")");

constexpr qint64 s_blockSize = 1024;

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
    return Core::LocalFiles::openRegularFile(m_file);
}

qint64 LocalFileContent::length()
{
    struct stat info
    {
    };
    // Any failure of stat gives 0, so a missing file looks the same as an empty one.
    if (::stat(Core::LocalFiles::encodeName(m_file).constData(), &info) != 0)
        return 0;
    return qint64(info.st_size);
}

QString LocalFileContent::filePath()
{
    return m_file;
}

std::shared_ptr<Core::TempFile> LocalFileContent::localFile()
{
    // The lock is held during the whole copy, so a second caller waits and gets the first one's
    // copy.
    const std::lock_guard lock(m_mutex);
    if (m_workingCopy)
        return m_workingCopy;
    std::shared_ptr<Core::TempFile> copy
        = Core::FileResolver::instance().tempFolder().newTempFile();
    const std::unique_ptr<QIODevice> input = openInput();
    const std::unique_ptr<Core::AtomicFileOutput> output = copy->openOutput();
    char block[s_blockSize];
    for (;;) {
        // A negative count is an error and 0 is the end: 2500 bytes arrive at most 1024 at a time.
        const qint64 count = input->read(block, s_blockSize);
        if (count < 0)
            throw Core::CoreFailure(m_file + s_notCopied + input->errorString() + s_close);
        if (count == 0)
            break;
        if (output->write(block, count) != count)
            throw Core::CoreFailure(m_file + s_notCopied + output->errorString() + s_close);
    }
    // The copy is remembered only after the commit, so an exception above leaves m_workingCopy
    // empty.
    output->commit();
    m_workingCopy = std::move(copy);
    return m_workingCopy;
}

} // namespace Kelvane::Tree
