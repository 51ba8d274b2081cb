#pragma once

#include "itemmatcher.h"
#include "sequencedifferbase.h"

#include <core/compare/compare_export.h>

#include <algorithm>
#include <span>
#include <vector>

namespace Kelvane::Compare {

/// The sequence differ over items of type T with a matcher. Subclasses receive the events;
/// the matcher is referenced, not owned, and must outlive the differ.
template<typename T>
class KELVANE_CORE_COMPARE_EXPORT SequenceDiffer : public SequenceDifferBase
{
public:
    SequenceDiffer(int capacityA, int capacityB, const ItemMatcher<T>& matcher)
        : SequenceDifferBase(capacityA, capacityB)
        , m_matcher(matcher)
    {
        m_itemsA.reserve(static_cast<std::size_t>(capacityA));
        m_itemsB.reserve(static_cast<std::size_t>(capacityB));
    }
    SequenceDiffer(int capacity, const ItemMatcher<T>& matcher)
        : SequenceDiffer(capacity, capacity, matcher)
    { }

    /// Loads the leading items of both lists, as many as the capacities hold (the rest is
    /// ignored), and computes their common subsequence.
    void loadSequences(std::span<const T> listA, std::span<const T> listB)
    {
        storeSequences(listA, listB);
        computeLcs();
    }

    const T& itemA(int index) const { return m_viewA[static_cast<std::size_t>(index)]; }
    const T& itemB(int index) const { return m_viewB[static_cast<std::size_t>(index)]; }
    const ItemMatcher<T>& matcher() const { return m_matcher; }

protected:
    /// Tells the constructor to reserve no room for copies: the items will be borrowed.
    struct BorrowItems
    {
    };
    SequenceDiffer(int capacityA, int capacityB, const ItemMatcher<T>& matcher, BorrowItems)
        : SequenceDifferBase(capacityA, capacityB)
        , m_matcher(matcher)
    { }

    /// Stores the leading items of both lists, as loadSequences does, without computing.
    void storeSequences(std::span<const T> listA, std::span<const T> listB)
    {
        const std::size_t countA = std::min(listA.size(), std::size_t(capacityA()));
        const std::size_t countB = std::min(listB.size(), std::size_t(capacityB()));
        m_itemsA.assign(listA.begin(), listA.begin() + static_cast<std::ptrdiff_t>(countA));
        m_itemsB.assign(listB.begin(), listB.begin() + static_cast<std::ptrdiff_t>(countB));
        m_viewA = m_itemsA;
        m_viewB = m_itemsB;
        setCounts(static_cast<int>(countA), static_cast<int>(countB));
    }
    /// Uses the leading items of both lists in place, without a copy: the lists must stay
    /// unchanged and alive as long as the differ reports or reads them.
    void borrowSequences(std::span<const T> listA, std::span<const T> listB)
    {
        m_viewA = listA.first(std::min(listA.size(), std::size_t(capacityA())));
        m_viewB = listB.first(std::min(listB.size(), std::size_t(capacityB())));
        m_itemsA.clear();
        m_itemsB.clear();
        setCounts(static_cast<int>(m_viewA.size()), static_cast<int>(m_viewB.size()));
    }
    std::span<const T> storedItemsA() const { return m_viewA; }
    std::span<const T> storedItemsB() const { return m_viewB; }

    bool itemsEqual(int indexA, int indexB) const override
    {
        return m_matcher.equal(itemA(indexA), itemB(indexB));
    }
    bool hasItemKeys() const override { return m_matcher.hasKey(); }
    QStringView itemKeyA(int indexA) const override { return m_matcher.key(itemA(indexA)); }
    QStringView itemKeyB(int indexB) const override { return m_matcher.key(itemB(indexB)); }

private:
    const ItemMatcher<T>& m_matcher;
    std::vector<T> m_itemsA;
    std::vector<T> m_itemsB;
    std::span<const T> m_viewA; // the loaded items: the copies above or borrowed lists
    std::span<const T> m_viewB;
};

} // namespace Kelvane::Compare
