#include "lcsengine_p.h"

#include <core/services/failures/failures.h>

#include <QString>

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

// How this engine finds exactly the pairs of the full table walk.
//
// The table walk fills L[i][k] = length of a longest common subsequence of A[0..i] and
// B[0..k] and a direction per cell (diagonal when the items are equal; otherwise "from above"
// when L[i-1][k] >= L[i][k-1], else "from the left"), then walks back from the last cell.
// Every visited cell has L[i][k] = t + 1 > 0, where t counts the pairs still to be recorded,
// and at a visited cell whose items differ, "from above" holds exactly when
// L[i-1][k] == L[i][k]. So the walk needs only the items' equality and, along its path, the
// vertical increase C[i][k] = L[i][k] - L[i-1][k] (0 or 1): where it is 0 the walk goes up,
// else left. Cells with L = 0, where the first row's special rule differs, are never visited.
//
// Rows as bit vectors (Allison-Dix, Hyyro): bit k of V_i is 0 exactly when
// L[i][k] = L[i][k-1] + 1. With U = V_{i-1} & M_i (M_i: the columns whose item equals A[i]),
// V_i = (V_{i-1} + U) | (V_{i-1} & ~U), and the carry out of bit k of that addition is exactly
// C[i][k]. Per maximal run of ones in V_{i-1} that holds a match, the lowest match is cleared
// and the zero just above the run is set; the carries are 1 from that match up to the run's
// end.
//
// Savings, each exact:
// - Common suffix: the walk starts at the last cell and matches equal last items diagonally,
//   so a common suffix is matched pairwise and the walk goes on in the table of the prefixes,
//   whose values are the same. (A common prefix is not trimmed: the walk matches late.)
// - Rows of A that match nothing in B have L equal to the row above and always step up: they
//   are left out of the bit vectors and the walk passes them straight up.
// - Columns of B that match nothing in A have a constant 1 bit that never holds a match; the
//   carry passes through such a bit unchanged, so they are left out of the bit vectors and
//   their C is that of the nearest kept column to their left (0 when there is none).
// - Words below `lo` are frozen: every 1 bit in them belongs to a column whose last matching
//   row has passed, so nothing can hit them, they never change and never carry. Words from
//   `top` on are all ones: a row changes at most its lowest match there (when no carry comes
//   from below), found by one search instead of a pass over the words.
// - The walk needs C only along its path: rows are kept as checkpoints every few words of
//   work and recomputed block by block during the walk, only up to the walk's column.

namespace Kelvane::Compare::Internal {

namespace {

using Word = std::uint64_t;
constexpr int s_wordBits = 64;
constexpr Word s_ones = ~Word(0);
constexpr int s_none = std::numeric_limits<int>::max();
// A generic equality has no keys: its match bits are kept as one bit per pair, up to 64 MB.
constexpr qint64 s_bitmapLimitWords = qint64(1) << 23;
// The cancel flag is read once per this many word steps (well under a millisecond of work).
constexpr qint64 s_cancelInterval = qint64(1) << 16;

void throwIfCancelled(const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw LcsCancelled {};
}

int wordCount(int columns)
{
    return (columns + s_wordBits - 1) / s_wordBits;
}

Word validMask(int word, int columns)
{
    const int used = columns - word * s_wordBits;
    return used >= s_wordBits ? s_ones : (Word(1) << used) - 1;
}

// The bit-vector form of the part of the table that the walk needs.
struct Problem
{
    int rows = 0;
    int columns = 0;
    int words = 0;
    // Per row the id of its item (null: the row itself is the id). Per id: the index of its
    // dense row of match bits (null: every id has one; -1: none), the dense rows `denseStride`
    // words apart, and the matching columns in increasing order, those of id x at
    // positions[matchStart[x] .. matchStart[x + 1]) (null: dense rows only).
    const int* rowIds = nullptr;
    const int* denseIndex = nullptr;
    const Word* denseRows = nullptr;
    std::size_t denseStride = 0;
    const int* matchStart = nullptr;
    const int* positions = nullptr;
    // Per column: the last row that matches it, -1 for none; per word the greatest of those.
    std::vector<int> lastMatchingRow;
    std::vector<int> wordLastRow;

