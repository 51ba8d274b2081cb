#pragma once

#include <core/services/services_export.h>

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

namespace Kelvane::Core {

namespace Internal {
/// Fails (UncheckedFailure) for a change of a CallbackList made while it fires.
[[noreturn]] KELVANE_CORE_SERVICES_EXPORT void failCallbackListChangedWhileFiring();
} // namespace Internal

/// A list of callbacks, each called with one value, in the order they were added. A
/// callback is identified by the id that add gives, which remove takes. Not locked; one
/// thread at a time.
template<typename T>
class CallbackList
{
public:
    using Callback = std::function<void(const T&)>;
    using Id = quint64;

    CallbackList() = default;

    /// Appends the callback and returns its id. Refused while the list fires.
    Id add(Callback callback)
    {
        checkNotFiring();
        m_callbacks.emplace_back(++m_lastId, std::move(callback));
        return m_lastId;
    }
    /// Calls every callback with the value, in list order, on the calling thread. A callback
    /// must not add or remove callbacks of this list: that fails (UncheckedFailure).
    void fire(const T& value)
    {
        const FiringScope scope(m_firing);
        for (const auto& entry : m_callbacks)
            entry.second(value);
    }
    /// Removes the callback with the id; nothing when there is none. Refused while the
    /// list fires.
    void remove(Id id)
    {
        checkNotFiring();
        for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
            if (it->first == id) {
                m_callbacks.erase(it);
                return;
            }
        }
    }

private:
    // Counts nested fire() calls; the walk is over the live list, so it must stay unchanged.
    class FiringScope
    {
    public:
        explicit FiringScope(int& depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        ~FiringScope() { --m_depth; }
        FiringScope(const FiringScope&) = delete;
        FiringScope& operator=(const FiringScope&) = delete;

    private:
        int& m_depth;
    };

    void checkNotFiring() const
    {
        if (m_firing > 0)
            Internal::failCallbackListChangedWhileFiring();
    }

    std::vector<std::pair<Id, Callback>> m_callbacks;
    Id m_lastId = 0;
    int m_firing = 0;
};

} // namespace Kelvane::Core
