#pragma once

#include "objects.h"

#include <utility>

namespace Kelvane::Core {

/// A pair of values compared by content. Subtypes (KeyedEntry and others) compare equal to
/// a KeyedValue with the same members.
template<typename First, typename Second = First>
class KeyedValue
{
public:
    KeyedValue(First first, Second second)
        : m_first(std::move(first))
        , m_second(std::move(second))
    { }

    const First& first() const { return m_first; }
    const Second& second() const { return m_second; }
    void setFirst(First first) { m_first = std::move(first); }
    void setSecond(Second second) { m_second = std::move(second); }

    /// Both members equal by their own equality (identity for pointers to objects whose
    /// type has none); an absent member equals only an absent one.
    friend bool operator==(const KeyedValue& a, const KeyedValue& b)
    {
        return Objects::equal(a.m_first, b.m_first) && Objects::equal(a.m_second, b.m_second);
    }

private:
    First m_first;
    Second m_second;
};

/// A KeyedValue that stands for a pair of elements, as a row of a two-sided view (either
/// side possibly absent).
template<typename First, typename Second = First>
class KeyedEntry : public KeyedValue<First, Second>
{
public:
    KeyedEntry(First first, Second second)
        : KeyedValue<First, Second>(std::move(first), std::move(second))
    { }
};

} // namespace Kelvane::Core
