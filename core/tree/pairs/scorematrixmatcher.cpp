/*
 * Assigns left indices to right indices greedily by score, in two ways that yield the same order.
 * A ScoreMatrixMatcher collects cells through setScore, sorts them when a take is first asked for
 * and hands out the best held cell, using a running clock to tell which cells a take has dropped.
 * takeAll works on a full score array without a matcher object and orders its rows in growing
 * blocks as the takes reach them. emitPairs and emitTaken turn taken cells into child nodes of a
 * parent and pass the pairs with positive scores to the expander.
 */
#include "scorematrixmatcher.h"

#include "childmatcher.h"
#include "pairnode.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Kelvane::Tree {

using Compare::DiffKind;

namespace {

constexpr std::uint64_t signBit = std::uint64_t(1) << 63;
// Matrices of up to this many positions index their cells in a dense table (4 bytes each).
constexpr std::size_t denseLimit = std::size_t(1) << 22;
constexpr std::uint64_t nanKey = std::numeric_limits<std::uint64_t>::max();

// Undoes scoreKey: a set top bit marks a non-negative score. A NaN comes back as a plain quiet
// NaN, whatever its sign or payload was.
double scoreOfKey(std::uint64_t key)
{
    if (key == nanKey)
        return std::numeric_limits<double>::quiet_NaN();
    return std::bit_cast<double>((key & signBit) ? key & ~signBit : ~key);
}

// Spreads the high half of a position into the low bits. headAt masks the result to the table size
// and keeps the left index in the upper 32 bits, so without mixing the cells of one column would
// start at the same slot.
std::uint64_t mix(std::uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb93fe53a4ce3ULL;
    value ^= value >> 33;
    return value;
}

template<typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::uint64_t ScoreCell::scoreKey(double score)
{
    if (std::isnan(score))
        return nanKey;
    const auto bits = std::bit_cast<std::uint64_t>(score);
    // Non-negative scores move to the upper half of the key range. Negative ones are inverted,
    // because their bit patterns grow with magnitude. So -1.0 gives 0x400FFFFFFFFFFFFF, -0.0 gives
    // 0x7FFFFFFFFFFFFFFF, 0.0 gives 0x8000000000000000 and 1.0 gives 0xBFF0000000000000.
    return (bits & signBit) ? ~bits : bits | signBit;
}

int ScoreCell::compareScores(double a, double b)
{
    return threeWay(scoreKey(a), scoreKey(b));
}

int ScoreCell::compare(const ScoreCell& a, const ScoreCell& b)
{
    if (const int byScore = compareScores(a.m_score, b.m_score))
        return byScore;
    if (const int byLeft = threeWay(a.m_left, b.m_left))
        return byLeft;
    return threeWay(a.m_right, b.m_right);
}

ScoreMatrixMatcher::ScoreMatrixMatcher(int leftCount, int rightCount)
{
    if (leftCount < 0)
        throw Core::Checks::badIndex(leftCount);
    if (rightCount < 0)
        throw Core::Checks::badIndex(rightCount);
    m_leftAssigned.assign(static_cast<std::size_t>(leftCount), false);
    m_rightAssigned.assign(static_cast<std::size_t>(rightCount), false);
    // Zero means no take yet. The clock is raised before a cell is stamped, so stamps start at 1
    // and a row without a take drops nothing.
    m_leftTaken.assign(static_cast<std::size_t>(leftCount), 0);
    m_rightTaken.assign(static_cast<std::size_t>(rightCount), 0);
    const std::size_t positions = std::size_t(leftCount) * std::size_t(rightCount);
    if (positions <= denseLimit)
        m_cells.reserve(positions);
}

ScoreMatrixMatcher::~ScoreMatrixMatcher() = default;

bool ScoreMatrixMatcher::isLeftAssigned(int left) const
{
    return m_leftAssigned.at(static_cast<std::size_t>(left));
}

bool ScoreMatrixMatcher::isRightAssigned(int right) const
{
    return m_rightAssigned.at(static_cast<std::size_t>(right));
}

// The clock moves on at both adds and takes. After a take at 5, a cell of that row added at 3 is
// dropped and one added at 6 is held. The taken cell itself counts as dropped too.
bool ScoreMatrixMatcher::isDropped(const Entry& entry) const
{
    // A take drops the cells of its row and column that are held at that moment; a cell
    // added later is still held.
    return m_leftTaken[static_cast<std::size_t>(entry.left)] > entry.added
        || m_rightTaken[static_cast<std::size_t>(entry.right)] > entry.added;
}

// Returns a reference into m_heads, which rebuildIndex invalidates. In the hash, a slot is
// recognised by the cell its head points to; a zero slot means the position has no chain yet and
// is where one can start. The probe ends because setScore keeps the table at most half full.
std::uint32_t& ScoreMatrixMatcher::headAt(std::int32_t left, std::int32_t right)
{
    if (m_dense)
        return m_heads[std::size_t(left) * m_rightAssigned.size() + std::size_t(right)];
    const std::size_t mask = m_heads.size() - 1;
    const std::uint64_t position
        = (std::uint64_t(std::uint32_t(left)) << 32) | std::uint32_t(right);
    for (std::size_t slot = mix(position) & mask;; slot = (slot + 1) & mask) {
        std::uint32_t& head = m_heads[slot];
        if (head == 0)
            return head;
        const Entry& entry = m_cells[head - 1];
        if (entry.left == left && entry.right == right)
            return head;
    }
}

void ScoreMatrixMatcher::rebuildIndex()
{
    const std::size_t positions = m_leftAssigned.size() * m_rightAssigned.size();
    m_dense = positions <= denseLimit;
    if (m_dense) {
        m_heads.assign(positions, 0);
    } else {
        // The size stays a power of two for the mask in headAt. With 64 slots, the 33rd cell makes
        // setScore rebuild; the 32 stored cells then ask for 66 slots, so the table grows to 128.
        std::size_t size = 64;
        while (size < m_cells.size() * 2 + 2)
            size *= 2;
        m_heads.assign(size, 0);
    }
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        Entry& entry = m_cells[i];
        std::uint32_t& head = headAt(entry.left, entry.right);
        entry.previous = head;
        head = static_cast<std::uint32_t>(i + 1);
    }
    m_indexStale = false;
}

