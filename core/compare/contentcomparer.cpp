/*
 * Decides whether two contents hold the same bytes. Lengths are compared first; then both streams
 * are read block by block into the comparer's two buffers until a block differs or both end. Calls
 * share these buffers, so two must not overlap. A read error throws instead of giving an answer.
 */
#include "contentcomparer.h"

#include "contentsource.h"

#include <core/services/failures/checks.h>
#include <core/services/vfs/streamentry.h>

#include <QIODevice>

#include <cstring>

namespace Kelvane::Compare {

namespace {

constexpr int s_defaultBufferSize = 1024;

QString nameOf(const ContentSource& content)
{
    return content.displayName();
}

QString nameOf(const Core::StreamEntry& content)
{
    return content.path() ? content.path()->text() : QStringLiteral("a content");
}

// Fills the buffer as far as the content goes: a device may deliver less than asked before
// its end (pipes, sockets), which must not count as a difference.
template<class Content>
qint64 readFully(QIODevice& device, char* buffer, qint64 size, const Content& content)
{
    qint64 total = 0;
    while (total < size) {
        const qint64 count = device.read(buffer + total, size - total);
        if (count < 0)
            throw Core::CoreFailure(QStringLiteral("Could not read '") + nameOf(content)
                                    + QStringLiteral("': ") + device.errorString());
        // Zero bytes mean the end only if the device says so or no more can come; the wait has no
        // timeout, so a slow pipe blocks here.
        if (count == 0 && (device.atEnd() || !device.waitForReadyRead(-1)))
            break;
        total += count;
    }
    return total;
}

template<class Content>
bool sameBytes(Content& contentA, Content& contentB, QByteArray& bufferA, QByteArray& bufferB)
{
    if (contentA.length() != contentB.length())
        return false;
    const std::unique_ptr<QIODevice> inputA = contentA.openInput();
    const std::unique_ptr<QIODevice> inputB = contentB.openInput();
    const qint64 size = bufferA.size();
    for (;;) {
        const qint64 countA = readFully(*inputA, bufferA.data(), size, contentA);
        const qint64 countB = readFully(*inputB, bufferB.data(), size, contentB);
        // Both blocks were filled as far as possible, so unequal counts mean that one content
        // ended early although the lengths agreed.
        if (countA != countB)
            return false;
        // Both ended together without a difference. With 1024-byte buffers, two equal contents of
        // 1500 bytes take rounds of 1024, 476 and 0.
        if (countA < 1)
            return true;
        if (std::memcmp(bufferA.constData(), bufferB.constData(), static_cast<std::size_t>(countA))
            != 0)
            return false;
    }
}

} // namespace

ContentComparer::ContentComparer()
    : ContentComparer(s_defaultBufferSize)
{ }

ContentComparer::ContentComparer(int bufferSize)
{
    // An empty buffer would read nothing in the first round and make contents of the same length
    // pass for equal.
    if (bufferSize < 1)
        throw Core::Checks::badIndex(bufferSize);
    m_bufferA.resize(bufferSize);
    m_bufferB.resize(bufferSize);
}

bool ContentComparer::sameContent(const ContentSource& contentA, const ContentSource& contentB)
{
    return sameBytes(contentA, contentB, m_bufferA, m_bufferB);
}

bool ContentComparer::sameContent(Core::StreamEntry& contentA, Core::StreamEntry& contentB)
{
    return sameBytes(contentA, contentB, m_bufferA, m_bufferB);
}

} // namespace Kelvane::Compare
