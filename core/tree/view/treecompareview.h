#pragma once

#include <core/compare/diffside.h>
#include <core/services/collections/keyedvalue.h>
#include <core/services/collections/treeaccessor.h>
#include <core/services/collections/twowaymap.h>
#include <core/tree/pairs/element.h>
#include <core/tree/view/treeview_export.h>

#include <QAbstractItemView>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace Kelvane::Tree {
class PairNode;
}

namespace Kelvane::Ui {
class ItemPredicate;
}

namespace Kelvane::CompareUi {
class ComparisonActionSet;
}

namespace Kelvane::TreeView {

class PairTreeWidget;
class TreeCompareFindTarget;
class TreeCompareNavigator;
class TreeLabelProvider;

/// One selected row pair: the left element and the right element (either may be none). A
/// pair row holds its pair node on both sides.
using SelectionEntry = Core::KeyedEntry<Tree::Element, Tree::Element>;

/// A pair tree shown as two tree widgets side by side, whose rows always line up: every pair
/// node has one row in each tree at the same position, a side without element shows an empty
/// row, and a pair without visible pair children shows its elements' own contents (from the
/// content accessor) as grey rows, with blank padding rows on the other side. Rows are made
/// when their parent is first expanded. Expansion is mirrored between the trees; scrolling
/// and selection are mirrored while the trees are linked. The accessor and the label provider
/// are referenced, not owned, and must outlive the view; the pair tree shown too. UI thread
/// only, except the selection list, which any thread may read.
class KELVANE_CORE_TREE_VIEW_EXPORT TreeCompareView : public QWidget
{
    Q_OBJECT
public:
    /// `selectionMode` applies to both trees.
    TreeCompareView(QWidget* parent, QAbstractItemView::SelectionMode selectionMode,
                    const Core::TreeAccessor<Tree::Element>& contents,
                    const TreeLabelProvider& labels);
    ~TreeCompareView() override;

    /// Shows an empty comparison.
    void clear();
    /// Collapses every row: content rows first, then the pair rows of each tree.
    void collapseAll();
    /// Opens every pair row with pair children, down to the leaves of the pair tree.
    void expandDifferences();
    /// Opens every row that has children, content rows included.
    void expandAll();
    /// Expands the rows above the element (a pair node or a content element), root first.
    void expandTo(Tree::Element element);
    bool isExpanded(Tree::Element element) const;
    /// Expands or collapses the element's row; nothing for an element without a row.
    void setExpanded(bool expand, Tree::Element element);

    /// The five actions, made on request; the caller owns them (parent them to the panel).
    /// Their keys work while the focus is inside the view.
    QAction* createExpandDifferencesAction(QObject* parent);
    QAction* createExpandAllAction(QObject* parent);
    QAction* createCollapseAllAction(QObject* parent);
    QAction* createHideUnchangedAction(QObject* parent);
    QAction* createLinkTreesAction(QObject* parent);

    /// The difference commands over the view's navigation (without copying); their keys work
    /// while the focus is inside the view. The view owns the set.
    CompareUi::ComparisonActionSet& actionSet() const { return *m_actionSet; }
    TreeCompareNavigator& navigator() const { return *m_navigator; }
    TreeCompareFindTarget& findTarget() const { return *m_findTarget; }
    PairTreeWidget* focusedTree() const;
    Compare::DiffSide focusedSide() const { return m_focusedSide; }
    PairTreeWidget* leftTree() const { return m_left; }
    PairTreeWidget* rightTree() const { return m_right; }
    PairTreeWidget* tree(Compare::DiffSide side) const;
    /// The root pair shown; null before setInput.
    Tree::PairNode* input() const { return m_input; }

    /// A copy of the selection list (any thread).
    QList<SelectionEntry> selectionList() const;
    /// Shows a pair tree (not owned; it must outlive the view or the next setInput).
    void setInput(Tree::PairNode* root);
    /// Selects rows: an entry holding the same pair node twice selects that node's two rows;
    /// another entry selects the row of its first element in the left tree and that of its
    /// second element in the right tree (either may be none). An entry of two nones is
    /// skipped. An element whose row is in the other tree fails Preconditions::checkArgument.
    void setSelection(const QList<SelectionEntry>& entries);
    /// setSelection of the pair nodes.
    void setSelectedNodes(const QList<Tree::PairNode*>& nodes);
    /// Rebuilds the trees, keeping the expanded rows, the first visible row and the selection.
    void refresh();

    bool hideUnchanged() const { return m_hideUnchanged; }
    /// Stores the flag; refresh shows it.
    void setHideUnchanged(bool hide) { m_hideUnchanged = hide; }
    bool linkTrees() const { return m_linkTrees; }
    void setLinkTrees(bool link) { m_linkTrees = link; }

