#pragma once

#include <memory>
#include <thread>

namespace Kelvane::Core {

class BackgroundTask;

namespace Internal {

// The thread that runs one task's work. It holds the task until the work has ended, so
// the task outlives its work even when every other owner has let it go.
class TaskThread
{
public:
    explicit TaskThread(std::shared_ptr<BackgroundTask> task);
    // Waits for the thread, which by then only has to return, or hands it to the process
    // when the task is destroyed on its own thread.
    ~TaskThread();

    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    std::thread::id id() const { return m_thread.get_id(); }

private:
    std::thread m_thread;
};

} // namespace Internal
} // namespace Kelvane::Core
