/*
 * Turns successive readings of a millisecond clock into seconds; each lap starts where the
 * previous one ended.
 */
#include "stopwatch.h"

namespace Kelvane::Core {

Stopwatch::Stopwatch(WallClock::Source clock)
    : m_clock(std::move(clock))
{ }

double Stopwatch::lap()
{
    const qint64 now = m_clock();
    const double seconds = static_cast<double>(now - m_lastLap) * 0.001;
    m_lastLap = now;
    return seconds;
}

} // namespace Kelvane::Core
