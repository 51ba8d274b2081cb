#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Kelvane::Compare::Internal {

/// Why the engine gave up: the comparison needs more work or memory than it may use.
struct LcsLimitExceeded
{
};

/// Why the engine stopped: its cancel flag was set.
struct LcsCancelled
{
};

/// Computes exactly the common subsequence that the full length/direction table walk finds
/// (fill row by row, prefer the step from above on ties, backtrack from the last cell), in
/// far less time and memory. See lcsengine.cpp for the method and the proofs of exactness.
class LcsEngine
{
public:
    LcsEngine();
    ~LcsEngine();

    /// Items are given as ids in [0, idCount), or -1 for an item of B that equals nothing in
    /// A: item i of A equals item k of B exactly when idsA[i] == idsB[k]. Writes the matched index
    /// pairs, in increasing order, to the first `result` entries of matchA and matchB and returns
    /// that length. Throws LcsLimitExceeded when the work would pass `workLimit` word steps, and
    /// LcsCancelled soon after `cancel` (when not null) becomes true.
    int computeKeyed(std::span<const int> idsA, std::span<const int> idsB, int idCount,
                     std::span<int> matchA, std::span<int> matchB, qint64 workLimit,
                     const std::atomic<bool>* cancel = nullptr);

    /// The same for an equality without keys: `equal` is called exactly once per pair (i, k),
    /// row by row, in increasing k within each row, before anything else happens.
    int computeGeneric(int countA, int countB, const std::function<bool(int, int)>& equal,
                       std::span<int> matchA, std::span<int> matchB, qint64 workLimit,
                       const std::atomic<bool>* cancel = nullptr);

    /// The word steps used by the last computation (for benchmarks and tests).
    qint64 lastWork() const { return m_lastWork; }

private:
    qint64 m_lastWork = 0;
};

} // namespace Kelvane::Compare::Internal
