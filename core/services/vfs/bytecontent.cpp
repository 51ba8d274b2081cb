/*
 * Copies a declared number of bytes from a stream into memory while constructing, then answers
 * from that copy as a read-only device, as a length or as a temporary file. The bytes do not
 * change after construction, so the mutex covers only the file, which is written when first asked
 * for.
 */
#include "bytecontent.h"

#include "atomicfileoutput.h"
#include "fileresolver.h"
#include "filesystemerrors.h"
#include "shownpaths.h"
#include "tempfile.h"
#include "tempfolder.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QBuffer>

#include <algorithm>

namespace Kelvane::Core {

namespace {

const QLatin1String s_shortLeadIn("The content ended after ");
const QLatin1String s_shortOf(" of its ");
const QLatin1String s_shortTail(" bytes.");
const QLatin1String s_readFailed("The content could not be read: ");
const QLatin1String s_writeFailed(": the content could not be copied to the temporary folder (");
const QLatin1String s_close(")");

// Memory is reserved in steps no larger than this, so that a false length costs nothing.
constexpr qint64 s_growStep = qint64(64) * 1024;

// A buffer that owns its bytes' copy (QBuffer only refers to one).
class OwningBuffer : public QBuffer
{
public:
    explicit OwningBuffer(const QByteArray& bytes)
        : m_bytes(bytes)
    {
        // The buffer must be set before opening, because QBuffer refuses a new one while it is
        // open.
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }

private:
    QByteArray m_bytes;
};

} // namespace

ByteContent::ByteContent(qint64 time, qint32 length, QIODevice& stream)
    : StreamEntry(time)
{
    Preconditions::checkArgument(length >= 0);
    while (m_bytes.size() < length) {
        // A length of 150000 is asked for as 65536, 65536 and 18928 bytes when each read is
        // filled.
        const qint64 wanted = std::min<qint64>(length - m_bytes.size(), s_growStep);
        const qint64 before = m_bytes.size();
        m_bytes.resize(before + wanted);
        qint64 got = stream.read(m_bytes.data() + before, wanted);
        // On a sequential device 0 can mean that nothing has arrived yet, so this waits without a
        // time limit and reads once more. Elsewhere 0 is the end.
        if (got == 0 && stream.isSequential() && stream.waitForReadyRead(-1))
            got = stream.read(m_bytes.data() + before, wanted);
        if (got < 0 && !stream.isSequential())
            throw CoreFailure(s_readFailed + stream.errorString());
        if (got <= 0) {
            throw CoreFailure(s_shortLeadIn + QString::number(before) + s_shortOf
                              + QString::number(length) + s_shortTail);
        }
        // Cuts the array back to what arrived, so that its size is again the offset for the next
        // read.
        m_bytes.resize(before + got);
    }
}

ByteContent::~ByteContent() = default;

qint64 ByteContent::weight() const
{
    return m_bytes.size() + 16;
}

std::unique_ptr<QIODevice> ByteContent::openInput()
{
    return std::make_unique<OwningBuffer>(m_bytes);
}

qint64 ByteContent::length()
{
    return m_bytes.size();
}

std::shared_ptr<TempFile> ByteContent::localFile()
{
    // Held during the writing too, so that simultaneous first callers end up sharing one file.
    const std::lock_guard lock(m_mutex);
    if (m_localCopy)
        return m_localCopy;
    std::shared_ptr<TempFile> file = FileResolver::instance().tempFolder().newTempFile();
    const std::unique_ptr<AtomicFileOutput> output = file->openOutput();
    // Named as the user knows the item; the reason names the working copy.
    const auto failure = [&] {
        return CoreFailure((path() ? ShownPaths::path(*path()) : file->path()) + s_writeFailed
                           + output->errorString() + s_close);
    };
    if (output->write(m_bytes) != m_bytes.size())
        throw failure();
    try {
        output->commit();
    } catch (const CoreFailure&) {
        throw failure();
    }
    // Kept only after the commit: a failed attempt leaves the field null and the next call starts
    // over with a new file.
    m_localCopy = std::move(file);
    return m_localCopy;
}

} // namespace Kelvane::Core
