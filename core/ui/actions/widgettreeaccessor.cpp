/*
 * Presents a tree widget to generic tree walks as nodes, with the widget as the root and its items
 * below. The way down stops at collapsed items, while parent and indexOfChild take no account of
 * expansion. An absent node passed in throws through failAbsent, whereas an absent node returned
 * by parent marks the end of the way up.
 */
#include "widgettreeaccessor.h"

#include <core/services/failures/checks.h>

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace Kelvane::Ui {

namespace {

[[noreturn]] void failAbsent()
{
    throw Core::Checks::badNullArgument();
}

} // namespace

// A null item gives the absent node. For an item in a tree both fields are filled, so two nodes
// made here for the same item compare equal.
WidgetTreeNode WidgetTreeNode::ofItem(QTreeWidgetItem* item)
{
    return {item ? item->treeWidget() : nullptr, item};
}

WidgetTreeAccessor::~WidgetTreeAccessor() = default;

const WidgetTreeAccessor& WidgetTreeAccessor::instance()
{
    static const WidgetTreeAccessor s_instance;
    return s_instance;
}

WidgetTreeNode WidgetTreeAccessor::parent(WidgetTreeNode node) const
{
    if (node.item) {
        if (QTreeWidgetItem* parentItem = node.item->parent())
            return WidgetTreeNode::ofItem(parentItem);
        return WidgetTreeNode::ofTree(node.item->treeWidget());
    }
    if (node.tree)
        return {};
    failAbsent();
}

std::vector<WidgetTreeNode> WidgetTreeAccessor::children(WidgetTreeNode node) const
{
    std::vector<WidgetTreeNode> result;
    if (node.item) {
        if (!node.item->isExpanded())
            return result;
        result.reserve(static_cast<std::size_t>(node.item->childCount()));
        for (int i = 0; i < node.item->childCount(); ++i)
            result.push_back(WidgetTreeNode::ofItem(node.item->child(i)));
        return result;
    }
    if (!node.tree)
        failAbsent();
    result.reserve(static_cast<std::size_t>(node.tree->topLevelItemCount()));
    for (int i = 0; i < node.tree->topLevelItemCount(); ++i)
        result.push_back(WidgetTreeNode::ofItem(node.tree->topLevelItem(i)));
    return result;
}

int WidgetTreeAccessor::indexOfChild(WidgetTreeNode parent, WidgetTreeNode child) const
{
    if (!child.item)
        failAbsent();
    // The item is tested before the tree because an item node carries its tree as well; asking the
    // tree first would search the top-level items instead of this item's children.
    if (parent.item)
        return parent.item->indexOfChild(child.item);
    if (!parent.tree)
        failAbsent();
    return parent.tree->indexOfTopLevelItem(child.item);
}

} // namespace Kelvane::Ui
