/*
 * Runs a subclass's start, cycle and shutdown steps on one thread. The atomic running flag asks
 * the loop to go on, while the flags under the mutex record how far the thread has got. Each
 * change a waiter depends on is followed by a notification on the one condition variable, which
 * serves sleeping cycles and outside waiters alike.
 */
#include "loopservice.h"

#include "threads.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_alreadyStarted("The service has already been started.");

} // namespace

LoopService::LoopService() = default;

LoopService::~LoopService()
{
    // Qualified, since a subclass's override can no longer be reached once its part is destroyed.
    LoopService::stopService();
    releaseThread(m_thread);
}

bool LoopService::waitUntilActive(bool flag)
{
    std::unique_lock lock(m_mutex);
    // Waiting for the end waits for the thread, not merely for the flag: the flag is also
    // clear while startUp still runs.
    m_changed.wait(lock, [&] { return m_ended || (flag ? m_active : !m_started); });
    // The wait may also end because the thread has: after a failed startUp, waiting for true
    // answers false.
    return m_active == flag;
}

void LoopService::waitUntilUp()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ended || m_active || !m_started; });
    // A failure after startUp returned is not rethrown here; failure() still gives it.
    if (!m_cameUp && m_failure)
        std::rethrow_exception(m_failure);
}

std::exception_ptr LoopService::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

bool LoopService::isActive() const
{
    const std::lock_guard lock(m_mutex);
    return m_active;
}

void LoopService::startService()
{
    const std::lock_guard lock(m_mutex);
    if (m_started)
        throw IllegalArgument(s_alreadyStarted);
    // Set before the thread exists, or the loop could find it false and skip every cycle. The loop
    // needs the mutex to become active, so m_started is set by then.
    m_running = true;
    try {
        m_thread = std::thread(&LoopService::runLoop, this);
    } catch (...) {
        // m_started is still false here, so a later start may be tried.
        m_running = false;
        throw;
    }
    m_started = true;
}

void LoopService::stopService()
{
    m_running = false;
    // A sleeper holds the mutex from its check until it waits, so taking it here keeps the
    // notification from falling in between.
    const std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

bool LoopService::isRunning() const
{
    return m_running;
}

std::mutex& LoopService::serviceLock()
{
    return m_mutex;
}

bool LoopService::sleepWhileRunning(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, duration, [&] { return !m_running; });
    return m_running;
}

void LoopService::runLoop() noexcept
{
    try {
        startUp();
        {
            const std::lock_guard lock(m_mutex);
            m_active = true;
            m_cameUp = true;
            m_changed.notify_all();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A stop during startUp means no cycle runs, but shutDown still does.
        while (m_running)
            runOnce();
        shutDown();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        {
            // Whoever hears of the failure finds the service no longer active; the waiters
            // are released only after the report, so that they find it made.
            const std::lock_guard lock(m_mutex);
            m_failure = failure;
            m_active = false;
        }
        reportFromThread(failure);
    }
    const std::lock_guard lock(m_mutex);
    m_active = false;
    m_ended = true;
    m_changed.notify_all();
}

} // namespace Kelvane::Core
