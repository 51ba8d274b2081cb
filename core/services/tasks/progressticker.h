#pragma once

#include <core/services/services_export.h>

#include <QtGlobal>

#include <functional>
#include <memory>

namespace Kelvane::Core {

/// Calls an action periodically on a thread of its own. The operations belong to the
/// owner's thread (the UI thread in practice); the action runs on the ticker thread and
/// hands any widget work to the UI thread itself. Stopping joins a thread that waits for its
/// next tick, and never waits for an action in progress, so an action that waits for the UI
/// thread cannot block the owner: such a thread ends after the action, keeping the action
/// alive until then, and is released by Core::releaseThread. A failure of the action ends
/// its thread and is reported through the ProblemHook; the ticker still counts as ticking
/// until stopTicking.
class KELVANE_CORE_SERVICES_EXPORT ProgressTicker
{
public:
    using Action = std::function<void()>;

    /// Stopped, with a period of 0.
    explicit ProgressTicker(Action action);
    /// Stops ticking (see stopTicking).
    virtual ~ProgressTicker();

    ProgressTicker(const ProgressTicker&) = delete;
    ProgressTicker& operator=(const ProgressTicker&) = delete;

    /// Whether a ticker thread exists.
    virtual bool isTicking() const;
    /// setPeriod(1 / ticksPerSecond); a rate that is not positive is an IllegalArgument.
    virtual void setFrequency(double ticksPerSecond);
    /// The period becomes seconds × 1000 + 0.5 milliseconds, the fraction dropped; a running
    /// thread picks it up at once. A negative or non-finite time is an IllegalArgument.
    virtual void setPeriod(double seconds);
    /// startTicking or stopTicking, nothing when the ticker already is as asked.
    virtual void setTicking(bool ticking);
    /// Starts a new ticker thread; an UncheckedFailure when one exists already.
    virtual void startTicking();
    /// Stops the ticker thread and forgets it: an idle thread has ended on return, one in the
    /// action ends after it. Nothing when there is none.
    virtual void stopTicking();

    /// The period in milliseconds; 0 calls the action continuously.
    qint64 period() const;
    const Action& action() const;

private:
    struct Shared;
    class TickerThread;

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<TickerThread> m_thread;
};

} // namespace Kelvane::Core
