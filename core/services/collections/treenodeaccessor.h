#pragma once

#include "treeaccessor.h"

#include <core/services/services_export.h>

namespace Kelvane::Core {

class TreeNode;

/// Orders TreeNodes by name, comparing UTF-16 code units (case-sensitive), a prefix first.
/// Both names must be present (an UncheckedFailure otherwise).
struct KELVANE_CORE_SERVICES_EXPORT TreeNodeNameOrder
{
    /// Negative, zero or positive as `a` sorts before, with or after `b`.
    static int compare(const TreeNode* a, const TreeNode* b);
    bool operator()(const TreeNode* a, const TreeNode* b) const { return compare(a, b) < 0; }
};

/// The accessor over TreeNodes: their parents and their children in order.
class KELVANE_CORE_SERVICES_EXPORT TreeNodeAccessor : public TreeAccessor<TreeNode*>
{
public:
    TreeNodeAccessor();
    ~TreeNodeAccessor() override;

    /// The one shared instance; stateless, so safe from any thread.
    static const TreeNodeAccessor& instance();

    TreeNode* parent(TreeNode* node) const override;
    std::vector<TreeNode*> children(TreeNode* node) const override;
};

/// TreeNodes with their children sorted by TreeNodeNameOrder; a stable sort, so children
/// with equal names keep their order. The index of a child is its sorted position.
class KELVANE_CORE_SERVICES_EXPORT SortedTreeNodeAccessor : public TreeNodeAccessor
{
public:
    SortedTreeNodeAccessor();
    ~SortedTreeNodeAccessor() override;

    std::vector<TreeNode*> children(TreeNode* node) const override;
};

} // namespace Kelvane::Core
