#pragma once

#include "wallclock.h"

namespace Kelvane::Core {

/// Measures the time between two laps. Not thread-safe.
class KELVANE_CORE_SERVICES_EXPORT Stopwatch
{
public:
    /// The threshold in seconds below which callers treat a lap as short.
    static constexpr double SHORT_INTERVAL = 0.1;

    /// The last lap is at the clock's zero, so the first lap measures from there.
    explicit Stopwatch(WallClock::Source clock = WallClock::system());

    /// The seconds since the last lap; now becomes the last lap.
    double lap();

private:
    WallClock::Source m_clock;
    qint64 m_lastLap = 0;
};

} // namespace Kelvane::Core
