#pragma once

#include "taskstatus.h"

#include <core/services/services_export.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Kelvane::Core {

class TaskListener;

/// The common interface of tasks with listeners. A task is owned through a std::shared_ptr
/// (std::make_shared): its thread keeps it alive while it works, so the owner may let go of
/// a running task without waiting for it. Starting a task not owned so is refused.
class KELVANE_CORE_SERVICES_EXPORT TaskBase : public std::enable_shared_from_this<TaskBase>
{
public:
    virtual ~TaskBase();

    TaskBase(const TaskBase&) = delete;
    TaskBase& operator=(const TaskBase&) = delete;

    /// Appends a listener, which the task then owns. Any thread.
    virtual void addTaskListener(std::unique_ptr<TaskListener> listener);
    /// Waits until the task has ended, whether it finished or failed.
    virtual void waitUntilDone() = 0;
    /// Asks the task to stop. On the UI thread it returns at once; elsewhere it waits until
    /// the work has acknowledged the cancellation.
    virtual void cancelTask() = 0;
    /// A fresh snapshot; takes no lock, so it is safe from any thread and from a listener.
    virtual TaskStatus taskStatus() const = 0;
    /// Calls changed() of every listener, in the order added, on the calling thread.
    virtual void fireChanged();
    /// Holds the work at its next check until resumeTask.
    virtual void pauseTask() = 0;
    /// Starts the work on a thread of its own; a task starts once.
    virtual void startTask() = 0;
    /// Lets paused work go on.
    virtual void resumeTask() = 0;

protected:
    TaskBase();

private:
    std::mutex m_listenersMutex;
    std::vector<std::unique_ptr<TaskListener>> m_listeners; // guarded by m_listenersMutex
};

} // namespace Kelvane::Core