    // What the actions, the navigator and the find target use.
    const Core::TreeAccessor<Tree::Element>& contentAccessor() const { return m_contents; }
    const TreeLabelProvider& labels() const { return m_labels; }
    /// The element of a row; none for placeholder and padding rows.
    Tree::Element elementOf(const QTreeWidgetItem* row) const;
    /// The row of an element: for a pair node its right row.
    QTreeWidgetItem* rowOf(Tree::Element element) const;
    /// The row of an element in one tree; null when it has none there.
    QTreeWidgetItem* rowOf(Tree::Element element, Compare::DiffSide side) const;
    QTreeWidgetItem* partnerOf(QTreeWidgetItem* row) const;
    /// The pair node whose left or right element this is, when that node is a difference.
    Tree::PairNode* differenceOf(Tree::Element element) const;
    bool isPaddingRow(const QTreeWidgetItem* row) const;
    /// Expands or collapses one row and mirrors it, as if the user did.
    void setRowExpanded(QTreeWidgetItem* row, bool expand);
    /// Handles a selection of the tree as if the user made it: mirrors it and tells.
    void handleSelection(Compare::DiffSide side, bool defaultSelection = false);
    /// Scrolls the other tree so that its first visible row is at the position of the first
    /// visible row of the tree on `side`.
    void alignScrolling(Compare::DiffSide side);
    /// Mirrors the selection of one tree to the other as the trees' link says.
    void syncSelection(Compare::DiffSide from);

Q_SIGNALS:
    /// A tree's selection changed (by the user, or by navigation or find).
    void selectionChanged(Compare::DiffSide side);
    /// A row was activated (double click or Enter).
    void defaultSelected(Compare::DiffSide side);
    /// A row pair or a content row was expanded or collapsed; the element of the row.
    void expanded(Tree::Element element);
    void collapsed(Tree::Element element);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowPadding;

    void fillChildren(Tree::PairNode* node, QTreeWidgetItem* leftParent,
                      QTreeWidgetItem* rightParent);
    void fillContentChildren(QTreeWidgetItem* container, PairTreeWidget* tree,
                             Tree::Element element);
    QTreeWidgetItem* makePairRow(Tree::PairNode* node, Compare::DiffSide side);
    void addPlaceholder(QTreeWidgetItem* row);
    bool holdsPlaceholder(const QTreeWidgetItem* row) const;
    void makeChildren(QTreeWidgetItem* row);
    std::vector<Tree::PairNode*> visibleChildren(Tree::PairNode* node) const;
    void reportChange(QTreeWidgetItem* row, bool expand);
    void rebalance(RowPadding& padding, Compare::DiffSide side, int delta);
    void applyPadding(RowPadding& padding, Compare::DiffSide side, int count);
    int visibleRowsBelow(const QTreeWidgetItem* row) const;
    Compare::DiffSide sideOf(const QTreeWidget* tree) const;
    void onExpansion(QTreeWidgetItem* row, bool expand);
    void changeExpansion(QTreeWidgetItem* row, bool expand);
    void expansionPasses(const Ui::ItemPredicate& predicate);

    const Core::TreeAccessor<Tree::Element>& m_contents;
    const TreeLabelProvider& m_labels;
    PairTreeWidget* m_left;
    PairTreeWidget* m_right;
    Compare::DiffSide m_focusedSide = Compare::DiffSide::LEFT;
    Tree::PairNode* m_input = nullptr;
    std::unique_ptr<Tree::PairNode> m_emptyInput;
    std::unique_ptr<Tree::PairNode> m_hiddenInput;
    Core::TwoWayMap<QTreeWidgetItem*, Tree::Element> m_items;
    QHash<QTreeWidgetItem*, QTreeWidgetItem*> m_partners;
    QHash<QTreeWidgetItem*, std::shared_ptr<RowPadding>> m_padding;
    // A content row's container (the row above it, or null for the tree's top level).
    QHash<QTreeWidgetItem*, QTreeWidgetItem*> m_forwarders;
    QHash<Tree::Element, Tree::PairNode*> m_differences;
    mutable QMutex m_selectionMutex;
    QList<SelectionEntry> m_selection; // guarded by m_selectionMutex
    std::unique_ptr<TreeCompareNavigator> m_navigator;
    std::unique_ptr<TreeCompareFindTarget> m_findTarget;
    CompareUi::ComparisonActionSet* m_actionSet = nullptr;
    bool m_hideUnchanged = false;
    bool m_linkTrees = true;
    int m_quiet = 0; // set while the view itself changes expansion, selection or scrolling
};

} // namespace Kelvane::TreeView
