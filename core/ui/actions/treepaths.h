#pragma once

#include <core/ui/ui_export.h>

#include <QModelIndexList>

class QModelIndex;
class QTreeView;

namespace Kelvane::Ui {

/// Selects items of a tree view for the walks of TreePaths.
class KELVANE_CORE_UI_EXPORT ItemPredicate
{
public:
    virtual ~ItemPredicate();

    virtual bool test(const QTreeView& tree, const QModelIndex& item) const = 0;
};

/// The items that the next expansion step can open: collapsed ones that have children.
/// Subclasses narrow it (to the items with differences, say).
class KELVANE_CORE_UI_EXPORT ExpandPredicate : public ItemPredicate
{
public:
    ~ExpandPredicate() override;

    bool test(const QTreeView& tree, const QModelIndex& item) const override;
};

/// Walks over the items of a tree view for its expand and collapse commands. The walks see
/// what the user can reach: they descend into expanded items only, and test the collapsed
/// items on the frontier of the expanded part (an expanded item itself is never tested).
/// To open a whole tree level by level, expand what collectExpandable returns and call it
/// again until it returns nothing. The indexes returned are valid until the model changes.
/// UI thread only.
class KELVANE_CORE_UI_EXPORT TreePaths
{
public:
    TreePaths() = delete;

    /// The reachable collapsed items that the predicate accepts, in tree order.
    static QModelIndexList collectTreeItems(const ItemPredicate& predicate, const QTreeView& tree);
    /// collectTreeItems with an ExpandPredicate.
    static QModelIndexList collectExpandable(const QTreeView& tree);
    /// The same walk from one item, appending to `list`.
    static void collectExpandable(const QTreeView& tree, const QModelIndex& item,
                                  QModelIndexList& list);
    /// The walk's step for one item: an expanded item passes the step on to its children;
    /// a collapsed one is appended when the predicate accepts it.
    static void collectInto(const ItemPredicate& predicate, const QTreeView& tree,
                            const QModelIndex& item, QModelIndexList& list);
    /// collapseSubtree for each top-level item in order.
    static void collapseAll(QTreeView& tree);
    /// Collapses every descendant of the item, children before their parents, then the
    /// item itself.
    static void collapseSubtree(QTreeView& tree, const QModelIndex& item);
};

} // namespace Kelvane::Ui
