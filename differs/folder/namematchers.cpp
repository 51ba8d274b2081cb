#include "namematchers.h"

#include <core/compare/chardiffer.h>
#include <core/compare/comparisoncancelled.h>
#include <core/compare/sequencediffer.h>
#include <core/tree/pairs/pairnode.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace Kelvane::Folder {

using Compare::DiffKind;
using Tree::Element;

const QString& elementName(Element element)
{
    static const QString none;
    const CachedItem* item = EntryCache::cached(element);
    return item ? item->matchName() : none;
}

bool PairNameOrder::operator()(const PlannedPair& a, const PlannedPair& b) const
{
    if (a.left && b.left)
        return elementName(a.left) < elementName(b.left);
    if (a.right && b.right)
        return elementName(a.right) < elementName(b.right);
    return elementName(a.left ? a.left : a.right) < elementName(b.left ? b.left : b.right);
}

FolderNameMatcher::~FolderNameMatcher() = default;

void FolderNameMatcher::stopIfAsked() const
{
    if (m_stopped && m_stopped())
        throw Compare::ComparisonCancelled();
}

void FolderNameMatcher::run(Tree::PairNode& parent, Tree::PairExpander& expander,
                            std::span<const Element> left, std::span<const Element> right)
{
    std::vector<PlannedPair> planned;
    plan(left, right, planned);
    if (sortsByName())
        std::stable_sort(planned.begin(), planned.end(), PairNameOrder());
    for (const PlannedPair& pair : planned) {
        Tree::PairNode& node = parent.addChild(pair.state, pair.left, pair.right);
        if (pair.state == DiffKind::SAME)
            expander.expand(node);
    }
}

NameEqualityMatcher::~NameEqualityMatcher() = default;

bool NameEqualityMatcher::equal(const Element& itemA, const Element& itemB) const
{
    return elementName(itemA) == elementName(itemB);
}

bool NameEqualityMatcher::hasKey() const
{
    return true;
}

QStringView NameEqualityMatcher::key(const Element& item) const
{
    return elementName(item);
}

namespace {

/// The rows of a changed stretch and of the matches, as the sequence differ emits them.
class PlanningDiffer : public Compare::SequenceDiffer<Element>
{
public:
    PlanningDiffer(std::span<const Element> left, std::span<const Element> right,
                   const Compare::ItemMatcher<Element>& matcher, std::vector<PlannedPair>& out)
        : SequenceDiffer<Element>(int(left.size()), int(right.size()), matcher)
        , m_out(out)
    {
        loadSequences(left, right);
    }

protected:
    void onChanged(int indexA, int indexB) override
    {
        // Two unrelated names never share a row: a shared row would read as a pair.
        m_out.push_back({DiffKind::ONE_SIDED, itemA(indexA), Element()});
        m_out.push_back({DiffKind::ONE_SIDED, Element(), itemB(indexB)});
    }
    void onMatch(int indexA, int indexB) override
    {
        m_out.push_back({DiffKind::SAME, itemA(indexA), itemB(indexB)});
    }
    void onOnlyA(int indexA, int) override
    {
        m_out.push_back({DiffKind::ONE_SIDED, itemA(indexA), Element()});
    }
    void onOnlyB(int, int indexB) override
    {
        m_out.push_back({DiffKind::ONE_SIDED, Element(), itemB(indexB)});
    }

private:
    std::vector<PlannedPair>& m_out;
};

bool strictlyAscending(std::span<const Element> list)
{
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (!(elementName(list[i - 1]) < elementName(list[i])))
            return false;
    }
    return true;
}

} // namespace

ExactNameMatcher::~ExactNameMatcher() = default;

bool ExactNameMatcher::sortsByName() const
{
    return false;
}

void ExactNameMatcher::plan(std::span<const Element> left, std::span<const Element> right,
                            std::vector<PlannedPair>& out)
{
    if (!planByMerge(left, right, out))
        planByCommonSubsequence(left, right, out);
}

