/*
 * Keeps one element as a flat list of tag records and moves it between readers and writers.
 * Recording counts nesting depth to find where the element ends, writing plays the list back in
 * order, and replaying writes into memory and opens a reader on that text. Nesting exists only in
 * the order of the records, so an edit of the list must keep starts and ends paired.
 */
#include "elementrecording.h"

#include "structuredreader.h"
#include "structuredwriter.h"

#include <core/services/failures/checks.h>

#include <QBuffer>
#include <QByteArray>

namespace Kelvane::Core {

ElementRecording::ElementRecording() = default;

ElementRecording ElementRecording::copyRecording() const
{
    ElementRecording copy;
    copy.m_records.reserve(m_records.size());
    for (const TagRecord& record : m_records)
        copy.m_records.append(record.copyRecord());
    return copy;
}

StructuredReader ElementRecording::replayElement(const QString& sourceName) const
{
    QByteArray bytes;
    bytes.reserve(32);
    QBuffer output(&bytes);
    StructuredWriter writer(output, sourceName);
    writeElement(writer);
    writer.close();
    return StructuredReader::fromBytes(bytes, sourceName);
}

void ElementRecording::recordElement(StructuredReader& reader)
{
    // The old records go first, so a failure further down leaves the recording empty or cut short,
    // not as it was.
    m_records.clear();
    TagRecord first = reader.nextTag();
    if (first.kind() != TagKind::OPEN)
        throw reader.problem(QLatin1String("An element must start here, found ") + first.toText());
    m_records.append(std::move(first));
    int depth = 1;
    // For an element a holding one element b, depth runs 1, 2, 1, 0; the end record of a is still
    // appended before the loop stops.
    while (depth >= 1) {
        TagRecord record = reader.nextTag();
        switch (record.kind()) {
        case TagKind::OPEN:
            ++depth;
            break;
        case TagKind::CLOSE:
            --depth;
            break;
        case TagKind::EMPTY:
            throw Checks::unhandledValue(record.kind());
        }
        m_records.append(std::move(record));
    }
}

void ElementRecording::writeElement(StructuredWriter& writer) const
{
    for (const TagRecord& record : m_records) {
        switch (record.kind()) {
        case TagKind::OPEN:
            writer.startElement(record.name());
            // A start record can come without attributes, so this is tested before dereferencing.
            if (record.attributes()) {
                for (const auto& [name, value] : *record.attributes())
                    writer.setAttribute(name, value);
            }
            break;
        case TagKind::CLOSE:
            writer.endElement(record.name());
            break;
        case TagKind::EMPTY:
            throw Checks::unhandledValue(record.kind());
        }
    }
}

} // namespace Kelvane::Core
