#pragma once

#include "tagrecord.h"

#include <core/services/services_export.h>

#include <QList>
#include <QString>

namespace Kelvane::Core {

class StructuredReader;
class StructuredWriter;

/// One whole element of a tagged text held as data: its start record, everything nested in
/// it and its end record. Can be written back into a writer or replayed as a new reader.
class KELVANE_CORE_SERVICES_EXPORT ElementRecording
{
public:
    ElementRecording();

    /// A recording holding its own copy of every record.
    ElementRecording copyRecording() const;
    /// A reader positioned before the recorded element; the source name is for messages.
    StructuredReader replayElement(const QString& sourceName) const;
    /// The recorded records, in order.
    const QList<TagRecord>& records() const { return m_records; }
    /// The recorded records, for editing in place.
    QList<TagRecord>& records() { return m_records; }
    /// Replaces the recording by the element at the reader's position, leaving the reader
    /// just after that element's end record.
    void recordElement(StructuredReader& reader);
    /// Writes the recorded element into the writer.
    void writeElement(StructuredWriter& writer) const;

private:
    QList<TagRecord> m_records;
};

} // namespace Kelvane::Core
