/*
 * Hands each write to the target and returns the target's own result, so a short write shows
 * through.
 */
#include "forwardingoutput.h"

namespace Kelvane::Core {

ForwardingOutput::ForwardingOutput(QIODevice* target, QObject* parent)
    : OutputStream(parent)
    , m_target(target)
{ }

ForwardingOutput::~ForwardingOutput() = default;

qint64 ForwardingOutput::writeData(const char* data, qint64 size)
{
    return m_target->write(data, size);
}

} // namespace Kelvane::Core
