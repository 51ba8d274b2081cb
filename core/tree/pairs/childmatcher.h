#pragma once

#include "element.h"

#include <core/tree/tree_export.h>

#include <QString>

#include <span>
#include <vector>

namespace Kelvane::Tree {

class PairNode;

/// The children of one input element, in input order.
class KELVANE_CORE_TREE_EXPORT ChildrenFunction
{
public:
    virtual ~ChildrenFunction();
    /// Empty for an element without children and for none.
    virtual std::vector<Element> children(Element element) const = 0;
};

/// Pairs the children of a node's two elements.
class KELVANE_CORE_TREE_EXPORT PairExpander
{
public:
    virtual ~PairExpander();
    /// Pairs the children of the node's elements under the node. The models' own expanders
    /// queue the node and pair it before the outermost expand returns, so that a deep tree
    /// is built without recursion: a matcher must not expect the children to exist yet.
    virtual void expand(PairNode& node) = 0;
};

/// Appends pair nodes for two lists of children under their parent node.
class KELVANE_CORE_TREE_EXPORT ChildMatcher
{
public:
    virtual ~ChildMatcher();
    /// Appends new nodes under `parent` for the two lists and calls the expander's expand
    /// for every node it pairs as SAME.
    virtual void run(PairNode& parent, PairExpander& expander, std::span<const Element> left,
                     std::span<const Element> right)
        = 0;
};

/// The content test of a paired node.
class KELVANE_CORE_TREE_EXPORT ContentEquality
{
public:
    virtual ~ContentEquality();
    virtual bool equal(Element left, Element right) const = 0;
};

/// The group of one child element, for the grouped pairing of PairTree.
class KELVANE_CORE_TREE_EXPORT GroupKeyFunction
{
public:
    virtual ~GroupKeyFunction();
    virtual QString key(Element element) const = 0;
};

/// A child matcher for groups that have exactly one child on each side: it pairs the two
/// as SAME and expands them. Any other count fails with an IllegalArgument.
class KELVANE_CORE_TREE_EXPORT SingleChildMatcher : public ChildMatcher
{
public:
    ~SingleChildMatcher() override;
    void run(PairNode& parent, PairExpander& expander, std::span<const Element> left,
             std::span<const Element> right) override;
};

} // namespace Kelvane::Tree
