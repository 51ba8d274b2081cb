#pragma once

#include <core/compare/compare_export.h>

#include <QByteArray>

namespace Kelvane::Core {
class StreamEntry;
}

namespace Kelvane::Compare {

class ContentSource;

/// Byte-wise equality of two contents through two reusable buffers. Owned by one thread at a
/// time; make one per comparison run.
class KELVANE_CORE_COMPARE_EXPORT ContentComparer
{
public:
    /// Buffers of 1024 bytes.
    ContentComparer();
    /// Buffers of `bufferSize` bytes; a size below 1 is an illegal argument.
    explicit ContentComparer(int bufferSize);

    /// True when the two contents are equal byte for byte. Contents of different lengths are
    /// different without being opened. A content that cannot be read is never reported as
    /// equal or as different: the CoreFailure that names it propagates, with every stream
    /// that was opened closed.
    bool sameContent(const ContentSource& contentA, const ContentSource& contentB);
    /// The same over two contents that file systems answered with, named in failures by
    /// their paths. A content must fail when asked for its length or stream rather than
    /// pass for empty when its bytes are gone; compare FileItemContents of the items to
    /// have a missing file reported.
    bool sameContent(Core::StreamEntry& contentA, Core::StreamEntry& contentB);

private:
    QByteArray m_bufferA;
    QByteArray m_bufferB;
};

} // namespace Kelvane::Compare
