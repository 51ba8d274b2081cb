/*
 * Puts the work's calls and the task's state under one mutex, which every operation here takes
 * before it touches the task.
 */
#include "taskcontrol.h"

#include "backgroundtask.h"

namespace Kelvane::Core {

TaskControl::TaskControl(BackgroundTask& task)
    : m_task(task)
{ }

TaskControl::~TaskControl() = default;

void TaskControl::finish(bool ok)
{
    const std::lock_guard lock(m_mutex);
    m_task.finishLocked(ok);
}

bool TaskControl::proceed()
{
    std::unique_lock lock(m_mutex);
    // Waiting releases the mutex, so another thread can resume or cancel; CANCELLING ends the wait
    // too and answers false.
    m_changed.wait(lock, [&] { return m_task.m_state != TaskState::PAUSED; });
    return m_task.m_state == TaskState::RUNNING;
}

void TaskControl::report(double progress, const QString& text)
{
    const std::lock_guard lock(m_mutex);
    m_task.setMessage(text);
    m_task.setProgress(progress);
}

} // namespace Kelvane::Core
