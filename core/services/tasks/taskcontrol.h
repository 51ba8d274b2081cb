#pragma once

#include <core/services/services_export.h>

#include <condition_variable>
#include <mutex>

class QString;

namespace Kelvane::Core {

class BackgroundTask;

/// The handle through which a task's work reports progress, honours pause and cancel, and
/// ends the task. It is also the task's lock and the monitor of its waits: every state
/// change, wait and wake-up of the task goes through it. Its operations are for the work,
/// on the task's thread.
class KELVANE_CORE_SERVICES_EXPORT TaskControl
{
public:
    explicit TaskControl(BackgroundTask& task);
    ~TaskControl();

    TaskControl(const TaskControl&) = delete;
    TaskControl& operator=(const TaskControl&) = delete;

    /// Ends the task, FINISHED when ok and FAILED otherwise (a paused task counts as resumed
    /// first, since nothing is left to hold), tells the listeners and wakes every waiter.
    /// A task that has not started or has already ended refuses with the transition failure.
    void finish(bool ok);
    /// Waits while the task is paused, then answers whether it is running. The work calls it
    /// between units of work and stops when it answers no.
    bool proceed();
    /// Sets the task's progress in percent and its message.
    void report(double progress, const QString& text);

private:
    friend class BackgroundTask;

    BackgroundTask& m_task;
    std::mutex m_mutex;
    std::condition_variable m_changed; // notified with m_mutex held
};

} // namespace Kelvane::Core
