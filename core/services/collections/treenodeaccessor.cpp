/*
 * Adapts TreeNode to the accessor interface that the tree walks use, passing out plain pointers
 * while the nodes keep ownership. A null node has a null parent and no children. The sorted
 * variant overrides only children, and the inherited indexOfChild follows its order because it
 * calls that virtual method.
 */
#include "treenodeaccessor.h"

#include "treenode.h"
#include <core/services/failures/checks.h>

#include <algorithm>

namespace Kelvane::Core {

int TreeNodeNameOrder::compare(const TreeNode* a, const TreeNode* b)
{
    const QString first = a->name();
    const QString second = b->name();
    Preconditions::checkNotNull(first, QStringLiteral("the name of a sorted node"));
    Preconditions::checkNotNull(second, QStringLiteral("the name of a sorted node"));
    // Code units decide, so "B" (66) sorts before "a" (97).
    return first.compare(second, Qt::CaseSensitive);
}

TreeNodeAccessor::TreeNodeAccessor() = default;

TreeNodeAccessor::~TreeNodeAccessor() = default;

const TreeNodeAccessor& TreeNodeAccessor::instance()
{
    static const TreeNodeAccessor shared;
    return shared;
}

TreeNode* TreeNodeAccessor::parent(TreeNode* node) const
{
    return node ? node->parent() : nullptr;
}

std::vector<TreeNode*> TreeNodeAccessor::children(TreeNode* node) const
{
    std::vector<TreeNode*> kids;
    if (!node)
        return kids;
    kids.reserve(node->children().size());
    for (const auto& kid : node->children())
        kids.push_back(kid.get());
    return kids;
}

SortedTreeNodeAccessor::SortedTreeNodeAccessor() = default;

SortedTreeNodeAccessor::~SortedTreeNodeAccessor() = default;

std::vector<TreeNode*> SortedTreeNodeAccessor::children(TreeNode* node) const
{
    std::vector<TreeNode*> kids = TreeNodeAccessor::children(node);
    // Sorts the copied pointers; the node's own list keeps its order.
    std::stable_sort(kids.begin(), kids.end(), TreeNodeNameOrder());
    return kids;
}

} // namespace Kelvane::Core
