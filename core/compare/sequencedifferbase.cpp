#include "sequencedifferbase.h"

#include "comparisoncancelled.h"
#include "comparisontoolarge.h"
#include "internal/lcsengine_p.h"

#include <core/services/failures/checks.h>

#include <QHashFunctions>

#include <cstdint>
#include <cstring>
#include <iostream>

namespace Kelvane::Compare {

namespace {

// The marks of the diagnostic dump: from the left, from above, diagonal.
const char* directionMark(int code)
{
    switch (code) {
    case 0:
        return "<";
    case 1:
        return "^";
    case 2:
        return "\\";
    default:
        throw Core::Checks::badIndex(code);
    }
}

// Gives every item the index of the first item of A with the same key, or -1 to an item of B
// whose key no item of A has (it matches nothing). An open-addressing table over the keys of
// A holds first index + 1 (0 for an empty slot), with each first index's hash beside it so that
// most probes compare no text. Only A's keys are stored: B's are looked up.
class KeyIndex
{
public:
    KeyIndex(const SequenceDifferBase& differ, int countA,
             QStringView (SequenceDifferBase::*keyA)(int) const)
        : m_differ(differ)
        , m_keyA(keyA)
    {
        std::size_t size = 16;
        while (size < std::size_t(countA) * 2)
            size *= 2;
        m_slots.assign(size, 0);
        m_mask = size - 1;
        m_hashes.resize(static_cast<std::size_t>(countA));
    }

    // The first index of A with this key; a new key of A (at index `indexA`) is entered.
    int enter(QStringView key, int indexA)
    {
        const std::uint32_t hash = hashOf(key);
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const std::uint32_t stored = m_slots[slot];
            if (stored == 0) {
                m_slots[slot] = static_cast<std::uint32_t>(indexA) + 1;
                m_hashes[static_cast<std::size_t>(indexA)] = hash;
                return indexA;
            }
            if (m_hashes[stored - 1] == hash && sameKey((m_differ.*m_keyA)(int(stored - 1)), key))
                return int(stored - 1);
        }
    }

    // The first index of A with this key, -1 when A has none.
    int find(QStringView key) const
    {
        const std::uint32_t hash = hashOf(key);
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const std::uint32_t stored = m_slots[slot];
            if (stored == 0)
                return -1;
            if (m_hashes[stored - 1] == hash && sameKey((m_differ.*m_keyA)(int(stored - 1)), key))
                return int(stored - 1);
        }
    }

private:
    // The process's random seed keeps crafted inputs from piling their keys into one chain;
    // the numbers given do not depend on it.
    std::uint32_t hashOf(QStringView key) const
    {
        const std::size_t hash = qHash(key, m_seed);
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    static bool sameKey(QStringView a, QStringView b)
    {
        // An empty key may have no storage at all: memcmp must not see its null pointer.
        return a.size() == b.size()
            && (a.isEmpty()
                || std::memcmp(a.data(), b.data(),
                               static_cast<std::size_t>(a.size()) * sizeof(QChar))
                    == 0);
    }

    const std::size_t m_seed = QHashSeed::globalSeed();
    const SequenceDifferBase& m_differ;
    QStringView (SequenceDifferBase::*m_keyA)(int) const;
    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
    std::vector<std::uint32_t> m_hashes; // by first index; set only for first indexes
};

} // namespace

SequenceDifferBase::SequenceDifferBase(int capacityA, int capacityB)
    : m_capacityA(capacityA)
    , m_capacityB(capacityB)
    , m_engine(std::make_unique<Internal::LcsEngine>())
{
    if (capacityA < 0)
        throw Core::Checks::badIndex(capacityA);
    if (capacityB < 0)
        throw Core::Checks::badIndex(capacityB);
    m_matchIndexA.resize(static_cast<std::size_t>(capacityA));
    m_matchIndexB.resize(static_cast<std::size_t>(capacityB));
}

SequenceDifferBase::~SequenceDifferBase() = default;

