#pragma once

#include "mapkind.h"
#include "objects.h"

#include <QList>

#include <optional>
#include <type_traits>
#include <unordered_map>

namespace Kelvane::Core {

/// A map that also answers the reverse question: which key was last put with a value.
/// Keys (and values, for the reverse lookup) are compared as the MapKind given at
/// construction says. The reverse lookup is kept loosely: put never removes reverse
/// entries, so an old value still finds its key after the key got a new value, and a value
/// put under two keys finds the key put last. Not locked; one thread at a time.
template<typename K, typename V>
class TwoWayMap
{
public:
    using Forward = std::unordered_map<K, V, Internal::KindHash<K>, Internal::KindEqual<K>>;
    using Reverse = std::unordered_map<V, K, Internal::KindHash<V>, Internal::KindEqual<V>>;

    /// An empty map of the given kind; a value that is not a MapKind constant fails with
    /// unhandledValue.
    explicit TwoWayMap(MapKind kind)
        : m_kind(Internal::checkedMapKind(kind))
        , m_forward(0, Internal::KindHash<K> {kind}, Internal::KindEqual<K> {kind})
        , m_reverse(0, Internal::KindHash<V> {kind}, Internal::KindEqual<V> {kind})
    { }

    /// Empties both directions.
    void clear()
    {
        m_forward.clear();
        m_reverse.clear();
    }
    bool containsKey(const K& key) const { return m_forward.contains(key); }
    /// Whether a key maps to the value (the forward direction is asked).
    bool containsValue(const V& value) const
    {
        const Internal::KindEqual<V> equal {m_kind};
        for (const auto& entry : m_forward) {
            if (equal(entry.second, value))
                return true;
        }
        return false;
    }
    /// The forward entries (key, value), in no particular order.
    const Forward& entrySet() const { return m_forward; }
    /// The key's value; none when the key is not in the map.
    std::optional<V> get(const K& key) const
    {
        const auto found = m_forward.find(key);
        return found == m_forward.end() ? std::nullopt : std::optional<V>(found->second);
    }
    /// The key last put with the value; none when there is none.
    std::optional<K> getKey(const V& value) const
    {
        const auto found = m_reverse.find(value);
        return found == m_reverse.end() ? std::nullopt : std::optional<K>(found->second);
    }
    bool isEmpty() const { return m_forward.empty(); }
    /// The keys, in no particular order.
    QList<K> keySet() const
    {
        QList<K> keys;
        keys.reserve(static_cast<qsizetype>(m_forward.size()));
        for (const auto& entry : m_forward)
            keys.append(entry.first);
        return keys;
    }
    /// Maps the key to the value and the value to the key; returns the key's previous value,
    /// none when it had none.
    std::optional<V> put(const K& key, const V& value)
    {
        m_reverse.insert_or_assign(value, key);
        std::optional<V> previous = get(key);
        m_forward.insert_or_assign(key, value);
        return previous;
    }
    /// put of every entry (key, value) of the other map.
    template<typename Map>
    void putAll(const Map& other)
    {
        for (const auto& [key, value] : other)
            m_reverse.insert_or_assign(value, key);
        for (const auto& [key, value] : other)
            m_forward.insert_or_assign(key, value);
    }
    /// Removes the key and the reverse entry of its value; returns that value, none when
    /// the key was not in the map. Removing a key that is not in the map drops the reverse
    /// entry of the absent value (a null pointer or text), if there is one.
    std::optional<V> remove(const K& key)
    {
        const auto found = m_forward.find(key);
        if (found == m_forward.end()) {
            if constexpr (std::is_default_constructible_v<V>) {
                const V none {};
                if (Objects::isAbsent(none))
                    m_reverse.erase(none);
            }
            return std::nullopt;
        }
        std::optional<V> value(std::move(found->second));
        m_forward.erase(found);
        m_reverse.erase(*value);
        return value;
    }
    qsizetype size() const { return static_cast<qsizetype>(m_forward.size()); }
    /// The values, in the order of entrySet().
    QList<V> values() const
    {
        QList<V> result;
        result.reserve(static_cast<qsizetype>(m_forward.size()));
        for (const auto& entry : m_forward)
            result.append(entry.second);
        return result;
    }

private:
    MapKind m_kind;
    Forward m_forward;
    Reverse m_reverse;
};

} // namespace Kelvane::Core
