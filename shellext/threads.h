#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Kelvane::ShellEx {

/// A mutex that is not owned when made; lock waits without limit.
class Mutex
{
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

/// A condition variable used with a held Mutex. notifyAll is called with the mutex held.
class Condition
{
public:
    /// Releases `mutex` while waiting and holds it again on return.
    void wait(Mutex& mutex) { m_condition.wait(mutex); }
    /// The same, giving up at `deadline`; false then.
    bool waitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline)
    {
        return m_condition.wait_until(mutex, deadline) == std::cv_status::no_timeout;
    }
    /// Wakes every waiter; at once when there is none.
    void notifyAll() { m_condition.notify_all(); }

private:
    std::condition_variable_any m_condition;
};

/// Threads that run on their own; nobody waits for their work. Until one has ended and been
/// joined (by the next start or ModuleLock::count) the module counts as in use, so that the
/// library is not unloaded while the thread still runs its code.
class Thread
{
public:
    Thread() = delete;
    /// Runs procedure(argument) on a new thread; false when no thread could be made. The
    /// procedure must not throw.
    static bool start(void (*procedure)(void*), void* argument) noexcept;
};

/// The count of what keeps the module in use: live objects, server locks and threads.
class ModuleLock
{
public:
    ModuleLock() = delete;
    static void lock() noexcept;
    static void unlock() noexcept;
    static long count() noexcept;
};

} // namespace Kelvane::ShellEx
