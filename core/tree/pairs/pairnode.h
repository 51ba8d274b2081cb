#pragma once

#include "element.h"

#include <core/compare/diffkind.h>
#include <core/compare/diffside.h>
#include <core/services/collections/treeaccessor.h>
#include <core/tree/tree_export.h>

#include <memory>
#include <vector>

namespace Kelvane::Tree {

/// One node of a pair tree: an element of the left input paired with one of the right
/// input, or an element of one side only, with the state of the pair. A node owns its
/// children; they are kept in creation order, which is the order the matchers emit them
/// in. Every walk over pair nodes is iterative, so a chain of any depth neither builds nor
/// destroys through recursion. Plain data without locks: built on one thread, then read.
class KELVANE_CORE_TREE_EXPORT PairNode
{
public:
    /// A lone node, the root of a pair tree.
    PairNode(Compare::DiffKind state, Element left, Element right);
    ~PairNode();
    PairNode(const PairNode&) = delete;
    PairNode& operator=(const PairNode&) = delete;

    /// Appends a new node to the end of the children and returns it; this node owns it.
    PairNode& addChild(Compare::DiffKind state, Element left, Element right);

    /// Recomputes the CONTAINS_CHANGES marks of the subtree: every CONTAINS_CHANGES node is
    /// reset to SAME, then every SAME ancestor of a CHANGED or ONE_SIDED node becomes
    /// CONTAINS_CHANGES. CHANGED and ONE_SIDED states are never changed.
    void propagateStates();

    /// The live list of children, in creation order.
    const std::vector<std::unique_ptr<PairNode>>& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    PairNode* child(int index) const { return m_children[static_cast<std::size_t>(index)].get(); }
    Element left() const { return m_left; }
    /// The parent; null for the root.
    PairNode* parent() const { return m_parent; }
    Element right() const { return m_right; }
    /// The left element for LEFT, the right one for RIGHT; another value fails with
    /// Checks::unhandledValue.
    Element element(Compare::DiffSide side) const;
    Compare::DiffKind state() const { return m_state; }
    void setState(Compare::DiffKind state) { m_state = state; }

    /// Every node of the subtree in pre-order: the node, then each child's subtree in order.
    static std::vector<PairNode*> allNodes(PairNode* root);

private:
    PairNode* m_parent = nullptr;
    std::vector<std::unique_ptr<PairNode>> m_children;
    Compare::DiffKind m_state;
    Element m_left;
    Element m_right;
};

/// The tree access of pair nodes for the generic walks: the parent, the children and a
/// child's index. Stateless; one shared instance serves every caller.
class KELVANE_CORE_TREE_EXPORT PairNodeAccessor : public Core::TreeAccessor<PairNode*>
{
public:
    ~PairNodeAccessor() override;

    PairNode* parent(PairNode* node) const override;
    std::vector<PairNode*> children(PairNode* node) const override;

    static const PairNodeAccessor& instance();
};

} // namespace Kelvane::Tree
