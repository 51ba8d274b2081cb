/*
 * Gives tests control over the work, time and notifications of background tasks. A ScriptedTask
 * runs a function with the task's control, can take its time from a ManualClock, and opens a gate
 * when it is destroyed.
 */
#pragma once

// A task whose work is a script of the test, and a clock the test moves by hand.

#include <core/services/tasks/backgroundtask.h>
#include <core/services/tasks/tasklistener.h>

#include <tests/support/testsync.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>

namespace Kelvane::Core {

// GoogleTest finds this by argument-dependent lookup, so it belongs in the namespace of TaskState
// and not in Testing.
inline void PrintTo(TaskState state, std::ostream* out)
{
    *out << enumName(state);
}

} // namespace Kelvane::Core

namespace Kelvane::Core::Testing {

class ManualClock
{
public:
    // The function keeps a pointer to this clock, which must outlive it.
    WallClock::Source source()
    {
        return [this] {
            return m_now.load();
        };
    }
    void set(qint64 now) { m_now = now; }
    void advance(qint64 milliseconds) { m_now += milliseconds; }

private:
    // Atomic, so that another thread can read it while the test moves it.
    std::atomic<qint64> m_now {0};
};

class ScriptedTask : public BackgroundTask
{
public:
    using Script = std::function<void(TaskControl&)>;

    explicit ScriptedTask(Script script, WallClock::Source clock = WallClock::system())
        : BackgroundTask(std::move(clock))
        , m_script(std::move(script))
    { }
    // Opens the gate before the script and the base class are destroyed: a waiter learns that
    // destruction has begun, not that it is over.
    ~ScriptedTask() override
    {
        if (destroyed)
            destroyed->open();
    }

    // Optional and not owned; it must outlive the task.
    Gate* destroyed = nullptr;

protected:
    void work() override { m_script(control()); }

private:
    Script m_script;
};

/// A listener that calls a function.
class CallbackListener : public TaskListener
{
public:
    explicit CallbackListener(std::function<void()> callback)
        : m_callback(std::move(callback))
    { }
    void changed() override { m_callback(); }

private:
    std::function<void()> m_callback;
};

inline std::unique_ptr<TaskListener> listener(std::function<void()> callback)
{
    return std::make_unique<CallbackListener>(std::move(callback));
}

} // namespace Kelvane::Core::Testing
