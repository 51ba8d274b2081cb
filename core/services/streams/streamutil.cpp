#include "streamutil.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/progressmonitor.h>

#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/streamentry.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_readFailed("The stream could not be read: ");
const QLatin1String s_writeFailed("The stream could not be written: ");
const QLatin1String s_notReadable("The stream is not open for reading.");
const QLatin1String s_notWritable("The stream is not open for writing.");
const QLatin1String s_noOutput(": the item's output operation gave no stream to write.");
// The bytes a sparse file's copy reads at once.
constexpr qsizetype s_sparseChunk = qsizetype(64) * 1024;
// What an empty stream reads as: the empty text, never a null one.
const QLatin1String s_emptyText("");

void requireReadable(const QIODevice& input)
{
    if (!input.isReadable())
        throw CoreFailure(s_notReadable);
}

// Reads up to `maxSize` bytes, waiting for a sequential device; 0 at the end.
qint64 readSome(QIODevice& input, char* data, qint64 maxSize)
{
    for (;;) {
        const qint64 count = input.read(data, maxSize);
        if (count > 0)
            return count;
        if (count < 0) {
            if (input.isSequential())
                return 0;
            throw CoreFailure(s_readFailed + input.errorString());
        }
        if (!input.isSequential() || !input.waitForReadyRead(-1))
            return 0;
    }
}

void writeAll(QIODevice& output, const char* data, qint64 size)
{
    if (output.write(data, size) != size)
        throw CoreFailure(s_writeFailed + output.errorString());
}

// A stopped copy ends between two chunks, so what was written is whole chunks only and is
// dropped with the output.
void checkCopyGoesOn(ProgressMonitor* monitor)
{
    if (monitor && !monitor->shouldContinue())
        throw CoreFailure(StreamUtil::COPY_STOPPED);
}

// Copies what is left of `input` to `output` in chunks of CHUNK_SIZE bytes at most, asking
// the monitor, when there is one, before each.
void copyChunks(QIODevice& input, QIODevice& output, ProgressMonitor* monitor = nullptr)
{
    requireReadable(input);
    if (!output.isWritable())
        throw CoreFailure(s_notWritable);
    char chunk[StreamUtil::CHUNK_SIZE];
    checkCopyGoesOn(monitor);
    while (const qint64 count = readSome(input, chunk, StreamUtil::CHUNK_SIZE)) {
        writeAll(output, chunk, count);
        checkCopyGoesOn(monitor);
    }
}

// An open descriptor, closed on every way out.
class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    { }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Copies a sparse local file's data ranges and leaves its holes as holes, so that the copy
// takes no more disk than the original. False, before anything is written, when the file is
// not sparse or its file system can't say where its data lies: the plain copy does then.
bool copySparse(const QString& path, AtomicFileOutput& output, ProgressMonitor* monitor)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info = {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const off_t size = info.st_size;
    // Fewer blocks than the length needs: the file has holes.
    if (off_t(info.st_blocks) * 512 >= size)
        return false;
    off_t first = ::lseek(file.get(), 0, SEEK_DATA);
    if (first < 0 && errno != ENXIO)
        return false;
    QByteArray chunk(s_sparseChunk, Qt::Uninitialized);
    off_t at = 0;
    while (at < size) {
        off_t data = at == 0 ? first : ::lseek(file.get(), at, SEEK_DATA);
        if (data < 0 && errno != ENXIO)
            throw CoreFailure(s_readFailed + QString::fromLocal8Bit(std::strerror(errno)));
        if (data < 0 || data > size)
            data = size; // only a hole is left
        if (data > at && !output.skip(data - at))
            throw CoreFailure(s_writeFailed + output.errorString());
        if (data >= size)
            break;
        off_t hole = ::lseek(file.get(), data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        for (off_t from = data; from < hole;) {
            checkCopyGoesOn(monitor);
            const ssize_t count = ::pread(file.get(), chunk.data(),
                                          size_t(std::min<off_t>(chunk.size(), hole - from)), from);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                throw CoreFailure(s_readFailed + QString::fromLocal8Bit(std::strerror(errno)));
            if (count == 0)
                throw CoreFailure(s_readFailed + path);
            writeAll(output, chunk.constData(), count);
            from += count;
        }
        at = hole;
    }
    return true;
}

// Closes both streams on every way out of the copy, the input first.
class CloseBoth
{
public:
    CloseBoth(QIODevice& input, QIODevice& output)
        : m_input(input)
        , m_output(output)
    { }
    ~CloseBoth()
    {
        m_input.close();
        m_output.close();
    }
    CloseBoth(const CloseBoth&) = delete;
    CloseBoth& operator=(const CloseBoth&) = delete;

private:
    QIODevice& m_input;
    QIODevice& m_output;
};

// The copy of copyContent; a monitor, when given, is asked before every chunk.
void copyContentAsked(StreamEntry& source, const FileItem& target, ProgressMonitor* monitor)
{
    const auto output = target.runOperation(OperationSignature::OPEN_OUTPUT.name(), QVariantHash())
                            .value(OperationSignature::OUTPUT_KEY)
                            .value<std::shared_ptr<QIODevice>>();
    if (!output)
        throw CoreFailure(target.path().text() + s_noOutput);
    if (auto* atomic = qobject_cast<AtomicFileOutput*>(output.get());
        atomic && !source.filePath().isEmpty() && copySparse(source.filePath(), *atomic, monitor)) {
        // A failure on the way drops the output unclosed, as below.
        atomic->commit();
        return;
    }
    const std::unique_ptr<QIODevice> input = source.openInput();
    try {
        copyChunks(*input, *output, monitor);
    } catch (...) {
        // Closing the output would commit half the bytes over the item's old ones: it is
        // dropped unclosed instead, which an atomic output takes as "keep the old file".
        input->close();
        throw;
    }
    input->close();
    AtomicFileOutput::commitOrClose(*output);
}

} // namespace

QString StreamUtil::readAllText(QIODevice& input)
{
    requireReadable(input);
    QByteArray bytes;
    char chunk[CHUNK_SIZE];
    while (const qint64 count = readSome(input, chunk, CHUNK_SIZE))
        bytes.append(chunk, count);
    if (bytes.isEmpty())
        return s_emptyText;
    return QString::fromLocal8Bit(bytes);
}

void StreamUtil::copyStream(QIODevice& input, QIODevice& output)
{
    const CloseBoth closer(input, output);
    copyChunks(input, output);
}

const QString StreamUtil::COPY_STOPPED = QStringLiteral("The copy was stopped.");

void StreamUtil::copyContent(StreamEntry& source, const FileItem& target)
{
    copyContentAsked(source, target, nullptr);
}

void StreamUtil::copyContent(StreamEntry& source, const FileItem& target, ProgressMonitor& monitor)
{
    copyContentAsked(source, target, &monitor);
}

} // namespace Kelvane::Core