    int idOf(int row) const { return rowIds ? rowIds[row] : row; }
    const Word* denseRow(int id) const
    {
        const int index = denseIndex ? denseIndex[id] : id;
        return index < 0 ? nullptr : denseRows + static_cast<std::size_t>(index) * denseStride;
    }
    const int* matchesBegin(int id) const
    {
        return positions ? positions + matchStart[id] : nullptr;
    }
    const int* matchesEnd(int id) const
    {
        return positions ? positions + matchStart[id + 1] : nullptr;
    }

    void finish()
    {
        wordLastRow.assign(static_cast<std::size_t>(words), -1);
        for (int c = 0; c < columns; ++c) {
            int& last = wordLastRow[static_cast<std::size_t>(c / s_wordBits)];
            last = std::max(last, lastMatchingRow[static_cast<std::size_t>(c)]);
        }
    }
};

// The carries of one row as kept for the walk.
struct RowCarries
{
    int lo = 0;
    int hi = 0;
    int carryStart = s_none; // from this column on (at or beyond word hi) every carry is 1
    std::size_t offset = 0;
};

class Sweep
{
public:
    Sweep(const Problem& problem, qint64 workLimit, const std::atomic<bool>* cancel, qint64& work)
        : m_problem(problem)
        , m_v(static_cast<std::size_t>(problem.words), s_ones)
        , m_scratch(static_cast<std::size_t>(problem.words), 0)
        , m_limit(workLimit)
        , m_cancel(cancel)
        , m_work(work)
    {
        updateCheck();
    }

    int lo() const { return m_lo; }
    int top() const { return m_top; }
    // The walk recomputes at most what the rows took once: it is not limited again.
    void removeLimit()
    {
        m_limit = std::numeric_limits<qint64>::max();
        updateCheck();
    }
    const std::vector<Word>& bits() const { return m_v; }

    // The words below `lo` are not restored: no step reads them again.
    void restore(int lo, int top, const Word* stored)
    {
        std::copy(stored, stored + (top - lo), m_v.begin() + lo);
        std::fill(m_v.begin() + top, m_v.end(), s_ones);
        m_lo = lo;
        m_top = top;
        m_blocker = -1;
    }

    // Row r over the words below `limit`; bits at and above `limit` may go stale.
    void step(int r, int limit, std::vector<Word>* carryPool, RowCarries* carries)
    {
        const int id = m_problem.idOf(r);
        const Word* pm = m_problem.denseRow(id);
        const int* matchBegin = m_problem.matchesBegin(id);
        const int* matchEnd = m_problem.matchesEnd(id);
        const int lo = m_lo;
        const int hi = std::max(lo, std::min(m_top, limit));
        const int* gatherBegin = nullptr;
        const int* gatherEnd = nullptr;
        if (!pm) {
            // A rare item: set its few match bits inside the window in a scratch row.
            gatherBegin = std::lower_bound(matchBegin, matchEnd, lo * s_wordBits);
            gatherEnd = gatherBegin;
            const int windowEnd = hi * s_wordBits;
            for (; gatherEnd != matchEnd && *gatherEnd < windowEnd; ++gatherEnd)
                m_scratch[static_cast<std::size_t>(*gatherEnd / s_wordBits)] |= Word(1)
                    << (*gatherEnd % s_wordBits);
            m_work += gatherEnd - gatherBegin;
            pm = m_scratch.data();
        }
        m_work += hi - lo + 1;

        Word* out = nullptr;
        if (carryPool) {
            carries->lo = lo;
            carries->hi = hi;
            carries->offset = carryPool->size();
            carryPool->resize(carryPool->size() + static_cast<std::size_t>(hi - lo));
            out = carryPool->data() + carries->offset;
        }
        Word carry = 0;
        Word* v = m_v.data();
        for (int w = lo; w < hi; ++w) {
            const Word x = v[w];
            const Word u = x & pm[w];
            const Word partial = x + u;
            const Word sum = partial + carry;
            const Word carryOut = Word(partial < x) | Word(sum < partial);
            if (out)
                *out++ = ((sum ^ x ^ u) >> 1) | (carryOut << (s_wordBits - 1));
            v[w] = sum | (x & ~u);
            carry = carryOut;
        }
        for (const int* p = gatherBegin; p != gatherEnd; ++p)
            m_scratch[static_cast<std::size_t>(*p / s_wordBits)] = 0;

        int carryStart = s_none;
        if (hi == m_top) {
            // Above the window every bit is 1: one run up to the end. A carry out of the
            // window runs through it and vanishes; otherwise its lowest match is cleared.
            if (carry) {
                carryStart = m_top * s_wordBits;
            } else {
                const int p = firstMatchAtOrAfter(r, m_top * s_wordBits);
                if (p != s_none) {
                    carryStart = p;
                    v[p / s_wordBits] &= ~(Word(1) << (p % s_wordBits));
                    m_top = p / s_wordBits + 1;
                }
            }
            while (m_top > m_lo && v[m_top - 1] == s_ones)
                --m_top;
        }
        if (carries)
            carries->carryStart = carryStart;
        advanceLo(r);
        if (m_work > m_nextCheck) {
            if (m_work > m_limit)
                throw LcsLimitExceeded {};
            throwIfCancelled(m_cancel);
            updateCheck();
        }
    }

private:
    // One comparison per row decides whether the limit or the cancel flag needs a look.
    void updateCheck() { m_nextCheck = std::min(m_limit, m_work + s_cancelInterval); }