void ScoreMatrixMatcher::setScore(int left, int right, double score)
{
    if (left < 0 || left >= leftCount())
        throw Core::Checks::badIndex(left);
    if (right < 0 || right >= rightCount())
        throw Core::Checks::badIndex(right);
    if (m_cells.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw Core::IllegalArgument(QStringLiteral("Too many cells for one score matrix."));
    // A rebuild has to come before headAt, whose reference would otherwise point into a replaced
    // table.
    if (m_indexStale)
        rebuildIndex();
    else if (!m_dense && (m_cells.size() + 1) * 2 > m_heads.size())
        rebuildIndex();
    const std::uint64_t key = ScoreCell::scoreKey(score);
    std::uint32_t& head = headAt(left, right);
    // A position may hold several cells with different scores, so the chain is walked. Comparing
    // keys makes two NaNs equal but keeps -0.0 and 0.0 apart. Dropped cells don't count, so a
    // taken cell can be added again.
    for (std::uint32_t held = head; held != 0; held = m_cells[held - 1].previous) {
        const Entry& entry = m_cells[held - 1];
        if (entry.key == key && !isDropped(entry)) {
            throw Core::IllegalArgument(QStringLiteral("The score matrix already holds the cell "
                                                       "(%1, %2) with the score %3.")
                                            .arg(left)
                                            .arg(right)
                                            .arg(score));
        }
    }
    ++m_clock;
    m_cells.push_back(Entry {key, left, right, m_clock, head});
    head = static_cast<std::uint32_t>(m_cells.size());
    m_sorted = false;
}

void ScoreMatrixMatcher::sortCells()
{
    // Cells before the cursor have been taken or dropped; so may some after it.
    std::erase_if(m_cells, [this](const Entry& entry) { return isDropped(entry); });
    // This is ScoreCell::compare reversed. setScore rejects equal held cells and the dropped ones
    // were just erased, so no two cells tie and the unstable sort has one possible result.
    std::sort(m_cells.begin(), m_cells.end(), [](const Entry& a, const Entry& b) {
        if (a.key != b.key)
            return a.key > b.key;
        if (a.left != b.left)
            return a.left > b.left;
        return a.right > b.right;
    });
    m_cursor = 0;
    m_sorted = true;
    // Indices have moved; the index is rebuilt only if another cell comes.
    m_indexStale = true;
}

// May sort, yet takes nothing: the cursor stops on the best held cell, and repeated calls stay
// there.
bool ScoreMatrixMatcher::hasNext()
{
    if (!m_sorted)
        sortCells();
    while (m_cursor < m_cells.size() && isDropped(m_cells[m_cursor]))
        ++m_cursor;
    return m_cursor < m_cells.size();
}

ScoreCell ScoreMatrixMatcher::takeBest()
{
    if (!hasNext())
        throw Core::UncheckedFailure(QStringLiteral("The score matrix has no cell left."));
    const Entry entry = m_cells[m_cursor++];
    // The new stamp is higher than those of the cells so far, so it drops the row and column
    // without touching them. With (0,0)=5, (0,1)=4, (1,0)=3 and (1,1)=1 the first take is (0,0),
    // which drops the next two, and the second is (1,1).
    ++m_clock;
    const auto left = static_cast<std::size_t>(entry.left);
    const auto right = static_cast<std::size_t>(entry.right);
    m_leftTaken[left] = m_clock;
    m_rightTaken[right] = m_clock;
    m_leftAssigned[left] = true;
    m_rightAssigned[right] = true;
    return ScoreCell(entry.left, entry.right, scoreOfKey(entry.key));
}

std::vector<ScoreCell> ScoreMatrixMatcher::takeAll(int leftCount, int rightCount,
                                                   std::span<const double> scores)
{
    if (leftCount < 0)
        throw Core::Checks::badIndex(leftCount);
    if (rightCount < 0)
        throw Core::Checks::badIndex(rightCount);
    const auto rows = static_cast<std::size_t>(leftCount);
    const auto columns = static_cast<std::size_t>(rightCount);
    if (scores.size() != rows * columns)
        throw Core::IllegalArgument(QStringLiteral("%1 scores do not fill a matrix of %2 by %3.")
                                        .arg(scores.size())
                                        .arg(leftCount)
                                        .arg(rightCount));
    std::vector<ScoreCell> taken;
    if (rows == 0 || columns == 0)
        return taken;
    std::vector<std::uint64_t> keys(scores.size());
    for (std::size_t i = 0; i < scores.size(); ++i)
        keys[i] = ScoreCell::scoreKey(scores[i]);

    // The columns of each row, best first (highest score, then highest column) as far as
    // `sorted` says; the rest of the row is unordered.
    std::vector<std::uint32_t> order(scores.size());
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column)
            order[row * columns + column] = static_cast<std::uint32_t>(column);
    }
    std::vector<std::size_t> sorted(rows, 0);
    std::vector<std::size_t> next(rows, 0);
    // Orders the row far enough that its position `at` holds its best remaining column;
    // each step orders twice as many as the one before.
    const auto orderUpTo = [&](std::size_t row, std::size_t at) {
        if (at < sorted[row])
            return;
        const std::uint64_t* rowKeys = keys.data() + row * columns;
        const auto first = order.begin() + std::ptrdiff_t(row * columns);
        // With 100 columns the ordered part grows to 16, 32, 64 and then 100. Sorting can start at
        // `at` because callers advance one column at a time: `at` equals sorted[row] here, and the
        // columns before it already rank higher.
        const std::size_t end = std::min(columns, at + std::max<std::size_t>(16, sorted[row]));
        std::partial_sort(first + std::ptrdiff_t(at), first + std::ptrdiff_t(end),
                          first + std::ptrdiff_t(columns),
                          [rowKeys](std::uint32_t a, std::uint32_t b) {
                              return rowKeys[a] != rowKeys[b] ? rowKeys[a] > rowKeys[b] : a > b;
                          });
        sorted[row] = end;
    };

    // One candidate per row that is still free: its best column, which may have been taken
    // since it was filed. Candidates are ordered as the cells are (score, then row); a row
    // holds one candidate, so the column never decides.
    struct Candidate
    {
        std::uint64_t key;
        std::uint32_t row;
        std::uint32_t column;
    };
    // The heap functions keep the greatest element on top, so a less-than order gives the best
    // candidate first. Equal scores go to the higher row.
    const auto lower = [](const Candidate& a, const Candidate& b) {
        return a.key != b.key ? a.key < b.key : a.row < b.row;
    };
    std::vector<Candidate> heap;
    heap.reserve(rows);
    const auto file = [&](std::size_t row) {
        orderUpTo(row, next[row]);
        const std::uint32_t column = order[row * columns + next[row]];
        heap.push_back(
            Candidate {keys[row * columns + column], static_cast<std::uint32_t>(row), column});
        std::push_heap(heap.begin(), heap.end(), lower);
    };
    for (std::size_t row = 0; row < rows; ++row)
        file(row);
    std::vector<bool> columnTaken(columns, false);
    taken.reserve(std::min(rows, columns));
    // The key filed for a row is at least that of its remaining cells, so a popped candidate whose
    // column is free beats what is left. For rows 5, 4 and 3, 1: row 0 takes column 0, row 1 finds
    // that column gone, is filed again with column 1 and score 1, and takes it.
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), lower);
        const Candidate best = heap.back();
        heap.pop_back();
        const std::size_t row = best.row;
        if (!columnTaken[best.column]) {
            columnTaken[best.column] = true;
            taken.emplace_back(int(row), int(best.column), scores[row * columns + best.column]);
            continue;
        }
        // Its column went to a better cell: the row's next free column stands for it.
        while (++next[row] < columns) {
            orderUpTo(row, next[row]);
            if (!columnTaken[order[row * columns + next[row]]])
                break;
        }
        // With no free column left the row leaves the heap, and its index is missing from the
        // result.
        if (next[row] < columns)
            file(row);
    }
    return taken;
}

