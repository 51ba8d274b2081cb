#include "atomicfileoutput.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QSaveFile>

#include <exception>

namespace Kelvane::Core {

namespace {
const QLatin1String s_notOpened(": the file could not be opened for writing (");
const QLatin1String s_notSaved(": the file could not be written; the old content is kept (");
const QLatin1String s_notWritten(": the file could not be written (");
const QLatin1String s_discarded(": the write did not finish; the old content is kept.");
const QLatin1String s_close(")");
} // namespace

AtomicFileOutput::AtomicFileOutput(const QString& fileName, std::shared_ptr<void> keepAlive)
    : m_fileName(fileName)
    , m_file(std::make_unique<QSaveFile>(fileName))
    , m_keepAlive(std::move(keepAlive))
    , m_uncaughtAtOpen(std::uncaught_exceptions())
{
    if (!m_file->open(QIODevice::WriteOnly))
        throw CoreFailure(fileName + s_notOpened + m_file->errorString() + s_close);
    QIODevice::open(QIODevice::WriteOnly);
}

AtomicFileOutput::~AtomicFileOutput()
{
    // QSaveFile's own destructor removes the new file without touching the target.
    if (m_file->isOpen())
        m_file->cancelWriting();
}

bool AtomicFileOutput::isSequential() const
{
    return true;
}

void AtomicFileOutput::close()
{
    if (!isOpen())
        return;
    if (std::uncaught_exceptions() > m_uncaughtAtOpen) {
        m_file->cancelWriting();
        m_failure = m_fileName + s_discarded;
        setErrorString(*m_failure);
        QIODevice::close();
        return;
    }
    if (const auto failure = finish())
        ProblemHook::report(std::make_exception_ptr(CoreFailure(*failure)));
}

void AtomicFileOutput::commit()
{
    if (!isOpen()) {
        if (m_failure)
            throw CoreFailure(*m_failure);
        return;
    }
    if (const auto failure = finish())
        throw CoreFailure(*failure);
}

std::optional<QString> AtomicFileOutput::finish()
{
    // QSaveFile::commit keeps the old file when any write failed, and closes the new one.
    if (!m_file->commit())
        m_failure = m_fileName + s_notSaved + m_file->errorString() + s_close;
    if (m_failure)
        setErrorString(*m_failure);
    QIODevice::close();
    return m_failure;
}

qint64 AtomicFileOutput::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

qint64 AtomicFileOutput::writeData(const char* data, qint64 size)
{
    // A write the disk cuts short (it filled up) counts what fit and says nothing more; the
    // rest is written again, so that the failure comes back with the system's reason.
    qint64 total = 0;
    while (total < size) {
        const qint64 written = m_file->write(data + total, size - total);
        if (written <= 0) {
            setErrorString(m_fileName + s_notWritten + m_file->errorString() + s_close);
            return -1;
        }
        total += written;
    }
    return total;
}

bool AtomicFileOutput::skip(qint64 bytes)
{
    const qint64 end = m_file->pos() + bytes;
    // Growing the file first gives the hole its length even when nothing follows it.
    if (end > m_file->size() && !m_file->resize(end)) {
        setErrorString(m_fileName + s_notWritten + m_file->errorString() + s_close);
        return false;
    }
    if (!m_file->seek(end)) {
        setErrorString(m_fileName + s_notWritten + m_file->errorString() + s_close);
        return false;
    }
    return true;
}

void AtomicFileOutput::commitOrClose(QIODevice& output)
{
    // close() of an atomic output only reports a failed commit; callers must learn of it.
    if (auto* atomic = qobject_cast<AtomicFileOutput*>(&output))
        atomic->commit();
    else
        output.close();
}

} // namespace Kelvane::Core
