#pragma once

#include "tagrecord.h"
#include "tagscanner.h"

#include <core/services/services_export.h>

#include <QByteArray>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Kelvane::Core {

/// Delivers the tag records of a text one by one. Lines end with LF, CR or CR LF and are
/// decoded as UTF-8. An empty-element tag is delivered as a start record followed by a
/// made-up end record without attributes, so callers never see EMPTY.
/// I/O failures are thrown as CoreFailure with the device's message.
class KELVANE_CORE_SERVICES_EXPORT TagReader
{
public:
    /// Reads from the open device, which must outlive the reader; reads and drops the header.
    explicit TagReader(QIODevice& device);

    /// The next record; throws what TagScanner::scanLine throws, including at the end of text.
    TagRecord nextRecord();
    /// The number of the last line read: 1 after construction (the header).
    int lineNumber() const { return m_lineNumber; }
    /// Closes the device.
    void close();

private:
    std::optional<QString> readLine();
    void fill();

    QIODevice* m_device;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_atEnd = false;
    int m_lineNumber = 0;
    TagScanner m_scanner;
    std::optional<TagRecord> m_pendingEnd;
};

} // namespace Kelvane::Core
