/*
 * Keeps at most one holder in an optional guarded by the caller's mutex. Acquiring fills it and
 * releasing empties it, and a refused call throws before the holder changes.
 */
#include "exclusiveowner.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_quote("'");
const QLatin1String s_cannotAcquire("' cannot acquire what is held by ");
const QLatin1String s_cannotRelease("' cannot release what is held by ");
const QLatin1String s_nobody("nobody");
const QLatin1String s_null("null");

QString quoted(const std::optional<QString>& holder)
{
    // Nobody stays unquoted, so a free resource reads differently from one held by a text
    // 'nobody'.
    if (!holder)
        return s_nobody;
    return s_quote + (holder->isNull() ? QString(s_null) : *holder) + s_quote;
}

// The same text object: copies share their characters, texts made apart do not.
bool isSameHolder(const QString& first, const QString& second)
{
    return first.constData() == second.constData() && first.size() == second.size();
}

} // namespace

ExclusiveOwner::ExclusiveOwner(std::mutex& lock)
    : m_lock(lock)
{ }

void ExclusiveOwner::acquire(const QString& holder)
{
    const std::lock_guard lock(m_lock);
    // Not reentrant: the current holder is refused too.
    if (m_holder)
        throw IllegalArgument(s_quote + holder + s_cannotAcquire + quoted(m_holder));
    // The stored copy keeps the shared characters alive, so their address cannot pass to another
    // text while the resource is held.
    m_holder = holder;
}

void ExclusiveOwner::release(const QString& holder)
{
    const std::lock_guard lock(m_lock);
    if (!m_holder || !isSameHolder(*m_holder, holder))
        throw IllegalArgument(s_quote + holder + s_cannotRelease + quoted(m_holder));
    m_holder.reset();
}

} // namespace Kelvane::Core
