#pragma once

#include "childmatcher.h"
#include "element.h"

#include <core/compare/itemmatcher.h>
#include <core/services/collections/keyedvalue.h>
#include <core/tree/tree_export.h>

#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::Tree {

class PairNode;

/// An expander that pairs queued nodes one after another instead of recursing: expand
/// queues the node and, unless an expand further out is already at work, pairs queued
/// nodes until none is left. A chain of any depth is built on a flat stack; the children
/// of every node still come out in the order its matcher emits them.
class KELVANE_CORE_TREE_EXPORT QueuedPairExpander : public PairExpander
{
public:
    ~QueuedPairExpander() override;
    void expand(PairNode& node) final;

protected:
    /// Pairs the children of one node; may call expand for the new nodes.
    virtual void expandNow(PairNode& node) = 0;

private:
    std::vector<PairNode*> m_pending;
    bool m_working = false;
};

/// A child matcher that runs the list differ over the two child lists with an item matcher:
/// matches become SAME nodes (and are expanded), the positional pairs of a changed stretch
/// CHANGED nodes, the rest ONE_SIDED nodes. The item matcher is referenced, not owned.
class KELVANE_CORE_TREE_EXPORT NodeMatcherRun : public ChildMatcher
{
public:
    explicit NodeMatcherRun(const Compare::ItemMatcher<Element>& matcher);
    ~NodeMatcherRun() override;

    void run(PairNode& parent, PairExpander& expander, std::span<const Element> left,
             std::span<const Element> right) override;
    const Compare::ItemMatcher<Element>& itemMatcher() const { return m_matcher; }

private:
    const Compare::ItemMatcher<Element>& m_matcher;
};

/// A tree of pair nodes over two root elements: building pairs the children of every paired
/// node through a child matcher; finishing tests the contents of the paired nodes and marks
/// the nodes above differences. Construct, build, then finish (or set states of your own and
/// call propagateStates on the root). The functions and matchers are referenced, not owned,
/// and must outlive the model; the model owns its pair nodes. One thread at a time.
class KELVANE_CORE_TREE_EXPORT PairTreeModel
{
public:
    /// `matcher` may be null in a subclass that brings its own expander.
    PairTreeModel(Element leftRoot, Element rightRoot, const ChildrenFunction& children,
                  ChildMatcher* matcher, const ContentEquality& equality);
    /// The same with a NodeMatcherRun over the item matcher as the child matcher.
    PairTreeModel(Element leftRoot, Element rightRoot, const ChildrenFunction& children,
                  const Compare::ItemMatcher<Element>& itemMatcher,
                  const ContentEquality& equality);
    virtual ~PairTreeModel();
    PairTreeModel(const PairTreeModel&) = delete;
    PairTreeModel& operator=(const PairTreeModel&) = delete;

    /// Every SAME node (the root too) whose contents the equality finds different becomes
    /// CHANGED; then the states are propagated from the root. Nothing when not built.
    virtual void finish();
    /// Makes the root pair (SAME, the two roots) and expands it, which pairs the whole tree.
    /// A second build replaces the tree.
    virtual void build();
    /// The root pair; null before build. The model keeps owning it.
    PairNode* root() const { return m_root.get(); }

    Element leftRoot() const { return m_leftRoot; }
    Element rightRoot() const { return m_rightRoot; }
    const ChildrenFunction& childrenFunction() const { return m_children; }
    ChildMatcher* childMatcher() const { return m_matcher; }
    const ContentEquality& contentEquality() const { return m_equality; }
    /// The model's expander, made by createExpander on first use.
    PairExpander& expander();

protected:
    /// The expander of this model; the default one runs the child matcher over the
    /// children of a node's two elements.
    virtual std::unique_ptr<PairExpander> createExpander();

private:
    Element m_leftRoot;
    Element m_rightRoot;
    const ChildrenFunction& m_children;
    std::unique_ptr<NodeMatcherRun> m_ownMatcher;
    ChildMatcher* m_matcher;
    const ContentEquality& m_equality;
    std::unique_ptr<PairExpander> m_expander;
    std::unique_ptr<PairNode> m_root;
};

/// A pair tree whose children are paired group by group: each child's group key decides its
/// group; the groups are paired in the order of the group list, each by its own matcher;
/// children of a group present on one side only become ONE_SIDED nodes, and children whose
/// group is not in the list are left out.
class KELVANE_CORE_TREE_EXPORT PairTree : public PairTreeModel
{
public:
    /// (group key, matcher of that group); the matchers are referenced, not owned.
    using GroupEntry = Core::KeyedValue<QString, ChildMatcher*>;

    PairTree(Element leftRoot, Element rightRoot, const ChildrenFunction& children,
             std::vector<GroupEntry> groups, const GroupKeyFunction& keys,
             const ContentEquality& equality);
    ~PairTree() override;

    const GroupKeyFunction& groupKeyFunction() const { return m_keys; }
    const std::vector<GroupEntry>& groups() const { return m_groups; }

protected:
    std::unique_ptr<PairExpander> createExpander() override;

private:
    std::vector<GroupEntry> m_groups;
    const GroupKeyFunction& m_keys;
};

} // namespace Kelvane::Tree
