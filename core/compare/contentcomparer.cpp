#include "contentcomparer.h"

#include "contentsource.h"

#include <core/services/util/checks.h>

#include <QIODevice>

#include <cstring>

namespace Kelvane::Compare {

namespace {

constexpr int s_defaultBufferSize = 1024;

// Fills the buffer as far as the content goes: a device may deliver less than asked before
// its end (pipes, sockets), which must not count as a difference.
qint64 readFully(QIODevice& device, char* buffer, qint64 size, const ContentSource& source)
{
    qint64 total = 0;
    while (total < size) {
        const qint64 count = device.read(buffer + total, size - total);
        if (count < 0)
            throw Core::CoreFailure(QStringLiteral("Could not read '") + source.displayName()
                                    + QStringLiteral("': ") + device.errorString());
        if (count == 0 && (device.atEnd() || !device.waitForReadyRead(-1)))
            break;
        total += count;
    }
    return total;
}

} // namespace

ContentComparer::ContentComparer()
    : ContentComparer(s_defaultBufferSize)
{ }

ContentComparer::ContentComparer(int bufferSize)
{
    if (bufferSize < 1)
        throw Core::Checks::badIndex(bufferSize);
    m_bufferA.resize(bufferSize);
    m_bufferB.resize(bufferSize);
}

bool ContentComparer::sameContent(const ContentSource& contentA, const ContentSource& contentB)
{
    if (contentA.length() != contentB.length())
        return false;
    const std::unique_ptr<QIODevice> inputA = contentA.openInput();
    const std::unique_ptr<QIODevice> inputB = contentB.openInput();
    const qint64 size = m_bufferA.size();
    for (;;) {
        const qint64 countA = readFully(*inputA, m_bufferA.data(), size, contentA);
        const qint64 countB = readFully(*inputB, m_bufferB.data(), size, contentB);
        if (countA != countB)
            return false;
        if (countA < 1)
            return true;
        if (std::memcmp(m_bufferA.constData(), m_bufferB.constData(),
                        static_cast<std::size_t>(countA))
            != 0)
            return false;
    }
}

} // namespace Kelvane::Compare
