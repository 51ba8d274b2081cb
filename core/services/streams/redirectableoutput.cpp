/*
 * Forwards writes to a replaceable target under one lock.
 */
#include "redirectableoutput.h"

namespace Kelvane::Core {

RedirectableOutput::RedirectableOutput(QObject* parent)
    : OutputStream(parent)
{ }

RedirectableOutput::~RedirectableOutput() = default;

void RedirectableOutput::setTarget(QIODevice* target)
{
    const std::lock_guard lock(m_mutex);
    m_target = target;
}

qint64 RedirectableOutput::writeData(const char* data, qint64 size)
{
    const std::lock_guard lock(m_mutex);
    // The QPointer turns null when its target is deleted; the write then still reports full
    // success.
    if (!m_target)
        return size;
    return m_target->write(data, size);
}

} // namespace Kelvane::Core
