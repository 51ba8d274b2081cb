#pragma once

#include <core/tree/pairs/element.h>
#include <core/tree/view/rowfindtarget.h>
#include <core/tree/view/treeview_export.h>

#include <QList>
#include <QString>

class QRegularExpression;

namespace Kelvane::TreeView {

class TreeCompareView;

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
    /// The found elements, as the last find selected them.
    const QList<Tree::Element>& results() const { return m_results; }

protected:
    /// The focused tree.
    QTreeWidget* searchedRows() const override;

private:
    TreeCompareView& m_view;
    QList<Tree::Element> m_results;
};

} // namespace Kelvane::TreeView