std::span<const int> SequenceDifferBase::matchIndexA() const
{
    ensureMatches();
    return std::span<const int>(m_matchIndexA).first(static_cast<std::size_t>(m_lcsLength));
}

std::span<const int> SequenceDifferBase::matchIndexB() const
{
    ensureMatches();
    return std::span<const int>(m_matchIndexB).first(static_cast<std::size_t>(m_lcsLength));
}

qint64 SequenceDifferBase::lastWork() const
{
    return m_engine->lastWork();
}

void SequenceDifferBase::setCounts(int countA, int countB)
{
    Q_ASSERT_X(countA >= 0 && countA <= m_capacityA && countB >= 0 && countB <= m_capacityB,
               "SequenceDifferBase::setCounts", "counts beyond the capacities");
    m_countA = countA;
    m_countB = countB;
    m_lcsLength = 0;
    m_matchesPending = false;
}

void SequenceDifferBase::setLengthOnly(int length)
{
    m_lcsLength = length;
    m_matchesPending = length > 0;
}

void SequenceDifferBase::ensureMatches() const
{
    // The pairs of a length found by other means are those of the full computation over the
    // same items, which is deterministic: computing them later changes nothing observable.
    if (m_matchesPending)
        const_cast<SequenceDifferBase*>(this)->computeLcs();
}

void SequenceDifferBase::throwIfCancelled() const
{
    if (m_cancelFlag && m_cancelFlag->load(std::memory_order_relaxed))
        throw ComparisonCancelled();
}

bool SequenceDifferBase::hasItemKeys() const
{
    return false;
}

QStringView SequenceDifferBase::itemKeyA(int indexA) const
{
    Q_UNUSED(indexA);
    return {};
}

QStringView SequenceDifferBase::itemKeyB(int indexB) const
{
    Q_UNUSED(indexB);
    return {};
}

void SequenceDifferBase::computeLcs()
{
    m_lcsLength = 0;
    m_matchesPending = false;
    if (m_countA <= 0 || m_countB <= 0)
        return;
    const std::span<int> matchA(m_matchIndexA);
    const std::span<int> matchB(m_matchIndexB);
    // Until the computation succeeds the differ reports nothing, whatever fails inside.
    const int countA = m_countA;
    const int countB = m_countB;
    m_countA = 0;
    m_countB = 0;
    try {
        throwIfCancelled();
        int length = 0;
        if (qint64(countA) * countB <= m_directTableLimit) {
            length = computeDirect(countA, countB);
        } else if (hasItemKeys()) {
            // Equal keys are equal items, so each item becomes the first index of A with its
            // key (-1 for an item of B that matches nothing).
            std::vector<int> idsA(static_cast<std::size_t>(countA));
            std::vector<int> idsB(static_cast<std::size_t>(countB));
            {
                KeyIndex keys(*this, countA, &SequenceDifferBase::itemKeyA);
                for (int i = 0; i < countA; ++i) {
                    if (i % 4096 == 4095)
                        throwIfCancelled();
                    idsA[static_cast<std::size_t>(i)] = keys.enter(itemKeyA(i), i);
                }
                for (int k = 0; k < countB; ++k) {
                    if (k % 4096 == 4095)
                        throwIfCancelled();
                    idsB[static_cast<std::size_t>(k)] = keys.find(itemKeyB(k));
                }
            }
            length = m_engine->computeKeyed(idsA, idsB, countA, matchA, matchB, m_workLimit,
                                            m_cancelFlag);
        } else {
            length = m_engine->computeGeneric(
                countA, countB, [this](int i, int k) { return itemsEqual(i, k); }, matchA, matchB,
                m_workLimit, m_cancelFlag);
        }
        m_countA = countA;
        m_countB = countB;
        m_lcsLength = length;
    } catch (const Internal::LcsLimitExceeded&) {
        throw ComparisonTooLarge(countA, countB, QStringLiteral("items"));
    } catch (const Internal::LcsCancelled&) {
        throw ComparisonCancelled();
    }
}

