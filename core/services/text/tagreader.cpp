/*
 * Cuts a byte stream into lines and turns each line after the header into tag records. readLine()
 * searches the buffer from m_position and calls fill() when no complete line is left; nextRecord()
 * passes the line to the scanner and splits an empty-element tag in two, keeping the second half
 * in m_pendingEnd.
 */
#include "tagreader.h"

#include <core/services/failures/failures.h>

#include <QFileDevice>
#include <QIODevice>

namespace Kelvane::Core {

namespace {

constexpr qsizetype s_chunkSize = qsizetype(64) * 1024;

} // namespace

TagReader::TagReader(QIODevice& device)
    : m_device(&device)
{
    readLine();
    m_lineNumber = 1;
}

TagRecord TagReader::nextRecord()
{
    if (m_pendingEnd) {
        TagRecord pending = std::move(*m_pendingEnd);
        m_pendingEnd.reset();
        return pending;
    }
    // Raised before scanning, so an error carries the number of its own line. A made-up end record
    // leaves it alone and shares the line of its start.
    ++m_lineNumber;
    TagRecord record = m_scanner.scanLine(readLine());
    if (record.kind() != TagKind::EMPTY)
        return record;
    m_pendingEnd.emplace(record.name(), TagKind::CLOSE, std::nullopt);
    return TagRecord(record.name(), TagKind::OPEN, std::move(record.attributes()));
}

void TagReader::close()
{
    m_device->close();
    const auto* file = qobject_cast<QFileDevice*>(m_device);
    if (file && file->error() != QFileDevice::NoError)
        throw CoreFailure(file->errorString());
}

// Line ends are found in the raw bytes: CR and LF never occur inside a UTF-8 sequence, so
// each line can be decoded on its own.
std::optional<QString> TagReader::readLine()
{
    qsizetype scanFrom = m_position;
    for (;;) {
        // Fetched again on each pass, because fill() can move the buffer's storage.
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype end = scanFrom;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        // A CR as the last byte read may be the first half of a CR LF.
        const bool complete = end < size && (data[end] == '\n' || end + 1 < size || m_atEnd);
        if (complete) {
            QString line = QString::fromUtf8(data + m_position, end - m_position);
            m_position = end + 1;
            if (data[end] == '\r' && m_position < size && data[m_position] == '\n')
                ++m_position;
            return line;
        }
        if (m_atEnd) {
            // A line end at the very end of the text adds no further line, whereas a blank line
            // comes back as an empty string.
            if (m_position >= size)
                return std::nullopt;
            QString line = QString::fromUtf8(data + m_position, size - m_position);
            m_position = size;
            return line;
        }
        // fill() drops the bytes before m_position, so the offset shifts with them: position 100
        // and end 150 resume at 50, without searching those bytes again.
        scanFrom = end - m_position;
        fill();
    }
}

void TagReader::fill()
{
    m_buffer.remove(0, m_position);
    m_position = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + s_chunkSize);
    const qint64 count = m_device->read(m_buffer.data() + kept, s_chunkSize);
    if (count < 0) {
        m_buffer.resize(kept);
        throw CoreFailure(m_device->errorString());
    }
    m_buffer.resize(kept + count);
    if (count == 0)
        m_atEnd = true;
}

} // namespace Kelvane::Core
