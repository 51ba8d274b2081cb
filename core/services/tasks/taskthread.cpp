#include "taskthread_p.h"

#include "backgroundtask.h"
#include "threads.h"

namespace Kelvane::Core::Internal {

TaskThread::TaskThread(std::shared_ptr<BackgroundTask> task)
    : m_thread([task = std::move(task)]() mutable {
        task->runOnThread();
        // Let go here, so that a task destroyed by this release goes on this thread.
        task.reset();
    })
{ }

TaskThread::~TaskThread()
{
    releaseThread(m_thread);
}

} // namespace Kelvane::Core::Internal
