#include "taskthread_p.h"

#include "backgroundtask.h"
#include "threads.h"

namespace Kelvane::Core::Internal {

TaskThread::TaskThread(std::shared_ptr<BackgroundTask> task)
    // Counted from before the thread starts, so that the application's end cannot miss a
    // body that has not begun yet.
    : m_thread([task = std::move(task), running = std::make_unique<RunningThreadBody>()]() mutable {
        task->runOnThread();
        // Let go here, so that a task destroyed by this release goes on this thread.
        task.reset();
        running.reset();
    })
{ }

TaskThread::~TaskThread()
{
    releaseThread(m_thread);
}

} // namespace Kelvane::Core::Internal
