/*
 * Prints through a text stream into a buffer over a byte array, which text() decodes again.
 */
#include "capturedoutput.h"

#include <QBuffer>
#include <QString>
#include <QStringConverter>
#include <QTextStream>

namespace Kelvane::Core {

CapturedOutput::CapturedOutput()
    : m_buffer(std::make_unique<QBuffer>(&m_bytes))
{
    m_buffer->open(QIODevice::WriteOnly);
    m_stream = std::make_unique<QTextStream>(m_buffer.get());
    m_stream->setEncoding(QStringConverter::System);
}

CapturedOutput::~CapturedOutput() = default;

QTextStream& CapturedOutput::stream()
{
    return *m_stream;
}

QString CapturedOutput::text()
{
    // The stream holds characters back, so without the flush the newest text would be missing.
    m_stream->flush();
    return QString::fromLocal8Bit(m_bytes);
}

} // namespace Kelvane::Core
