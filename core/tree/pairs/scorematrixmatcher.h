#pragma once

#include "element.h"

#include <core/tree/tree_export.h>

#include <cstdint>
#include <span>
#include <vector>

namespace Kelvane::Tree {

class PairExpander;
class PairNode;

/// One scored pairing of a left index with a right index.
class KELVANE_CORE_TREE_EXPORT ScoreCell
{
public:
    ScoreCell(int left, int right, double score)
        : m_left(left)
        , m_score(score)
        , m_right(right)
    { }

    int left() const { return m_left; }
    double score() const { return m_score; }
    int right() const { return m_right; }

    /// The order of cells: by score, then left index, then right index, each ascending;
    /// NaN is greater than every number and -0.0 smaller than 0.0. Negative, zero or
    /// positive like a three-way comparison.
    static int compare(const ScoreCell& a, const ScoreCell& b);
    /// The order of scores alone, as in compare: all NaNs are equal and above +infinity.
    static int compareScores(double a, double b);
    /// A key whose unsigned order is that score order.
    static std::uint64_t scoreKey(double score);

private:
    int m_left;
    double m_score;
    int m_right;
};

/// The greedy assignment of left to right indices by score: the best remaining cell is
/// taken, and every other cell of its row and column is dropped. Cells are sorted once, at
/// the first takeBest after a setScore, and then read in order skipping cells whose row or
/// column has been taken since they were added: the same sequence as removing them from an
/// ordered set, without a pass over the remaining cells per take. Not locked.
class KELVANE_CORE_TREE_EXPORT ScoreMatrixMatcher
{
public:
    /// Counts below 0 are illegal arguments.
    ScoreMatrixMatcher(int leftCount, int rightCount);
    virtual ~ScoreMatrixMatcher();

    /// Adds one cell (any score, 0 and NaN included). A cell equal in all three values to a
    /// cell still held fails with an IllegalArgument, and so do indices outside the counts.
    virtual void setScore(int left, int right, double score);
    /// Removes and returns the greatest remaining cell (highest score, then highest left
    /// index, then highest right index), marks its indices as assigned and drops every other
    /// cell of its row and column. Without a cell it fails with an UncheckedFailure.
    virtual ScoreCell takeBest();
    /// Whether a cell remains.
    virtual bool hasNext();
    /// Appends nodes for every cell as takeBest gives them (a score above 0 pairs the two
    /// elements as SAME and expands them; any other score gives a left-only node followed by
    /// a right-only node), then a left-only node for every left index never taken and a
    /// right-only node for every right index never taken, each in ascending order.
    virtual void emitPairs(PairNode& parent, PairExpander& expander, std::span<const Element> left,
                           std::span<const Element> right);

    /// The cells that a matcher given every cell of a full matrix (scores row by row: all of
    /// the first left index's scores first) takes before its first take, in the order
    /// takeBest gives them. Each row's cells are ordered only as far as the takes reach them,
    /// so a matrix whose rows mostly get their best column costs little more than reading
    /// it. A score count other than leftCount × rightCount is an illegal argument.
    static std::vector<ScoreCell> takeAll(int leftCount, int rightCount,
                                          std::span<const double> scores);

    /// Appends nodes for cells taken in the given order as emitPairs does: a score above 0
    /// pairs and expands, any other score gives a left-only and a right-only node; then a
    /// one-sided node for every left index and every right index that no cell names, each in
    /// ascending order.
    static void emitTaken(std::span<const ScoreCell> taken, PairNode& parent,
                          PairExpander& expander, std::span<const Element> left,
                          std::span<const Element> right);

    int leftCount() const { return static_cast<int>(m_leftAssigned.size()); }
    int rightCount() const { return static_cast<int>(m_rightAssigned.size()); }
    bool isLeftAssigned(int left) const;
    bool isRightAssigned(int right) const;

private:
    struct Entry
    {
        std::uint64_t key; // scoreKey of the score
        std::int32_t left;
        std::int32_t right;
        std::uint32_t added; // the clock when it was added
        std::uint32_t previous; // index + 1 of the cell added before it at its position
    };

    bool isDropped(const Entry& entry) const;
    void sortCells();
    /// The head of the chain of cells at a position (index + 1, 0 for none).
    std::uint32_t& headAt(std::int32_t left, std::int32_t right);
    void rebuildIndex();

    std::vector<Entry> m_cells;
    // The cells by position: a dense table of chain heads for matrices of up to
    // denseLimit positions, else an open-addressing hash of chain heads.
    std::vector<std::uint32_t> m_heads;
    bool m_dense = false;
    bool m_indexStale = true;
    std::vector<bool> m_leftAssigned;
    std::vector<bool> m_rightAssigned;
    std::vector<std::uint32_t> m_leftTaken; // the clock of the last take of each row
    std::vector<std::uint32_t> m_rightTaken;
    std::uint32_t m_clock = 0;
    std::size_t m_cursor = 0;
    bool m_sorted = true;
};

} // namespace Kelvane::Tree