void ExactNameMatcher::planByCommonSubsequence(std::span<const Element> left,
                                               std::span<const Element> right,
                                               std::vector<PlannedPair>& out) const
{
    PlanningDiffer differ(left, right, m_names, out);
    differ.emitDifferences();
}

bool ExactNameMatcher::planByMerge(std::span<const Element> left, std::span<const Element> right,
                                   std::vector<PlannedPair>& out) const
{
    if (!strictlyAscending(left) || !strictlyAscending(right))
        return false;
    // With unique names in the same order the common names are the one longest common
    // subsequence; every other item is a row of its own, in name order.
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < left.size() && b < right.size()) {
        const int order
            = QString::compare(elementName(left[a]), elementName(right[b]), Qt::CaseSensitive);
        if (order < 0)
            out.push_back({DiffKind::ONE_SIDED, left[a++], Element()});
        else if (order > 0)
            out.push_back({DiffKind::ONE_SIDED, Element(), right[b++]});
        else
            out.push_back({DiffKind::SAME, left[a++], right[b++]});
    }
    for (; a < left.size(); ++a)
        out.push_back({DiffKind::ONE_SIDED, left[a], Element()});
    for (; b < right.size(); ++b)
        out.push_back({DiffKind::ONE_SIDED, Element(), right[b]});
    return true;
}

NameSimilarityPairer::NameSimilarityPairer()
    : m_differ(std::make_unique<Compare::CharDiffer>(CAPACITY))
{ }

NameSimilarityPairer::~NameSimilarityPairer() = default;

bool NameSimilarityPairer::sortsByName() const
{
    return true;
}

double NameSimilarityPairer::nameSimilarity(const QString& a, const QString& b)
{
    if (a == b)
        return 1.0;
    const qsizetype longer = std::max(a.size(), b.size());
    const qsizetype shorter = std::min(a.size(), b.size());
    // The common part is at most the shorter name: under half the longer it can't reach 0.5.
    if (2 * shorter < longer)
        return 0.0;
    const double score = double(m_differ->commonLength(a, b)) / double(longer);
    return score < 0.5 ? 0.0 : score;
}

namespace {

/// How many name pairs are scored between two stop checks (well under a millisecond).
constexpr int PAIRS_PER_CHECK = 2048;
constexpr int BUCKETS = 128;

/// A name as the scoring of many pairs needs it: its length, and how often each bucket of
/// characters occurs among the characters that take part in the common subsequence. The
/// sum over the buckets of the smaller count of two names bounds their common subsequence.
struct NameShape
{
    qsizetype length = 0;
    std::array<std::uint8_t, BUCKETS> counts {};

    NameShape(const QString& name, int capacity)
        : length(name.size())
    {
        const qsizetype count = std::min<qsizetype>(name.size(), capacity);
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = name[i].unicode();
            ++counts[std::size_t((c ^ (c >> 7)) & (BUCKETS - 1))];
        }
    }

    int commonBound(const NameShape& other) const
    {
        int sum = 0;
        for (std::size_t b = 0; b < BUCKETS; ++b)
            sum += std::min(counts[b], other.counts[b]);
        return sum;
    }
};

/// The greedy takes among names none of which equals another: each left name keeps its best
/// cells (highest score, then highest right index) while the rest of its row is forgotten;
/// a row whose kept cells have all been taken by other rows is scored again over the
/// columns still free. One candidate per row, its best free cell, waits in a heap ordered as
/// the cells are (score, then left index); the top candidate whose column is still free is
/// the best cell left in the whole matrix.
class SimilarTakes
{
public:
    SimilarTakes(std::span<const Element> left, std::span<const Element> right,
                 std::vector<int> rows, std::vector<int> columns, std::vector<char>& rightTaken,
                 const std::function<void()>& stopIfAsked)
        : m_left(left)
        , m_right(right)
        , m_rows(std::move(rows))
        , m_columns(std::move(columns))
        , m_rightTaken(rightTaken)
        , m_stopIfAsked(stopIfAsked)
    {
        m_columnShapes.reserve(m_columns.size());
        for (const int column : m_columns)
            m_columnShapes.emplace_back(elementName(m_right[std::size_t(column)]),
                                        NameSimilarityPairer::CAPACITY);
        m_state.resize(m_rows.size());
    }

