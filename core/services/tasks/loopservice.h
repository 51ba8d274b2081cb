#pragma once

#include <core/services/services_export.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace Kelvane::Core {

/// A service with one thread of its own: it prepares itself (startUp), repeats one cycle
/// (runOnce) while it is running, then tidies up (shutDown). A service starts once.
///
/// stopService wakes a cycle that waits in sleepWhileRunning; a cycle that blocks
/// elsewhere (an accept on a socket) is woken by the subclass, which overrides stopService
/// to unblock it and calls the base. Every failure of the thread is caught at its top and
/// reported through the ProblemHook; it ends the thread without shutDown, clears the
/// active flag before the report and releases every waiter after it. The failure is also
/// kept, so that the one who started the service can tell why it never came up
/// (waitUntilUp, failure).
///
/// The loop thread calls the subclass, so a subclass stops its service and waits for it
/// (stopService, then waitUntilActive(false)) before its own members go; the base
/// destructor waits for the thread only as a last resort.
class KELVANE_CORE_SERVICES_EXPORT LoopService
{
public:
    LoopService();
    virtual ~LoopService();

    LoopService(const LoopService&) = delete;
    LoopService& operator=(const LoopService&) = delete;

    /// Waits until the service is up (true) or has ended (false): true returns once startUp
    /// has returned, or once the loop thread has ended without getting there; false returns
    /// once the loop thread has ended, at once for a service never started. Answers whether
    /// the active flag then equals `flag`. Any thread.
    virtual bool waitUntilActive(bool flag);
    /// Waits until startUp has returned, or until the loop thread has ended without getting
    /// there; in that case rethrows the failure that ended it (a service that ended without
    /// a failure before it came up, because it was stopped, returns). Any thread.
    void waitUntilUp();
    /// The failure that ended the loop thread (in startUp, a cycle or shutDown), or null.
    /// Any thread.
    std::exception_ptr failure() const;
    /// Whether startUp has returned and the loop has not ended yet. Any thread.
    virtual bool isActive() const;
    /// Sets the running flag and starts the loop thread; returns at once. A second start
    /// is an IllegalArgument and changes nothing.
    virtual void startService();
    /// Clears the running flag and wakes sleepWhileRunning; returns at once. The cycle in
    /// progress completes, then shutDown runs. Any thread.
    virtual void stopService();

    /// Whether the service is meant to go on (set by startService, cleared by stopService).
    bool isRunning() const;
    /// The lock of the active flag's waits; subclasses may use it for their own.
    std::mutex& serviceLock();

protected:
    /// One cycle; called on the loop thread while the service is running.
    virtual void runOnce() = 0;
    /// Tidies up on the loop thread after the last cycle.
    virtual void shutDown() = 0;
    /// Prepares the service on the loop thread before the first cycle.
    virtual void startUp() = 0;

    /// Sleeps for `duration` unless the service is stopped meanwhile; answers whether it
    /// is still running. For cycles that wait between their work.
    bool sleepWhileRunning(std::chrono::milliseconds duration);

private:
    void runLoop() noexcept;

    std::atomic<bool> m_running {false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_active = false; // guarded by m_mutex
    bool m_started = false; // guarded by m_mutex
    bool m_ended = false; // guarded by m_mutex: the loop thread has finished
    bool m_cameUp = false; // guarded by m_mutex: startUp returned
    std::exception_ptr m_failure; // guarded by m_mutex
    std::thread m_thread;
};

} // namespace Kelvane::Core
