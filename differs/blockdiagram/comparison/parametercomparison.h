#pragma once

#include <differs/blockdiagram/comparison/comparison_export.h>
#include <differs/blockdiagram/comparison/detailscontentprovider.h>

#include <core/compare/itemmatcher.h>
#include <core/tree/pairs/pairtreemodel.h>

#include <QString>

namespace Kelvane::BlockDiagram {

class DiagramElement;

/// Pairs two parameter rows: of the same type and, for rows of the text tree, of the same
/// name; a section named in IDENTIFIED_SECTIONS pairs only with one whose identifying entry
/// has the same value. Throws IllegalArgument for a handle of neither kind.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT ParameterNodeMatcher
    : public Compare::ItemMatcher<Tree::Element>
{
public:
    bool equal(const Tree::Element& left, const Tree::Element& right) const override;
};

/// Two key/value entries are equal when their values are, after one surrounding pair of
/// double quotes is removed (the text form quotes what the archive form writes bare); any
/// other row counts as equal, its children decide.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT ParameterEquality : public Tree::ContentEquality
{
public:
    bool equal(Tree::Element left, Tree::Element right) const override;
    /// The value without one surrounding pair of double quotes.
    static QString comparedText(const QString& value);
};

/// The paired parameters of two elements (either may be absent), with their states.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT ParameterComparison : public Tree::PairTreeModel
{
public:
    /// Builds the tree and its states at once.
    ParameterComparison(const DiagramElement* left, const DiagramElement* right);
    ~ParameterComparison() override;

private:
    // Referenced by the base, so built before it.
    struct Parts
    {
        DetailsContentProvider children;
        ParameterNodeMatcher matcher;
        ParameterEquality equality;
    };
    static Parts& parts();
};

} // namespace Kelvane::BlockDiagram
