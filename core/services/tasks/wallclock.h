#pragma once

#include <core/services/services_export.h>

#include <QtGlobal>

#include <functional>

namespace Kelvane::Core {

/// The wall clock in milliseconds. Timing classes take a Source, so that tests can give
/// them a clock they control.
class KELVANE_CORE_SERVICES_EXPORT WallClock
{
public:
    /// Answers the current time in milliseconds; called from any thread.
    using Source = std::function<qint64()>;

    WallClock() = delete;

    /// Milliseconds since the epoch, from the system clock.
    static qint64 now();
    /// A source that reads now().
    static Source system();
};

} // namespace Kelvane::Core