    int firstMatchAtOrAfter(int r, int position)
    {
        const int id = m_problem.idOf(r);
        if (const int* begin = m_problem.matchesBegin(id)) {
            const int* end = m_problem.matchesEnd(id);
            const int* found = std::lower_bound(begin, end, position);
            ++m_work;
            return found == end ? s_none : *found;
        }
        const Word* pm = m_problem.denseRow(id);
        for (int w = position / s_wordBits; w < m_problem.words; ++w) {
            ++m_work;
            Word bits = pm[w] & validMask(w, m_problem.columns);
            if (w == position / s_wordBits)
                bits &= s_ones << (position % s_wordBits);
            if (bits)
                return w * s_wordBits + std::countr_zero(bits);
        }
        return s_none;
    }

    void advanceLo(int r)
    {
        while (m_lo < m_top) {
            const int w = m_lo;
            if (m_problem.wordLastRow[static_cast<std::size_t>(w)] > r && isLive(w, r))
                return;
            ++m_lo;
        }
    }

    // Whether a 1 bit of word w can still be hit by a row after r. The live bit whose last
    // matching row is furthest away is kept: while it stays 1 the word needs no new scan.
    bool isLive(int w, int r)
    {
        const Word ones = m_v[static_cast<std::size_t>(w)] & validMask(w, m_problem.columns);
        if (m_blocker >= 0 && m_blocker / s_wordBits == w && (ones >> (m_blocker % s_wordBits) & 1)
            && m_problem.lastMatchingRow[static_cast<std::size_t>(m_blocker)] > r)
            return true;
        int deadline = r;
        m_blocker = -1;
        for (Word rest = ones; rest; rest &= rest - 1) {
            const int column = w * s_wordBits + std::countr_zero(rest);
            const int last = m_problem.lastMatchingRow[static_cast<std::size_t>(column)];
            if (last > deadline) {
                deadline = last;
                m_blocker = column;
            }
        }
        ++m_work;
        return m_blocker >= 0;
    }

