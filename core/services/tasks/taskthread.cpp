#include "taskthread_p.h"

#include "backgroundtask.h"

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
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

} // namespace Kelvane::Core::Internal
