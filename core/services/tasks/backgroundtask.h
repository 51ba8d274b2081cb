#pragma once

#include "taskbase.h"
#include "taskcontrol.h"
#include "wallclock.h"

#include <core/services/util/statemachine.h>

#include <atomic>
#include <optional>

namespace Kelvane::Core {

namespace Internal {
class TaskThread;
}

/// A task whose work runs once on a thread of its own and moves through the states of
/// TaskState: NEW, then RUNNING with any number of pause and resume cycles, optionally
/// CANCELLING, and FINISHED or FAILED. The subclass supplies work(), which reports through
/// control() and ends the task with finish().
///
/// Failures of the work never leave its thread: a CoreFailure ends the task FAILED with its
/// message as the status text; any other failure also does so, with its type and message,
/// and is reported through the ProblemHook. A work that returns without ending the task
/// ends it all the same: FINISHED, or FAILED when it was being cancelled, so no wait hangs.
///
/// Calls in the wrong state fail with an IllegalArgument and change nothing. The task must
/// be owned through a std::shared_ptr; its thread holds it until the work has ended.
class KELVANE_CORE_SERVICES_EXPORT BackgroundTask : public TaskBase
{
public:
    ~BackgroundTask() override;

    /// Waits until the task has ended (FINISHED or FAILED). Any thread but the task's own.
    void waitUntilDone() override;
    /// Enters CANCELLING and wakes the work (also from a pause); then, except on the UI
    /// thread (the thread of the application object) or on the task's own thread, waits
    /// until the work has ended the task. The UI thread never blocks here: it learns of the
    /// end through the status or a listener. From NEW, CANCELLING, FINISHED or FAILED: the
    /// transition failure.
    void cancelTask() override;
    /// A fresh snapshot without taking the task's lock: the state, the error text (progress
    /// then -1) or what fillStatus gives, the elapsed time without pauses, and the estimate
    /// (100 - progress) × (elapsed / progress), not below 0, -1 without a progress figure.
    TaskStatus taskStatus() const override;
    /// Enters PAUSED; refused unless RUNNING.
    void pauseTask() override;
    /// Records the start time, enters RUNNING and starts the task's thread; refused unless
    /// NEW, and for a task not owned through a std::shared_ptr.
    void startTask() override;
    /// Enters RUNNING again and wakes the work; refused unless PAUSED.
    void resumeTask() override;

    /// Fills the text and the progress of a status: by default the message and the progress.
    virtual void fillStatus(TaskStatus& status) const;

    /// The current state, read without the lock.
    TaskState state() const;
    /// The handle of the work.
    TaskControl& control();
    /// The machine of the task's states; touch it only while holding the control's lock.
    StateMachine<TaskState>& stateMachine();
    /// Sets the message; any thread.
    void setMessage(const QString& text);
    /// Sets the progress in percent; any thread.
    void setProgress(double percent);
    /// Sets the error text, which then stands in the status; any thread.
    void setError(const QString& text);

protected:
    /// A new task; the clock gives the start, pause and elapsed times.
    explicit BackgroundTask(WallClock::Source clock = WallClock::system());

    /// The work, on the task's thread.
    virtual void work() = 0;

private:
    friend class TaskControl;
    friend class Internal::TaskThread;

    void runOnThread() noexcept;
    void endAfterFailure();
    void endIfLeftOpen();
    // The following run with the control's lock held.
    void enter(TaskState state);
    void leavePause(TaskState next);
    void finishLocked(bool ok);

    WallClock::Source m_clock;
    TaskControl m_control;
    StateMachine<TaskState> m_stateMachine; // guarded by m_control.m_mutex
    std::atomic<TaskState> m_state {TaskState::NEW}; // mirrors the machine for lock-free reads
    std::atomic<qint64> m_startTime {0};
    std::atomic<qint64> m_pauseStart {0};
    std::atomic<qint64> m_totalPaused {0};
    std::atomic<double> m_progress {0};
    mutable std::mutex m_textMutex;
    QString m_message; // guarded by m_textMutex
    std::optional<QString> m_error; // guarded by m_textMutex
    std::unique_ptr<Internal::TaskThread> m_thread; // guarded by m_control.m_mutex
};

} // namespace Kelvane::Core
