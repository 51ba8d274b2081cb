/*
 * Reads Qt's system clock and offers that reading as a callable source.
 */
#include "wallclock.h"

#include <QDateTime>

namespace Kelvane::Core {

qint64 WallClock::now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

WallClock::Source WallClock::system()
{
    return &WallClock::now;
}

} // namespace Kelvane::Core