    /// Appends the takes in the order the greedy takes them.
    void run(std::vector<std::pair<int, int>>& taken, std::vector<char>& leftTaken)
    {
        for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
            score(slot);
            file(slot);
        }
        while (!m_heap.empty()) {
            std::pop_heap(m_heap.begin(), m_heap.end(), lower);
            const Candidate best = m_heap.back();
            m_heap.pop_back();
            if (m_rightTaken[std::size_t(best.column)]) {
                // Its column went to a better cell: the row's next free cell stands for it.
                file(best.slot);
                continue;
            }
            m_rightTaken[std::size_t(best.column)] = 1;
            leftTaken[std::size_t(best.left)] = 1;
            taken.emplace_back(best.left, best.column);
            RowState& row = m_state[best.slot];
            row.cells = {};
            row.cut = false;
        }
    }

private:
    struct Cell
    {
        double score;
        int column;
    };
    struct RowState
    {
        std::vector<Cell> cells; // best first
        std::size_t next = 0;
        int keep = NameSimilarityPairer::ROW_CELLS;
        bool cut = false; // cells of a positive score were left out
    };
    struct Candidate
    {
        double score;
        int left;
        int column;
        std::size_t slot;
    };

    static bool lower(const Candidate& a, const Candidate& b)
    {
        return a.score != b.score ? a.score < b.score : a.left < b.left;
    }
    static bool better(const Cell& a, const Cell& b)
    {
        return a.score != b.score ? a.score > b.score : a.column > b.column;
    }

    /// Scores a row over the free columns and keeps its best cells.
    void score(std::size_t slot)
    {
        RowState& row = m_state[slot];
        row.cells.clear();
        row.next = 0;
        row.cut = false;
        const QString& name = elementName(m_left[std::size_t(m_rows[slot])]);
        const NameShape shape(name, NameSimilarityPairer::CAPACITY);
        std::optional<Compare::CommonLengthPattern> pattern;
        const auto keep = std::size_t(row.keep);
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const int column = m_columns[c];
            if (m_rightTaken[std::size_t(column)])
                continue;
            if (++m_scored % PAIRS_PER_CHECK == 0)
                m_stopIfAsked();
            const NameShape& other = m_columnShapes[c];
            const qsizetype longer = std::max(shape.length, other.length);
            const qsizetype shorter = std::min(shape.length, other.length);
            // Under half the longer, not even the whole shorter name reaches 0.5.
            if (2 * shorter < longer)
                continue;
            const double bound = double(shape.commonBound(other)) / double(longer);
            if (bound < 0.5)
                continue;
            if (row.cells.size() == keep && bound < row.cells.back().score) {
                row.cut = true;
                continue;
            }
            const QString& otherName = elementName(m_right[std::size_t(column)]);
            double value = 1.0;
            if (name != otherName) {
                if (!pattern)
                    pattern.emplace(name, NameSimilarityPairer::CAPACITY);
                value = double(pattern->commonLength(otherName)) / double(longer);
            }
            if (value < 0.5)
                continue;
            const Cell cell {value, column};
            if (row.cells.size() == keep && !better(cell, row.cells.back())) {
                row.cut = true;
                continue;
            }
            row.cells.insert(std::upper_bound(row.cells.begin(), row.cells.end(), cell, better),
                             cell);
            if (row.cells.size() > keep) {
                row.cells.pop_back();
                row.cut = true;
            }
        }
    }

    /// Files the row's best free cell as its candidate, scoring the row again when every
    /// kept cell has been taken and cells were left out; a row without one drops out.
    void file(std::size_t slot)
    {
        RowState& row = m_state[slot];
        while (true) {
            while (row.next < row.cells.size()
                   && m_rightTaken[std::size_t(row.cells[row.next].column)])
                ++row.next;
            if (row.next < row.cells.size())
                break;
            if (!row.cut)
                return;
            row.keep = std::min(2 * row.keep, NameSimilarityPairer::ROW_CELL_LIMIT);
            score(slot);
        }
        const Cell& cell = row.cells[row.next];
        m_heap.push_back(Candidate {cell.score, m_rows[slot], cell.column, slot});
        std::push_heap(m_heap.begin(), m_heap.end(), lower);
    }

    std::span<const Element> m_left;
    std::span<const Element> m_right;
    std::vector<int> m_rows; // the left indices taking part, ascending
    std::vector<int> m_columns; // the right indices taking part, ascending
    std::vector<NameShape> m_columnShapes;
    std::vector<char>& m_rightTaken;
    const std::function<void()>& m_stopIfAsked;
    std::vector<RowState> m_state;
    std::vector<Candidate> m_heap;
    std::uint64_t m_scored = 0;
};

} // namespace

