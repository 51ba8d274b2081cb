#pragma once

#include <core/services/collections/treeaccessor.h>
#include <core/ui/ui_export.h>

class QTreeWidget;
class QTreeWidgetItem;

namespace Kelvane::Ui {

/// A node of a tree widget as the tree walks see it: the tree itself (the root, `item`
/// null) or one of its items (`item` set). The default value is the absent node.
struct KELVANE_CORE_UI_EXPORT WidgetTreeNode
{
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* item = nullptr;

    static WidgetTreeNode ofTree(QTreeWidget* tree) { return {tree, nullptr}; }
    static WidgetTreeNode ofItem(QTreeWidgetItem* item);

    bool isAbsent() const { return !tree && !item; }
    explicit operator bool() const { return !isAbsent(); }
    bool operator==(const WidgetTreeNode& other) const = default;
};

/// The items of a tree widget as a tree that follows what the user can see: an item's
/// children count only while it is expanded, so every walk goes top to bottom through the
/// visible rows. Stateless; one shared instance serves everyone. UI thread only.
class KELVANE_CORE_UI_EXPORT WidgetTreeAccessor : public Core::TreeAccessor<WidgetTreeNode>
{
public:
    ~WidgetTreeAccessor() override;

    static const WidgetTreeAccessor& instance();

    /// An item's parent item, or the tree for a top-level item; absent for the tree.
    /// The absent node is a bad argument.
    WidgetTreeNode parent(WidgetTreeNode node) const override;
    /// An expanded item's items (none while it is collapsed); the tree's top-level items.
    /// The absent node is a bad argument.
    std::vector<WidgetTreeNode> children(WidgetTreeNode node) const override;
    /// The position of the child item under the item or the tree, -1 when it is not there.
    /// An absent parent, or a child that is not an item, is a bad argument.
    int indexOfChild(WidgetTreeNode parent, WidgetTreeNode child) const override;
};

} // namespace Kelvane::Ui
