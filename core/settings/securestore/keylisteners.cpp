/*
 * Keeps callbacks by name and runs them on request, with a handle that ties a registration to its
 * owner's life. The handle refers weakly to the list and carries the id that add returned, so
 * either of the two may go first.
 */
#include "keylisteners.h"

#include <algorithm>
#include <utility>

namespace Kelvane::Settings {

namespace Internal {

quint64 KeyListeners::add(const QString& name, std::function<void()> callback)
{
    const std::lock_guard lock(m_mutex);
    auto& list = m_byName[name];
    if (list.empty())
        list.reserve(10);
    // Ids are counted across all names and start at 1, so 0 is free to mean no registration.
    list.push_back({++m_lastId, std::move(callback)});
    return m_lastId;
}

void KeyListeners::remove(quint64 id)
{
    const std::lock_guard lock(m_mutex);
    // The id does not tell its name, so every list is searched; ids are unique, so the first match
    // ends it.
    for (auto& [name, list] : m_byName) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [id](const Entry& entry) { return entry.id == id; });
        if (found != list.end()) {
            list.erase(found);
            return;
        }
    }
}

void KeyListeners::run(const QString& name)
{
    const std::lock_guard lock(m_mutex);
    const auto list = m_byName.find(name);
    if (list == m_byName.end())
        return;
    // A callback may register or remove callbacks: run those registered now, in order,
    // that are still registered when their turn comes.
    const std::vector<Entry> now = list->second;
    for (const Entry& entry : now) {
        // Looked up anew for each entry: if the first callback removes the second, the second is
        // skipped, and one it adds waits for the next run.
        const auto& current = m_byName[name];
        if (std::any_of(current.begin(), current.end(),
                        [&](const Entry& other) { return other.id == entry.id; }))
            entry.callback();
    }
}

} // namespace Internal

KeyListenerHandle::KeyListenerHandle() = default;

KeyListenerHandle::KeyListenerHandle(std::weak_ptr<Internal::KeyListeners> listeners, quint64 id)
    : m_listeners(std::move(listeners))
    , m_id(id)
{ }

KeyListenerHandle::KeyListenerHandle(KeyListenerHandle&& other) noexcept
    : m_listeners(std::exchange(other.m_listeners, {}))
    , m_id(std::exchange(other.m_id, 0))
{ }

KeyListenerHandle& KeyListenerHandle::operator=(KeyListenerHandle&& other) noexcept
{
    if (this != &other) {
        // The handle's own callback is unregistered first, or it would stay registered with no
        // handle left to remove it.
        remove();
        m_listeners = std::exchange(other.m_listeners, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

KeyListenerHandle::~KeyListenerHandle()
{
    remove();
}

void KeyListenerHandle::remove()
{
    if (const auto listeners = m_listeners.lock())
        listeners->remove(m_id);
    m_listeners.reset();
    m_id = 0;
}

} // namespace Kelvane::Settings
