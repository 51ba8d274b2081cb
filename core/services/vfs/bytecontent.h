#pragma once

#include "streamentry.h"

#include <core/services/services_export.h>

#include <QByteArray>

#include <mutex>

namespace Kelvane::Core {

/// Content held in memory. Weighs its length plus 16.
class KELVANE_CORE_SERVICES_EXPORT ByteContent : public StreamEntry
{
public:
    /// Reads exactly `length` bytes from the stream (not closing it). The declared length
    /// only bounds the read: memory grows with the bytes that actually arrive. Throws
    /// UncheckedFailure for a negative length and CoreFailure when the stream ends first
    /// or can't be read; bytes beyond the length are not read.
    ByteContent(qint64 time, qint32 length, QIODevice& stream);
    ~ByteContent() override;

    qint64 weight() const override;
    /// A stream over the bytes in memory.
    std::unique_ptr<QIODevice> openInput() override;
    qint64 length() override;
    /// A file of the resolver's temporary folder holding the bytes, made on the first
    /// call and kept.
    std::shared_ptr<TempFile> localFile() override;

    /// The bytes.
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    std::mutex m_mutex;
    std::shared_ptr<TempFile> m_localCopy; // guarded by m_mutex
};

} // namespace Kelvane::Core
