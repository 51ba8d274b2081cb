#pragma once

#include <core/tree/view/treeview_export.h>

#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace Kelvane::TreeView {

/// A tree widget of the tree views: rows of one column without a header, its items reachable
/// from model indexes, and the row's own colour kept on selected rows.
class KELVANE_CORE_TREE_VIEW_EXPORT PairTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit PairTreeWidget(QWidget* parent);
    ~PairTreeWidget() override;

    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;
    /// Lays the rows out once, later, instead of after every change: for many expansions.
    using QTreeWidget::scheduleDelayedItemsLayout;
};

/// Paints a row's text in the row's foreground colour also while the row is selected, so
/// that the state colours stay readable in a selection. Every row is as high as a row with
/// an icon and a text, blank or not: the two trees of a comparison, whose rows face each
/// other, then keep them at one height.
class KELVANE_CORE_TREE_VIEW_EXPORT StateColourDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit StateColourDelegate(QObject* parent);
    ~StateColourDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace Kelvane::TreeView
