/*
 * Runs a subclass's work on a thread of its own and tracks it through a table of allowed state
 * changes. Control calls take the control's mutex, change the state through enter() and signal one
 * condition variable, on which cancelTask() and waitUntilDone() sleep. The thread comes in through
 * runOnThread(), which turns whatever work() does, return or throw, into an ended task by way of
 * finishLocked(). Status snapshots go round that mutex: they read atomics, plus the two texts
 * under a small mutex of their own, so the order in which times and states are stored matters.
 */
#include "backgroundtask.h"

#include "taskthread_p.h"
#include "threads.h"

#include <core/services/failures/failures.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace Kelvane::Core {

namespace {

const QLatin1String s_initialMessage("Waiting to start.");
const QLatin1String s_alreadyStarted("The task has already been started.");
const QLatin1String s_notShared("A task must be owned through a std::shared_ptr to be started.");
const QLatin1String s_notRunning("The task is not running.");
const QLatin1String s_notPaused("The task is not paused.");

// The thread of the application object, which runs the event loop and owns the widgets.
bool isUiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application object no thread counts as the UI thread, so cancelTask() then waits.
    return application && QThread::currentThread() == application->thread();
}

// The failure that an unexpected failure stands for: the one it wraps, when it has one.
std::exception_ptr underlyingFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::nested_exception& nested) {
        // One level is unwrapped; an exception that can nest but carries nothing falls through to
        // the original failure.
        if (nested.nested_ptr())
            return nested.nested_ptr();
    } catch (...) { }
    return failure;
}

} // namespace

BackgroundTask::BackgroundTask(WallClock::Source clock)
    : m_clock(std::move(clock))
    , m_control(*this)
    , m_message(s_initialMessage)
{
    using enum TaskState;
    // PAUSED has no direct way to an ended state, so finishLocked() passes through RUNNING first.
    // CANCELLING can't go back to RUNNING: a cancelled task can just end.
    m_stateMachine.allow(NEW, RUNNING);
    m_stateMachine.allow(RUNNING, PAUSED);
    m_stateMachine.allow(RUNNING, CANCELLING);
    m_stateMachine.allow(RUNNING, FINISHED);
    m_stateMachine.allow(RUNNING, FAILED);
    m_stateMachine.allow(PAUSED, RUNNING);
    m_stateMachine.allow(PAUSED, CANCELLING);
    m_stateMachine.allow(CANCELLING, FINISHED);
    m_stateMachine.allow(CANCELLING, FAILED);
    m_stateMachine.start(NEW);
}

BackgroundTask::~BackgroundTask() = default;

void BackgroundTask::waitUntilDone()
{
    std::unique_lock lock(m_control.m_mutex);
    // A task that is still NEW blocks the caller too, until someone starts it and it ends.
    m_control.m_changed.wait(lock, [&] { return isTerminal(m_state); });
}

void BackgroundTask::cancelTask()
{
    std::unique_lock lock(m_control.m_mutex);
    // Leaving through leavePause() adds the pause now ending to the paused total, which a bare
    // enter() would miss.
    if (m_state == TaskState::PAUSED)
        leavePause(TaskState::CANCELLING);
    else
        enter(TaskState::CANCELLING);
    m_control.m_changed.notify_all();
    // The task's own thread would wait here for an end that it must bring about itself.
    const bool ownThread = m_thread && m_thread->id() == std::this_thread::get_id();
    if (ownThread || isUiThread())
        return;
    m_control.m_changed.wait(lock, [&] { return m_state != TaskState::CANCELLING; });
    m_control.m_changed.notify_all();
}

TaskStatus BackgroundTask::taskStatus() const
{
    // Read once, so that the status and the elapsed time are worked out from the same state even
    // if it changes meanwhile.
    const TaskState current = m_state;
    TaskStatus status(current);
    std::optional<QString> error;
    {
        // Released before fillStatus(), which locks the same non-recursive mutex.
        const std::lock_guard lock(m_textMutex);
        error = m_error;
    }
    if (error) {
        status.text = *error;
        status.progress = -1;
    } else {
        fillStatus(status);
    }
    qint64 milliseconds = 0;
    // While paused the clock stands still at the pause's start: started at 1000, paused at 4000
    // with 500 of earlier pauses gives 2500 ms, so 2.5 s.
    if (current == TaskState::PAUSED)
        milliseconds = m_pauseStart - m_totalPaused - m_startTime;
    else if (current != TaskState::NEW)
        milliseconds = m_clock() - m_totalPaused - m_startTime;
    status.elapsed = static_cast<double>(milliseconds) * 0.001;
    if (status.progress == -1) {
        status.remaining = -1;
    } else {
        // At 25 percent after 10 s this gives 75 * 0.4 = 30 s; progress above 100 would go
        // negative and is cut to 0.
        status.remaining = (100 - status.progress) * (status.elapsed / status.progress);
        if (status.remaining < 0)
            status.remaining = 0;
    }
    return status;
}

