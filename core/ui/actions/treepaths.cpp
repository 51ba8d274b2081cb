/*
 * Collects the collapsed items at the edge of a tree view's expanded part, and collapses whole
 * trees. Collecting goes through collectInto, which recurses through expanded items and hands
 * collapsed ones to the predicate; collapsing visits the model's rows whether they are open or
 * not. Both start below the view's root index, which need not be the top of the model.
 */
#include "treepaths.h"

#include <QAbstractItemModel>
#include <QTreeView>

namespace Kelvane::Ui {

ItemPredicate::~ItemPredicate() = default;

ExpandPredicate::~ExpandPredicate() = default;

bool ExpandPredicate::test(const QTreeView& tree, const QModelIndex& item) const
{
    // hasChildren, unlike rowCount, also answers for children that a model fetches lazily.
    return !tree.isExpanded(item) && tree.model()->hasChildren(item);
}

QModelIndexList TreePaths::collectTreeItems(const ItemPredicate& predicate, const QTreeView& tree)
{
    QModelIndexList list;
    list.reserve(10);
    const QAbstractItemModel* model = tree.model();
    if (!model)
        return list;
    const QModelIndex root = tree.rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
        collectInto(predicate, tree, model->index(row, 0, root), list);
    return list;
}

QModelIndexList TreePaths::collectExpandable(const QTreeView& tree)
{
    return collectTreeItems(ExpandPredicate(), tree);
}

void TreePaths::collectExpandable(const QTreeView& tree, const QModelIndex& item,
                                  QModelIndexList& list)
{
    collectInto(ExpandPredicate(), tree, item, list);
}

// With A expanded over a collapsed B and an expanded C that holds the leaf D, a call for A tests B
// and D, but neither A nor C. The tree must have a model here; collectTreeItems checks that before
// it calls.
void TreePaths::collectInto(const ItemPredicate& predicate, const QTreeView& tree,
                            const QModelIndex& item, QModelIndexList& list)
{
    if (!tree.isExpanded(item)) {
        if (predicate.test(tree, item))
            list.append(item);
        return;
    }
    const QAbstractItemModel* model = tree.model();
    for (int row = 0; row < model->rowCount(item); ++row)
        collectInto(predicate, tree, model->index(row, 0, item), list);
}

void TreePaths::collapseAll(QTreeView& tree)
{
    const QAbstractItemModel* model = tree.model();
    if (!model)
        return;
    const QModelIndex root = tree.rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
        collapseSubtree(tree, model->index(row, 0, root));
}

// Goes through collapsed items too, so that an expanded item hidden below one does not come back
// open when its parent is next expanded. Children that a lazy model has not fetched yet are not in
// rowCount and are not visited.
void TreePaths::collapseSubtree(QTreeView& tree, const QModelIndex& item)
{
    const QAbstractItemModel* model = tree.model();
    for (int row = 0; row < model->rowCount(item); ++row)
        collapseSubtree(tree, model->index(row, 0, item));
    tree.collapse(item);
}

} // namespace Kelvane::Ui
