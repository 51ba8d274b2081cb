#pragma once

#include <core/services/collections/treeaccessor.h>
#include <core/tree/pairs/element.h>
#include <core/tree/view/rowfindtarget.h>
#include <core/tree/view/treeview_export.h>

#include <QList>
#include <QString>

class QRegularExpression;
class QTreeWidgetItem;

namespace Kelvane::TreeView {

class TreeCompareView;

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

/// Searching a TreeCompareView for the find dialog: the tree searched is the pair tree
/// with the focused side's contents below the pairs that show contents. UI thread only;
/// lives as long as its view.
class KELVANE_CORE_TREE_VIEW_EXPORT TreeCompareFindTarget : public RowFindTarget
{
public:
    explicit TreeCompareFindTarget(TreeCompareView& view);
    ~TreeCompareFindTarget() override;

    /// Finds the next (previous) element whose text has a match of the pattern, after (before)
    /// the row at the pre-order position `startIndex` of the focused tree (from the start when
    /// below 1), selects and shows it; its row's pre-order position, or -1 when none.
    int find(const QRegularExpression& pattern, bool forward, int startIndex) override;
    /// The pre-order position of the focused tree's earliest selected row; -1 without one.
    int currentIndex() const override;
    /// The text of that row, or a fixed text when no row is selected.
    QString currentText() const override;

    /// The found elements, as the last find selected them.
    const QList<Tree::Element>& results() const { return m_results; }

private:
    TreeCompareView& m_view;
    QList<Tree::Element> m_results;
};

} // namespace Kelvane::TreeView