void BackgroundTask::pauseTask()
{
    const std::lock_guard lock(m_control.m_mutex);
    if (m_state != TaskState::RUNNING)
        throw IllegalArgument(s_notRunning);
    // Stored before the state, since taskStatus() reads without the lock and uses this time as
    // soon as it sees PAUSED.
    m_pauseStart = m_clock();
    enter(TaskState::PAUSED);
}

void BackgroundTask::startTask()
{
    // Checked before anything changes: the thread must be able to hold the task.
    auto self = std::static_pointer_cast<BackgroundTask>(weak_from_this().lock());
    if (!self)
        throw IllegalArgument(s_notShared);
    const std::lock_guard lock(m_control.m_mutex);
    if (m_state != TaskState::NEW)
        throw IllegalArgument(s_alreadyStarted);
    // The thread is made first, so that a failure to make it leaves the task NEW. The
    // work cannot see the task before RUNNING: everything it does with the task takes the
    // lock held here.
    m_thread = std::make_unique<Internal::TaskThread>(std::move(self));
    m_startTime = m_clock();
    enter(TaskState::RUNNING);
}

void BackgroundTask::resumeTask()
{
    const std::lock_guard lock(m_control.m_mutex);
    if (m_state != TaskState::PAUSED)
        throw IllegalArgument(s_notPaused);
    leavePause(TaskState::RUNNING);
    m_control.m_changed.notify_all();
}

void BackgroundTask::fillStatus(TaskStatus& status) const
{
    {
        const std::lock_guard lock(m_textMutex);
        status.text = m_message;
    }
    status.progress = m_progress;
}

TaskState BackgroundTask::state() const
{
    return m_state;
}

TaskControl& BackgroundTask::control()
{
    return m_control;
}

StateMachine<TaskState>& BackgroundTask::stateMachine()
{
    return m_stateMachine;
}

void BackgroundTask::setMessage(const QString& text)
{
    const std::lock_guard lock(m_textMutex);
    m_message = text;
}

void BackgroundTask::setProgress(double percent)
{
    m_progress = percent;
}

void BackgroundTask::setError(const QString& text)
{
    const std::lock_guard lock(m_textMutex);
    m_error = text;
}

void BackgroundTask::runOnThread() noexcept
{
    try {
        try {
            work();
        } catch (const CoreFailure& failure) {
            setError(failure.message());
            endAfterFailure();
        } catch (...) {
            const std::exception_ptr failure = underlyingFailure(std::current_exception());
            setError(failureText(failure));
            reportFromThread(failure);
            endAfterFailure();
        }
        // Does nothing when the work or the failure path has already ended the task.
        endIfLeftOpen();
    } catch (...) {
        reportFromThread(std::current_exception());
    }
}

void BackgroundTask::endAfterFailure()
{
    const std::lock_guard lock(m_control.m_mutex);
    // A failure thrown after the work ended the task leaves the final state as it is.
    if (!isTerminal(m_state))
        finishLocked(false);
}

void BackgroundTask::endIfLeftOpen()
{
    const std::lock_guard lock(m_control.m_mutex);
    if (!isTerminal(m_state))
        finishLocked(m_state != TaskState::CANCELLING);
}

void BackgroundTask::enter(TaskState state)
{
    // The machine goes first: if it refuses the change it throws, and the mirrored state stays
    // untouched.
    m_stateMachine.transitionTo(state);
    m_state = state;
}

void BackgroundTask::leavePause(TaskState next)
{
    enter(next);
    m_totalPaused += m_clock() - m_pauseStart;
}

void BackgroundTask::finishLocked(bool ok)
{
    if (m_state == TaskState::PAUSED)
        leavePause(TaskState::RUNNING);
    enter(ok ? TaskState::FINISHED : TaskState::FAILED);
    // The waiters are woken also when a listener fails: no wait may outlive the task.
    try {
        fireChanged();
    } catch (...) {
        m_control.m_changed.notify_all();
        throw;
    }
    m_control.m_changed.notify_all();
}

} // namespace Kelvane::Core