void ScoreMatrixMatcher::emitTaken(std::span<const ScoreCell> taken, PairNode& parent,
                                   PairExpander& expander, std::span<const Element> left,
                                   std::span<const Element> right)
{
    std::vector<bool> leftTaken(left.size(), false);
    std::vector<bool> rightTaken(right.size(), false);
    for (const ScoreCell& cell : taken) {
        const auto row = static_cast<std::size_t>(cell.left());
        const auto column = static_cast<std::size_t>(cell.right());
        // A negative index becomes a huge value in the cast and fails here too. Nodes appended for
        // earlier cells stay under the parent.
        if (row >= left.size() || column >= right.size())
            throw Core::IllegalArgument(QStringLiteral("The element lists are shorter than the "
                                                       "score matrix."));
        leftTaken[row] = true;
        rightTaken[column] = true;
        // A NaN score isn't above 0, so such a cell ranks first among the takes but gives two
        // one-sided nodes.
        if (cell.score() > 0) {
            expander.expand(parent.addChild(DiffKind::SAME, left[row], right[column]));
        } else {
            parent.addChild(DiffKind::ONE_SIDED, left[row], Element());
            parent.addChild(DiffKind::ONE_SIDED, Element(), right[column]);
        }
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (!leftTaken[i])
            parent.addChild(DiffKind::ONE_SIDED, left[i], Element());
    }
    for (std::size_t j = 0; j < right.size(); ++j) {
        if (!rightTaken[j])
            parent.addChild(DiffKind::ONE_SIDED, Element(), right[j]);
    }
}

