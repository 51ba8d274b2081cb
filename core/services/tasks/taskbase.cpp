#include "taskbase.h"

#include "tasklistener.h"

namespace Kelvane::Core {

TaskBase::TaskBase() = default;

TaskBase::~TaskBase() = default;

void TaskBase::addTaskListener(std::unique_ptr<TaskListener> listener)
{
    const std::lock_guard lock(m_listenersMutex);
    m_listeners.push_back(std::move(listener));
}

void TaskBase::fireChanged()
{
    // The listeners are called outside the list's lock, so that one may add another.
    // Listeners are never removed, so the pointers stay valid.
    std::vector<TaskListener*> listeners;
    {
        const std::lock_guard lock(m_listenersMutex);
        for (const auto& listener : m_listeners)
            listeners.push_back(listener.get());
    }
    for (TaskListener* listener : listeners)
        listener->changed();
}

} // namespace Kelvane::Core
