#pragma once

#include "entrycache.h"

#include <differs/folder/folder_export.h>

#include <core/compare/diffkind.h>
#include <core/compare/itemmatcher.h>
#include <core/tree/pairs/childmatcher.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Kelvane::Compare {
class CharDiffer;
}

namespace Kelvane::Folder {

/// One child pair as a name matcher plans it, before it becomes a node.
struct KELVANE_DIFFERS_FOLDER_EXPORT PlannedPair
{
    Compare::DiffKind state;
    Tree::Element left;
    Tree::Element right;

    friend bool operator==(const PlannedPair& a, const PlannedPair& b)
    {
        return a.state == b.state && a.left == b.left && a.right == b.right;
    }
};

/// The name by which a cached element pairs (CachedItem::matchName); empty for none.
KELVANE_DIFFERS_FOLDER_EXPORT const QString& elementName(Tree::Element element);

/// The order of pairs by name: the left names when both pairs have a left item, else the
/// right names when both have a right item, else the name of each one's present item; names
/// compare by their UTF-16 code units. True when a comes before b.
struct KELVANE_DIFFERS_FOLDER_EXPORT PairNameOrder
{
    bool operator()(const PlannedPair& a, const PlannedPair& b) const;
};

/// A name matcher of folder pairing: plans the pairs of one kind group of children. As a
/// child matcher it makes the planned pairs nodes at once.
class KELVANE_DIFFERS_FOLDER_EXPORT FolderNameMatcher : public Tree::ChildMatcher
{
public:
    ~FolderNameMatcher() override;
    /// Appends the pairs of the two lists (each in listing order) to `out`.
    virtual void plan(std::span<const Tree::Element> left, std::span<const Tree::Element> right,
                      std::vector<PlannedPair>& out)
        = 0;
    /// Whether the children of a parent are sorted by name (PairNameOrder, stable) after this
    /// matcher has planned a group.
    virtual bool sortsByName() const = 0;

    /// What a long plan asks now and then while it works: true stops it with
    /// ComparisonCancelled. None by default.
    void setStopCheck(std::function<bool()> stopped) { m_stopped = std::move(stopped); }

    void run(Tree::PairNode& parent, Tree::PairExpander& expander,
             std::span<const Tree::Element> left, std::span<const Tree::Element> right) override;

protected:
    /// Throws ComparisonCancelled when the stop check says so.
    void stopIfAsked() const;

private:
    std::function<bool()> m_stopped;
};

/// Equality of two cached elements by name, character for character; the name is the key.
class KELVANE_DIFFERS_FOLDER_EXPORT NameEqualityMatcher : public Compare::ItemMatcher<Tree::Element>
{
public:
    ~NameEqualityMatcher() override;
    bool equal(const Tree::Element& itemA, const Tree::Element& itemB) const override;
    bool hasKey() const override;
    QStringView key(const Tree::Element& item) const override;
};

/// Pairs equal names along a longest common subsequence of the two listings: matches are
/// SAME pairs; every unmatched item is a ONE_SIDED row of its own with a blank partner
/// (neither compared nor expanded). Listings in strictly ascending name order (as file
/// systems list them) are merged in one pass, which pairs the same names and puts the
/// one-sided rows in name order.
class KELVANE_DIFFERS_FOLDER_EXPORT ExactNameMatcher : public FolderNameMatcher
{
public:
    ~ExactNameMatcher() override;
    void plan(std::span<const Tree::Element> left, std::span<const Tree::Element> right,
              std::vector<PlannedPair>& out) override;
    bool sortsByName() const override;

    /// The general path: the sequence differ over the names.
    void planByCommonSubsequence(std::span<const Tree::Element> left,
                                 std::span<const Tree::Element> right,
                                 std::vector<PlannedPair>& out) const;
    /// The merge of two strictly ascending lists; false (and nothing planned) when either
    /// list is not strictly ascending.
    bool planByMerge(std::span<const Tree::Element> left, std::span<const Tree::Element> right,
                     std::vector<PlannedPair>& out) const;

private:
    NameEqualityMatcher m_names;
};

/// Pairs the most similar names first: every left-right pair is scored by nameSimilarity
/// and the cells are taken greedily by score (then the higher left index, then the higher
/// right index); a score of 0 leaves both one-sided.
///
/// Equal names score 1.0 and nothing else does, so they are paired first, without scores;
/// only the names left over are scored. Of those, each left name keeps only its best few
/// cells (the only ones that can still be taken while their columns are free) and scores
/// its row again over the free columns should they all be taken. Memory stays in
/// proportion to the names, not to their pairs.
class KELVANE_DIFFERS_FOLDER_EXPORT NameSimilarityPairer : public FolderNameMatcher
{
public:
    /// Only this many leading characters of each name take part in the common subsequence.
    static constexpr int CAPACITY = 120;
    /// The cells a left name keeps at first; each new scoring of its row keeps twice as
    /// many, up to ROW_CELL_LIMIT.
    static constexpr int ROW_CELLS = 8;
    static constexpr int ROW_CELL_LIMIT = 512;

    NameSimilarityPairer();
    ~NameSimilarityPairer() override;
    void plan(std::span<const Tree::Element> left, std::span<const Tree::Element> right,
              std::vector<PlannedPair>& out) override;
    bool sortsByName() const override;

    /// 1.0 for equal names; otherwise the common subsequence of the first CAPACITY
    /// characters of each over the longer name's length, 0.0 below 0.5 (and at once when the
    /// shorter name is under half the longer, which can never reach 0.5).
    double nameSimilarity(const QString& a, const QString& b);

private:
    std::unique_ptr<Compare::CharDiffer> m_differ;
};

} // namespace Kelvane::Folder