void ScoreMatrixMatcher::emitPairs(PairNode& parent, PairExpander& expander,
                                   std::span<const Element> left, std::span<const Element> right)
{
    // Checked before a node is appended, so a failure here leaves the parent as it was. Longer
    // lists pass, but elements past the matrix counts get no node.
    if (left.size() < m_leftAssigned.size() || right.size() < m_rightAssigned.size())
        throw Core::IllegalArgument(QStringLiteral("The element lists are shorter than the "
                                                   "score matrix."));
    while (hasNext()) {
        const ScoreCell cell = takeBest();
        const Element leftElement = left[static_cast<std::size_t>(cell.left())];
        const Element rightElement = right[static_cast<std::size_t>(cell.right())];
        if (cell.score() > 0) {
            expander.expand(parent.addChild(DiffKind::SAME, leftElement, rightElement));
        } else {
            parent.addChild(DiffKind::ONE_SIDED, leftElement, Element());
            parent.addChild(DiffKind::ONE_SIDED, Element(), rightElement);
        }
    }
    // Assigned marks outlast the takes, so an index taken before this call gets no node here.
    for (std::size_t i = 0; i < m_leftAssigned.size(); ++i) {
        if (!m_leftAssigned[i])
            parent.addChild(DiffKind::ONE_SIDED, left[i], Element());
    }
    for (std::size_t j = 0; j < m_rightAssigned.size(); ++j) {
        if (!m_rightAssigned[j])
            parent.addChild(DiffKind::ONE_SIDED, Element(), right[j]);
    }
}

} // namespace Kelvane::Tree
