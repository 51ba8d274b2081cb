#pragma once

#include "mapkind.h"

#include <QList>

#include <unordered_map>

namespace Kelvane::Core {

/// A map from a key to the list of values added under it, keys compared by equality.
/// Not locked; one thread at a time.
template<typename K, typename V>
class ListMultimap
{
public:
    ListMultimap() = default;

    /// Appends the value to the key's list, making the list (with room for 10) on the key's
    /// first use.
    void addValue(const K& key, const V& value)
    {
        auto found = m_map.find(key);
        if (found == m_map.end()) {
            found = m_map.emplace(key, QList<V>()).first;
            found->second.reserve(s_listCapacity);
        }
        found->second.append(value);
    }
    /// The key's live list (changing it changes the multimap); null for a key never used.
    /// The pointer stays valid while the multimap lives.
    QList<V>* valuesFor(const K& key)
    {
        const auto found = m_map.find(key);
        return found == m_map.end() ? nullptr : &found->second;
    }
    const QList<V>* valuesFor(const K& key) const
    {
        const auto found = m_map.find(key);
        return found == m_map.end() ? nullptr : &found->second;
    }

private:
    static constexpr qsizetype s_listCapacity = 10;

    std::unordered_map<K, QList<V>, Internal::KindHash<K>, Internal::KindEqual<K>> m_map;
};

} // namespace Kelvane::Core
