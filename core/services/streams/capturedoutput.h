#pragma once

#include <core/services/services_export.h>

#include <QByteArray>

#include <memory>

class QBuffer;
class QString;
class QTextStream;

namespace Kelvane::Core {

/// Collects printed text in memory: callers print into stream() and read it back with
/// text(). Both use the system's default encoding. Not thread-safe.
class KELVANE_CORE_SERVICES_EXPORT CapturedOutput
{
public:
    /// An empty buffer.
    CapturedOutput();
    virtual ~CapturedOutput();

    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    /// The print stream over the buffer; it does not flush by itself.
    virtual QTextStream& stream();
    /// Flushes the stream and decodes everything printed so far.
    virtual QString text();

private:
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QTextStream> m_stream;
};

} // namespace Kelvane::Core
