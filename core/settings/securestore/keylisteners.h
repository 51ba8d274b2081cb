#pragma once

#include <core/settings/securestore/securestore_export.h>

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Kelvane::Settings {

namespace Internal {

/// The callbacks of SecureStore::addKeyListener by name. Callbacks run under the lock, so
/// that removing one waits for a run of it to end; the lock is recursive, so that a callback
/// may add or remove callbacks on its own thread. Any thread.
class KELVANE_SECURE_STORE_EXPORT KeyListeners
{
public:
    quint64 add(const QString& name, std::function<void()> callback);
    void remove(quint64 id);
    /// Runs the callbacks of the name registered now, in order, that are still registered
    /// when their turn comes.
    void run(const QString& name);

private:
    struct Entry
    {
        quint64 id;
        std::function<void()> callback;
    };

    std::recursive_mutex m_mutex;
    std::map<QString, std::vector<Entry>> m_byName; // guarded by m_mutex
    quint64 m_lastId = 0; // guarded by m_mutex
};

} // namespace Internal

/// Keeps a callback of SecureStore::addKeyListener registered while it lives: dropping the
/// handle (or remove) unregisters it, and waits for a run of it on another thread to end,
/// so that the callback of an owner that is gone never runs. Move-only.
class KELVANE_SECURE_STORE_EXPORT KeyListenerHandle
{
public:
    KeyListenerHandle();
    KeyListenerHandle(std::weak_ptr<Internal::KeyListeners> listeners, quint64 id);
    KeyListenerHandle(KeyListenerHandle&& other) noexcept;
    KeyListenerHandle& operator=(KeyListenerHandle&& other) noexcept;
    ~KeyListenerHandle();

    /// Unregisters the callback; nothing when it is not registered.
    void remove();

private:
    std::weak_ptr<Internal::KeyListeners> m_listeners;
    quint64 m_id = 0;
};

} // namespace Kelvane::Settings