    const Problem& m_problem;
    std::vector<Word> m_v; // bits at and above word m_top are all 1
    std::vector<Word> m_scratch; // all 0 between steps
    int m_lo = 0;
    int m_top = 0;
    int m_blocker = -1; // a column whose 1 bit keeps word m_lo live
    qint64 m_limit;
    const std::atomic<bool>* m_cancel;
    qint64& m_work;
    qint64 m_nextCheck = 0;
};

struct Checkpoint
{
    int row = 0; // the state before this row
    int lo = 0;
    int top = 0;
    std::size_t offset = 0;
};

// Runs the rows, keeps checkpoints, and walks back from (countA - 1, countB - 1). rowKept
// tells whether an index of A has a row (the rows are the kept indexes in order), columnKept
// whether an index of B has a column.
template<typename Equal, typename RowKept, typename ColumnKept>
int solve(const Problem& problem, int countA, int countB, const RowKept& rowKept,
          const ColumnKept& columnKept, const Equal& equal, std::span<int> matchA,
          std::span<int> matchB, qint64 workLimit, const std::atomic<bool>* cancel, qint64& work)
{
    if (problem.rows == 0 || problem.columns == 0)
        return 0;
    Sweep sweep(problem, workLimit, cancel, work);
    std::vector<Checkpoint> checkpoints {Checkpoint {}};
    std::vector<Word> checkpointPool;
    // A checkpoint holds the words of the window, at most 1/256 of the work since the one
    // before. While they are few, checkpoints come often (every 64 work at least), so that the
    // walk recomputes only short blocks around its unmatched cells; then every 4096 at least.
    qint64 sinceCheckpoint = 0;
    for (int r = 0; r < problem.rows; ++r) {
        const qint64 before = work;
        sweep.step(r, problem.words, nullptr, nullptr);
        sinceCheckpoint += work - before;
        const qint64 interval = std::max<qint64>(checkpoints.size() < 16384 ? 64 : 4096,
                                                 qint64(256) * (sweep.top() - sweep.lo()));
        if (sinceCheckpoint >= interval && r + 1 < problem.rows) {
            const auto& bits = sweep.bits();
            checkpoints.push_back(
                Checkpoint {r + 1, sweep.lo(), sweep.top(), checkpointPool.size()});
            checkpointPool.insert(checkpointPool.end(), bits.begin() + sweep.lo(),
                                  bits.begin() + sweep.top());
            sinceCheckpoint = 0;
        }
    }
    int length = 0;
    for (const Word word : sweep.bits())
        length += std::popcount(~word);
    sweep.removeLimit();
    // The walk recomputes at most as much again; the work reported is that of the rows.
    const qint64 rowWork = work;
    const struct RestoreWork
    {
        qint64& work;
        qint64 value;
        ~RestoreWork() { work = value; }
    } restoreWork {work, rowWork};

    // The walk. One block of rows (from a checkpoint up to the walk's row) is held at a time.
    int blockFirst = -1;
    int blockLast = -1;
    std::vector<RowCarries> blockRows;
    std::vector<Word> blockPool;
    const auto loadBlock = [&](int r, int column) {
        const auto found = std::upper_bound(
            checkpoints.begin(), checkpoints.end(), r,
            [](int row, const Checkpoint& checkpoint) { return row < checkpoint.row; });
        const Checkpoint& start = *(found - 1);
        sweep.restore(start.lo, start.top, checkpointPool.data() + start.offset);
        const int limit = column / s_wordBits + 1;
        blockFirst = start.row;
        blockLast = r;
        blockRows.assign(static_cast<std::size_t>(r - start.row + 1), RowCarries {});
        blockPool.clear();
        for (int row = start.row; row <= r; ++row)
            sweep.step(row, limit, &blockPool,
                       &blockRows[static_cast<std::size_t>(row - start.row)]);
    };

    int t = length - 1;
    int i = countA - 1;
    int k = countB - 1;
    // The row of i when it has one, and the last column at or before k (-1: none): the kept
    // indexes up to i and up to k, counted down as the walk moves.
    int r = problem.rows - 1;
    int column = problem.columns - 1;
    const auto up = [&] {
        if (rowKept(i))
            --r;
        --i;
    };
    const auto left = [&] {
        if (columnKept(k))
            --column;
        --k;
    };
    while (t >= 0) {
        if (i < 0 || k < 0)
            throw Core::UncheckedFailure(QStringLiteral("The difference walk left its table."));
        if (equal(i, k)) {
            matchA[static_cast<std::size_t>(t)] = i;
            matchB[static_cast<std::size_t>(t)] = k;
            --t;
            up();
            left();
            continue;
        }
        if (column < 0 || !rowKept(i)) {
            up();
            continue;
        }
        if (r < blockFirst || r > blockLast)
            loadBlock(r, column);
        const RowCarries& carries = blockRows[static_cast<std::size_t>(r - blockFirst)];
        const int w = column / s_wordBits;
        bool increases;
        if (w < carries.lo)
            increases = false;
        else if (w < carries.hi)
            increases = (blockPool[carries.offset + static_cast<std::size_t>(w - carries.lo)]
                         >> (column % s_wordBits))
                & 1;
        else
            increases = column >= carries.carryStart;
        if (increases)
            left();
        else
            up();
    }
    return length;
}

} // namespace

LcsEngine::LcsEngine() = default;
LcsEngine::~LcsEngine() = default;

int LcsEngine::computeKeyed(std::span<const int> idsA, std::span<const int> idsB, int idCount,
                            std::span<int> matchA, std::span<int> matchB, qint64 workLimit,
                            const std::atomic<bool>* cancel)
{
    m_lastWork = 0;
    const int countA = static_cast<int>(idsA.size());
    const int countB = static_cast<int>(idsB.size());
    int suffix = 0;
    while (suffix < countA && suffix < countB
           && idsA[static_cast<std::size_t>(countA - 1 - suffix)]
               == idsB[static_cast<std::size_t>(countB - 1 - suffix)])
        ++suffix;
    const int prefixA = countA - suffix;
    const int prefixB = countB - suffix;

    try {
        const std::size_t ids = static_cast<std::size_t>(idCount);
        const auto idOfA = [&](int i) {
            return static_cast<std::size_t>(idsA[std::size_t(i)]);
        };
        // Per id: first a mark of the ids of A (-1: none), then the last row of each id, at last
        // the index of its dense row (-1: none).
        std::vector<int> perId(ids, -1);
        for (int i = 0; i < prefixA; ++i)
            perId[idOfA(i)] = i;

        // Columns: the items of B that match something in A, grouped by id in a counting sort;
        // the columns of id x are positions[matchStart[x] .. matchStart[x + 1]).
        std::vector<int> matchStart(ids + 1, 0);
        int columns = 0;
        for (int k = 0; k < prefixB; ++k) {
            const int id = idsB[static_cast<std::size_t>(k)];
            if (id >= 0 && perId[static_cast<std::size_t>(id)] >= 0) {
                ++matchStart[static_cast<std::size_t>(id) + 1];
                ++columns;
            }
        }
        for (std::size_t id = 0; id < ids; ++id)
            matchStart[id + 1] += matchStart[id];
        std::vector<int> positions(static_cast<std::size_t>(columns));
        // Filled from the last column back, each id's end moves down to its start.
        for (int k = prefixB - 1, c = columns - 1; k >= 0; --k) {
            const int id = idsB[static_cast<std::size_t>(k)];
            if (id >= 0 && perId[static_cast<std::size_t>(id)] >= 0)
                positions[static_cast<std::size_t>(--matchStart[static_cast<std::size_t>(id) + 1])]
                    = c--;
        }
        std::move(matchStart.begin() + 1, matchStart.end(), matchStart.begin());
        matchStart[ids] = columns;
        const auto occurrences = [&](std::size_t id) {
            return matchStart[id + 1] - matchStart[id];
        };
        const auto rowKept = [&](int i) {
            return occurrences(idOfA(i)) > 0;
        };
        const auto columnKept = [&](int k) {
            const int id = idsB[static_cast<std::size_t>(k)];
            return id >= 0 && occurrences(static_cast<std::size_t>(id)) > 0;
        };

        Problem problem;
        problem.columns = columns;
        problem.words = wordCount(columns);

        // Rows: the items of A that match something in B.
        std::vector<int> rowIds;
        rowIds.reserve(static_cast<std::size_t>(prefixA));
        for (int i = 0; i < prefixA; ++i) {
            if (rowKept(i)) {
                perId[idOfA(i)] = problem.rows++;
                rowIds.push_back(static_cast<int>(idOfA(i)));
            }
        }
        problem.lastMatchingRow.resize(static_cast<std::size_t>(columns));
        for (int k = 0, c = 0; k < prefixB; ++k) {
            if (columnKept(k))
                problem.lastMatchingRow[static_cast<std::size_t>(c++)]
                    = perId[static_cast<std::size_t>(idsB[static_cast<std::size_t>(k)])];
        }

        // Frequent items get a dense row of match bits; at most 2 * 64 of them, because
        // each has at least half as many occurrences as there are words.
        const int denseThreshold = std::max(16, problem.words / 2);
        int denseCount = 0;
        for (std::size_t id = 0; id < ids; ++id)
            perId[id] = occurrences(id) >= denseThreshold ? denseCount++ : -1;
        std::vector<Word> denseRows(
            static_cast<std::size_t>(denseCount) * static_cast<std::size_t>(problem.words), 0);
        for (std::size_t id = 0; id < ids && denseCount > 0; ++id) {
            if (perId[id] < 0)
                continue;
            Word* row = denseRows.data()
                + static_cast<std::size_t>(perId[id]) * static_cast<std::size_t>(problem.words);
            for (int p = matchStart[id]; p < matchStart[id + 1]; ++p) {
                const int c = positions[static_cast<std::size_t>(p)];
                row[c / s_wordBits] |= Word(1) << (c % s_wordBits);
            }
        }
        problem.rowIds = rowIds.data();
        problem.denseIndex = perId.data();
        problem.denseRows = denseRows.data();
        problem.denseStride = static_cast<std::size_t>(problem.words);
        problem.matchStart = matchStart.data();
        problem.positions = positions.data();
        problem.finish();

        const auto equal = [&](int i, int k) {
            return idsA[static_cast<std::size_t>(i)] == idsB[static_cast<std::size_t>(k)];
        };
        const int prefixLength = solve(problem, prefixA, prefixB, rowKept, columnKept, equal,
                                       matchA, matchB, workLimit, cancel, m_lastWork);
        for (int j = 0; j < suffix; ++j) {
            matchA[static_cast<std::size_t>(prefixLength + j)] = prefixA + j;
            matchB[static_cast<std::size_t>(prefixLength + j)] = prefixB + j;
        }
        return prefixLength + suffix;
    } catch (const std::bad_alloc&) {
        throw LcsLimitExceeded {};
    }
}

int LcsEngine::computeGeneric(int countA, int countB, const std::function<bool(int, int)>& equal,
                              std::span<int> matchA, std::span<int> matchB, qint64 workLimit,
                              const std::atomic<bool>* cancel)
{
    m_lastWork = 0;
    if (countA == 0 || countB == 0)
        return 0;
    const int stride = wordCount(countB);
    if (qint64(countA) * stride > s_bitmapLimitWords)
        throw LcsLimitExceeded {};
    try {
        std::vector<Word> bitmap(
            static_cast<std::size_t>(countA) * static_cast<std::size_t>(stride), 0);
        for (int i = 0; i < countA; ++i) {
            Word* row
                = bitmap.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
            for (int k = 0; k < countB; ++k) {
                if (equal(i, k))
                    row[k / s_wordBits] |= Word(1) << (k % s_wordBits);
            }
            if (i % 64 == 63)
                throwIfCancelled(cancel);
        }
        const auto bit = [&](int i, int k) {
            return (bitmap[static_cast<std::size_t>(i) * static_cast<std::size_t>(stride)
                           + static_cast<std::size_t>(k / s_wordBits)]
                    >> (k % s_wordBits))
                & 1;
        };
        int suffix = 0;
        while (suffix < countA && suffix < countB && bit(countA - 1 - suffix, countB - 1 - suffix))
            ++suffix;
        const int prefixA = countA - suffix;
        const int prefixB = countB - suffix;

        Problem problem;
        problem.rows = prefixA;
        problem.columns = prefixB;
        problem.words = wordCount(prefixB);
        problem.lastMatchingRow.assign(static_cast<std::size_t>(prefixB), -1);
        for (int i = 0; i < prefixA; ++i) {
            Word* row
                = bitmap.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
            if (problem.words > 0)
                row[problem.words - 1] &= validMask(problem.words - 1, prefixB);
            for (int w = 0; w < problem.words; ++w) {
                for (Word rest = row[w]; rest; rest &= rest - 1)
                    problem.lastMatchingRow[static_cast<std::size_t>(w * s_wordBits
                                                                     + std::countr_zero(rest))]
                        = i;
            }
        }
        // Every index is a row and a column, each row its own dense row of match bits.
        problem.denseRows = bitmap.data();
        problem.denseStride = static_cast<std::size_t>(stride);
        problem.finish();
        const auto kept = [](int) {
            return true;
        };

        const int prefixLength = solve(problem, prefixA, prefixB, kept, kept, bit, matchA, matchB,
                                       workLimit, cancel, m_lastWork);
        for (int j = 0; j < suffix; ++j) {
            matchA[static_cast<std::size_t>(prefixLength + j)] = prefixA + j;
            matchB[static_cast<std::size_t>(prefixLength + j)] = prefixB + j;
        }
        return prefixLength + suffix;
    } catch (const std::bad_alloc&) {
        throw LcsLimitExceeded {};
    }
}

} // namespace Kelvane::Compare::Internal
