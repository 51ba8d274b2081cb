#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace Kelvane::Core {

/// A cell for one value, shared with callbacks that may run on other threads. set publishes
/// the value to every thread at once (a sequentially consistent store), and reading takes
/// no lock of the caller's.
template<typename T>
class NamedEntry
{
public:
    /// A cell with no value.
    NamedEntry() = default;

    /// Sets the value, visible to every thread from now on.
    void set(T value) { m_value.store(std::make_shared<const T>(std::move(value))); }
    /// The value last set; none until set is called.
    std::optional<T> value() const
    {
        const std::shared_ptr<const T> current = m_value.load();
        return current ? std::optional<T>(*current) : std::nullopt;
    }

private:
    std::atomic<std::shared_ptr<const T>> m_value;
};

} // namespace Kelvane::Core
