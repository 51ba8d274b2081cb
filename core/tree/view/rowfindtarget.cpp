/*
 * Turns the find dialog's offsets into row positions of a tree widget and back. Positions are
 * counted in pre-order by the generic tree walks, which see the widget through one shared row
 * accessor. The search itself and the choice of the tree are left to a subclass.
 */
#include "rowfindtarget.h"

#include "treeviewconstants.h"

#include <core/services/collections/treewalk.h>

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

namespace Kelvane::TreeView {

using Core::TreeWalk;

RowAccessor::~RowAccessor() = default;

QTreeWidgetItem* RowAccessor::parent(QTreeWidgetItem* row) const
{
    if (!row || !row->treeWidget() || row == row->treeWidget()->invisibleRootItem())
        return nullptr;
    // Qt gives a top-level row no parent, so the invisible root is put in; without it a walk
    // upward would end one level early.
    return row->parent() ? row->parent() : row->treeWidget()->invisibleRootItem();
}

int RowAccessor::indexOfChild(QTreeWidgetItem* parent, QTreeWidgetItem* child) const
{
    return parent ? parent->indexOfChild(child) : -1;
}

std::vector<QTreeWidgetItem*> RowAccessor::children(QTreeWidgetItem* row) const
{
    std::vector<QTreeWidgetItem*> result;
    if (!row)
        return result;
    result.reserve(std::size_t(row->childCount()));
    for (int i = 0; i < row->childCount(); ++i)
        result.push_back(row->child(i));
    return result;
}

const RowAccessor& RowAccessor::instance()
{
    static const RowAccessor accessor;
    return accessor;
}

RowFindTarget::~RowFindTarget() = default;

// With row 5 selected the dialog sends 4 for a backward search, and find is called with 5.
int RowFindTarget::findPattern(int offset, bool forward, const QRegularExpression& pattern)
{
    // The dialog searches backward from the position before the selected row's: the row
    // search goes from before the row that follows it.
    return find(pattern, forward, forward || offset < 0 ? offset : offset + 1);
}

Ui::FindRange RowFindTarget::selection() const
{
    // No selection gives 0, the invisible root's position, which lies before the first row.
    return {std::max(currentIndex(), 0), 0};
}

int RowFindTarget::currentIndex() const
{
    QTreeWidget* tree = searchedRows();
    int best = -1;
    // The selected rows come in no promised order, so the smallest position is looked for: rows at
    // 7 and 3 give 3.
    for (QTreeWidgetItem* row : tree->selectedItems()) {
        const int index
            = TreeWalk::preOrderIndex(tree->invisibleRootItem(), RowAccessor::instance(), row);
        if (index >= 0 && (best < 0 || index < best))
            best = index;
    }
    return best;
}

QString RowFindTarget::currentText() const
{
    const int index = currentIndex();
    if (index < 0)
        return TreeViewConstants::NO_SELECTION_TEXT;
    QTreeWidget* tree = searchedRows();
    return TreeWalk::nodeAtPreOrderIndex(tree->invisibleRootItem(), RowAccessor::instance(), index)
        ->text(0);
}

QString RowFindTarget::selectionText() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

} // namespace Kelvane::TreeView
