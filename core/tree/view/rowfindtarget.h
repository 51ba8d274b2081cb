#pragma once

#include <core/tree/view/treeview_export.h>
#include <core/ui/find/labelleditembase.h>

#include <QRegularExpression>
#include <QString>

namespace Kelvane::TreeView {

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
    /// The pre-order position of the earliest selected row; -1 without one.
    virtual int currentIndex() const = 0;
    /// The text of that row, or a fixed text when no row is selected.
    virtual QString currentText() const = 0;
};

} // namespace Kelvane::TreeView