int SequenceDifferBase::computeDirect(int countA, int countB)
{
    // The table fill row by row (the step from above wins ties) and the walk back from the
    // last cell, for short sequences.
    const std::size_t columns = static_cast<std::size_t>(countB);
    m_lengths.resize(static_cast<std::size_t>(countA) * columns);
    m_directions.resize(m_lengths.size());
    const auto cell = [columns](int i, int k) {
        return static_cast<std::size_t>(i) * columns + static_cast<std::size_t>(k);
    };
    for (int i = 0; i < countA; ++i) {
        for (int k = 0; k < countB; ++k) {
            const int left = k > 0 ? m_lengths[cell(i, k - 1)] : 0;
            if (itemsEqual(i, k)) {
                m_lengths[cell(i, k)] = (i > 0 && k > 0 ? m_lengths[cell(i - 1, k - 1)] : 0) + 1;
                m_directions[cell(i, k)] = 2;
            } else if (i == 0 || m_lengths[cell(i - 1, k)] < left) {
                m_lengths[cell(i, k)] = left;
                m_directions[cell(i, k)] = 0;
            } else {
                m_lengths[cell(i, k)] = m_lengths[cell(i - 1, k)];
                m_directions[cell(i, k)] = 1;
            }
        }
    }
    int i = countA - 1;
    int k = countB - 1;
    const int length = m_lengths[cell(i, k)];
    for (int t = length - 1; t >= 0;) {
        switch (m_directions[cell(i, k)]) {
        case 2:
            m_matchIndexA[static_cast<std::size_t>(t)] = i--;
            m_matchIndexB[static_cast<std::size_t>(t)] = k--;
            --t;
            break;
        case 1:
            --i;
            break;
        default:
            --k;
        }
    }
    return length;
}

void SequenceDifferBase::emitDifferences()
{
    ensureMatches();
    int a = 0;
    int b = 0;
    for (int t = 0; t < m_lcsLength; ++t) {
        const int matchA = m_matchIndexA[static_cast<std::size_t>(t)];
        const int matchB = m_matchIndexB[static_cast<std::size_t>(t)];
        // Unmatched items before the next match are paired while both sides have some.
        for (; a < matchA && b < matchB; ++a, ++b)
            onChanged(a, b);
        if (a < matchA) {
            for (int x = a; x < matchA; ++x)
                onOnlyA(x, b);
            onMatch(matchA, b);
            a = matchA + 1;
            ++b;
        } else if (b < matchB) {
            for (int y = b; y < matchB; ++y)
                onOnlyB(a, y);
            onMatch(a, matchB);
            ++a;
            b = matchB + 1;
        } else {
            onMatch(a, b);
            ++a;
            ++b;
        }
    }
    for (; a < m_countA && b < m_countB; ++a, ++b)
        onChanged(a, b);
    for (; a < m_countA; ++a)
        onOnlyA(a, b);
    for (; b < m_countB; ++b)
        onOnlyB(a, b);
}

void SequenceDifferBase::dumpTables() const
{
    dumpTables(std::cout);
}

void SequenceDifferBase::dumpTables(std::ostream& out) const
{
    // The table is computed again row by row from the items; only two rows are held.
    std::vector<int> above(static_cast<std::size_t>(m_countB), 0);
    std::vector<int> row(static_cast<std::size_t>(m_countB), 0);
    for (int i = 0; i < m_countA; ++i) {
        for (int k = 0; k < m_countB; ++k) {
            const std::size_t column = static_cast<std::size_t>(k);
            const int left = k > 0 ? row[column - 1] : 0;
            int direction = 0;
            if (itemsEqual(i, k)) {
                row[column] = (i > 0 && k > 0 ? above[column - 1] : 0) + 1;
                direction = 2;
            } else if (i == 0 || above[column] < left) {
                row[column] = left;
            } else {
                row[column] = above[column];
                direction = 1;
            }
            out << directionMark(direction) << row[column];
        }
        out << '\n';
        std::swap(above, row);
    }
}

} // namespace Kelvane::Compare
