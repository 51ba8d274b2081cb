#include "namematchers.h"

#include <core/compare/chardiffer.h>
#include <core/compare/sequencediffer.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/pairs/scorematrixmatcher.h>

#include <algorithm>

namespace Kelvane::Folder {

using Compare::DiffKind;
using Tree::Element;

const QString& elementName(Element element)
{
    static const QString none;
    const CachedItem* item = EntryCache::cached(element);
    return item ? item->name() : none;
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

void NameSimilarityPairer::plan(std::span<const Element> left, std::span<const Element> right,
                                std::vector<PlannedPair>& out)
{
    const int countA = int(left.size());
    const int countB = int(right.size());
    Tree::ScoreMatrixMatcher matrix(countA, countB);
    for (int l = 0; l < countA; ++l) {
        const QString& leftName = elementName(left[std::size_t(l)]);
        for (int r = 0; r < countB; ++r) {
            const double score = nameSimilarity(leftName, elementName(right[std::size_t(r)]));
            // Cells of score 0 are taken after every positive one, in the same order as
            // the unassigned rows and columns below: they need not be stored.
            if (score > 0)
                matrix.setScore(l, r, score);
        }
    }
    while (matrix.hasNext()) {
        const Tree::ScoreCell cell = matrix.takeBest();
        out.push_back(
            {DiffKind::SAME, left[std::size_t(cell.left())], right[std::size_t(cell.right())]});
    }
    // The cells of score 0: highest left index with highest right index first.
    int l = countA - 1;
    int r = countB - 1;
    std::vector<bool> takenA(std::size_t(countA), false);
    std::vector<bool> takenB(std::size_t(countB), false);
    while (true) {
        while (l >= 0 && matrix.isLeftAssigned(l))
            --l;
        while (r >= 0 && matrix.isRightAssigned(r))
            --r;
        if (l < 0 || r < 0)
            break;
        out.push_back({DiffKind::ONE_SIDED, left[std::size_t(l)], Element()});
        out.push_back({DiffKind::ONE_SIDED, Element(), right[std::size_t(r)]});
        takenA[std::size_t(l--)] = true;
        takenB[std::size_t(r--)] = true;
    }
    for (int i = 0; i < countA; ++i) {
        if (!matrix.isLeftAssigned(i) && !takenA[std::size_t(i)])
            out.push_back({DiffKind::ONE_SIDED, left[std::size_t(i)], Element()});
    }
    for (int i = 0; i < countB; ++i) {
        if (!matrix.isRightAssigned(i) && !takenB[std::size_t(i)])
            out.push_back({DiffKind::ONE_SIDED, Element(), right[std::size_t(i)]});
    }
}

} // namespace Kelvane::Folder
