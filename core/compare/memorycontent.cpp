/*
 * Serves a named byte array through in-memory devices; a reader from openInput() holds its own
 * QByteArray value, so a later replaceContent() does not change what it reads.
 */
#include "memorycontent.h"

#include <QBuffer>

namespace Kelvane::Compare {

MemoryContent::MemoryContent(const QString& name, const QByteArray& bytes)
    : m_name(name)
    , m_bytes(bytes)
{ }

MemoryContent::~MemoryContent() = default;

QString MemoryContent::displayName() const
{
    return m_name;
}

qint64 MemoryContent::length() const
{
    return m_bytes.size();
}

std::unique_ptr<QIODevice> MemoryContent::openInput() const
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(m_bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

void MemoryContent::replaceContent(const std::function<void(QIODevice&)>& write)
{
    // The new bytes gather here, so a `write` that throws leaves m_bytes untouched.
    QBuffer staging;
    staging.open(QIODevice::WriteOnly);
    write(staging);
    staging.close();
    m_bytes = staging.data();
}

} // namespace Kelvane::Compare
