#pragma once

#include <core/compare/compare_export.h>

#include <QStringView>

#include <atomic>
#include <iosfwd>
#include <memory>
#include <span>
#include <vector>

namespace Kelvane::Compare {

namespace Internal {
class LcsEngine;
}

/// The one difference engine: a longest common subsequence of two sequences A and B, exactly
/// the one that the full length/direction table finds (filled row by row, the step from above
/// preferred on ties, walked back from the last cell), reported as a stream of events. The
/// items and their equality belong to the typed subclass (SequenceDiffer<T>); the meaning of
/// the events to the subclass that receives them. One thread at a time, no locking.
class KELVANE_CORE_COMPARE_EXPORT SequenceDifferBase
{
public:
    /// The default bound on the work of one computation, in steps of 64 table cells; above it
    /// computeLcs fails with ComparisonTooLarge (a few seconds of work at most).
    static constexpr qint64 defaultWorkLimit = 1'200'000'000;

    /// Capacities below 0 are illegal arguments.
    SequenceDifferBase(int capacityA, int capacityB);
    virtual ~SequenceDifferBase();
    SequenceDifferBase(const SequenceDifferBase&) = delete;
    SequenceDifferBase& operator=(const SequenceDifferBase&) = delete;

    int capacityA() const { return m_capacityA; }
    int capacityB() const { return m_capacityB; }
    int countA() const { return m_countA; }
    int countB() const { return m_countB; }
    /// The length of the common subsequence of the last computation; 0 after construction.
    int lcsLength() const { return m_lcsLength; }
    /// For each position t of the common subsequence, the index in A of its t-th pair.
    std::span<const int> matchIndexA() const;
    /// For each position t of the common subsequence, the index in B of its t-th pair.
    std::span<const int> matchIndexB() const;

    /// Computes the common subsequence of the loaded items. With no items on either side the
    /// length is 0. Throws ComparisonTooLarge above the work limit and ComparisonCancelled
    /// when the cancel flag is set before or during the work; after any failure the differ
    /// holds no items and reports nothing.
    void computeLcs();
    /// Reports the last computation as events, in order: the same stream on every call.
    void emitDifferences();

    /// A flag that another thread may set to stop the computations of this differ; it is
    /// read, never written, and must outlive every computation (null: none).
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancelFlag = flag; }
    const std::atomic<bool>* cancelFlag() const { return m_cancelFlag; }
    /// Prints the direction and length of every cell of the full table, row by row, to
    /// standard output (a diagnostic; the engine itself keeps no table).
    void dumpTables() const;
    void dumpTables(std::ostream& out) const;

    /// Tables of at most this many cells are filled and walked as they are, which costs less
    /// than setting up the bit-parallel engine for short sequences; both give the same pairs.
    static constexpr int defaultDirectTableLimit = 4096;
    int directTableLimit() const { return m_directTableLimit; }
    void setDirectTableLimit(int cells) { m_directTableLimit = cells; }

    qint64 workLimit() const { return m_workLimit; }
    /// Sets the bound on the work of one computation (defaultWorkLimit unless set).
    void setWorkLimit(qint64 workLimit) { m_workLimit = workLimit; }
    /// The work of the last computation, in the unit of workLimit.
    qint64 lastWork() const;

protected:
    /// Called by the loaders after they stored the items; counts must fit the capacities.
    void setCounts(int countA, int countB);
    /// Records the common length of the stored items, found by other means than computeLcs;
    /// the pairs themselves are computed when first asked for.
    void setLengthOnly(int length);
    virtual bool itemsEqual(int indexA, int indexB) const = 0;
    /// True when itemKeyA/itemKeyB decide equality (equal exactly when the keys are equal).
    virtual bool hasItemKeys() const;
    virtual QStringView itemKeyA(int indexA) const;
    virtual QStringView itemKeyB(int indexB) const;

    /// Item indexA of A and item indexB of B are unmatched and reported as a changed pair.
    virtual void onChanged(int indexA, int indexB) = 0;
    /// Item indexA of A matches item indexB of B.
    virtual void onMatch(int indexA, int indexB) = 0;
    /// Item indexA of A has no partner; indexB is the current position on B.
    virtual void onOnlyA(int indexA, int indexB) = 0;
    /// Item indexB of B has no partner; indexA is the current position on A.
    virtual void onOnlyB(int indexA, int indexB) = 0;

private:
    int computeDirect(int countA, int countB);
    void ensureMatches() const;
    void throwIfCancelled() const;

    int m_capacityA;
    int m_capacityB;
    int m_countA = 0;
    int m_countB = 0;
    int m_lcsLength = 0;
    bool m_matchesPending = false; // set by setLengthOnly until the pairs are computed
    const std::atomic<bool>* m_cancelFlag = nullptr;
    std::vector<int> m_matchIndexA;
    std::vector<int> m_matchIndexB;
    qint64 m_workLimit = defaultWorkLimit;
    int m_directTableLimit = defaultDirectTableLimit;
    std::vector<int> m_lengths; // the direct table, reused
    std::vector<quint8> m_directions;
    std::unique_ptr<Internal::LcsEngine> m_engine;
};

} // namespace Kelvane::Compare