void NameSimilarityPairer::plan(std::span<const Element> left, std::span<const Element> right,
                                std::vector<PlannedPair>& out)
{
    const int countA = int(left.size());
    const int countB = int(right.size());
    std::vector<char> takenA(std::size_t(countA), 0);
    std::vector<char> takenB(std::size_t(countB), 0);
    // The takes in the greedy's order. Equal names score 1.0 and no other pair does, so they
    // come first: the highest left index with the highest right index of its name.
    std::vector<std::pair<int, int>> taken;
    {
        QHash<QString, std::vector<int>> rightsByName;
        for (int r = 0; r < countB; ++r)
            rightsByName[elementName(right[std::size_t(r)])].push_back(r);
        for (int l = countA - 1; l >= 0; --l) {
            const auto found = rightsByName.find(elementName(left[std::size_t(l)]));
            if (found == rightsByName.end() || found->empty())
                continue;
            const int r = found->back();
            found->pop_back();
            takenA[std::size_t(l)] = 1;
            takenB[std::size_t(r)] = 1;
            taken.emplace_back(l, r);
        }
    }
    std::vector<int> rows;
    std::vector<int> columns;
    for (int l = 0; l < countA; ++l) {
        if (!takenA[std::size_t(l)])
            rows.push_back(l);
    }
    for (int r = 0; r < countB; ++r) {
        if (!takenB[std::size_t(r)])
            columns.push_back(r);
    }
    if (!rows.empty() && !columns.empty()) {
        const std::function<void()> stop = [this] {
            stopIfAsked();
        };
        SimilarTakes(left, right, std::move(rows), std::move(columns), takenB, stop)
            .run(taken, takenA);
    }
    for (const auto& [l, r] : taken)
        out.push_back({DiffKind::SAME, left[std::size_t(l)], right[std::size_t(r)]});
    // The cells of score 0 come last: highest left index with highest right index first,
    // each giving two one-sided rows.
    int l = countA - 1;
    int r = countB - 1;
    std::vector<char> zeroA(std::size_t(countA), 0);
    std::vector<char> zeroB(std::size_t(countB), 0);
    while (true) {
        while (l >= 0 && takenA[std::size_t(l)])
            --l;
        while (r >= 0 && takenB[std::size_t(r)])
            --r;
        if (l < 0 || r < 0)
            break;
        out.push_back({DiffKind::ONE_SIDED, left[std::size_t(l)], Element()});
        out.push_back({DiffKind::ONE_SIDED, Element(), right[std::size_t(r)]});
        zeroA[std::size_t(l--)] = 1;
        zeroB[std::size_t(r--)] = 1;
    }
    for (int i = 0; i < countA; ++i) {
        if (!takenA[std::size_t(i)] && !zeroA[std::size_t(i)])
            out.push_back({DiffKind::ONE_SIDED, left[std::size_t(i)], Element()});
    }
    for (int i = 0; i < countB; ++i) {
        if (!takenB[std::size_t(i)] && !zeroB[std::size_t(i)])
            out.push_back({DiffKind::ONE_SIDED, Element(), right[std::size_t(i)]});
    }
}

} // namespace Kelvane::Folder
