#pragma once

#include <core/services/collections/treeaccessor.h>
#include <core/tree/view/treeview_export.h>
#include <core/ui/find/labelleditembase.h>

#include <QRegularExpression>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace Kelvane::TreeView {

/// The rows of a tree widget as a tree for the generic walks; the invisible root item
/// stands for the tree, so the first row has the pre-order index 1.
class KELVANE_CORE_TREE_VIEW_EXPORT RowAccessor : public Core::TreeAccessor<QTreeWidgetItem*>
{
public:
    ~RowAccessor() override;
    QTreeWidgetItem* parent(QTreeWidgetItem* row) const override;
    int indexOfChild(QTreeWidgetItem* parent, QTreeWidgetItem* child) const override;
    std::vector<QTreeWidgetItem*> children(QTreeWidgetItem* row) const override;

    static const RowAccessor& instance();
};

/// The find dialog's search over a tree's rows: row positions as offsets, the selection
/// (earliest selected row, 0). A subclass says how its rows are searched and which is selected.
class KELVANE_CORE_TREE_VIEW_EXPORT RowFindTarget : public Ui::LabelledItemBase
{
public:
    ~RowFindTarget() override;

    /// Forward from the row `offset` on, backward from before it.
    int findPattern(int offset, bool forward, const QRegularExpression& pattern) override;
    Ui::FindRange selection() const override;
    /// The selected row's text; empty without a selection.
    QString selectionText() const override;

    /// Finds the next (previous) row whose text has a match of the pattern, after (before)
    /// the row at the pre-order position `startIndex` (from the start when below 1), selects
    /// and shows it; its pre-order position, or -1 when none.
    virtual int find(const QRegularExpression& pattern, bool forward, int startIndex) = 0;
    /// The pre-order position of the searched tree's earliest selected row; -1 without one.
    int currentIndex() const;
    /// The text of that row, or a fixed text when no row is selected.
    QString currentText() const;

protected:
    /// The tree widget whose rows are searched now.
    virtual QTreeWidget* searchedRows() const = 0;
};

} // namespace Kelvane::TreeView
