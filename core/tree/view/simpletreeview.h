#pragma once

// A Qt header before the tree accessor's: moc cannot read <concepts> on its own.
#include <QAbstractItemView>

#include <core/services/collections/treeaccessor.h>
#include <core/services/collections/twowaymap.h>
#include <core/tree/pairs/element.h>
#include <core/tree/view/rowfindtarget.h>
#include <core/tree/view/treeview_export.h>
#include <core/ui/actions/acceleratedaction.h>

#include <QList>
#include <QMutex>
#include <QWidget>

#include <memory>

class QRegularExpression;
class QTreeWidgetItem;

namespace Kelvane::TreeView {

class PairTreeWidget;
class SimpleTreeView;
class TreeLabelProvider;

/// Searching a SimpleTreeView for the find dialog. UI thread only; lives as long as its view.
class KELVANE_CORE_TREE_VIEW_EXPORT SimpleTreeFindTarget : public RowFindTarget
{
public:
    explicit SimpleTreeFindTarget(SimpleTreeView& view);
    ~SimpleTreeFindTarget() override;

    /// Finds the next (previous) element whose text has a match of the pattern, after (before)
    /// the row at the pre-order position `startIndex` (from the start when below 1), selects
    /// and shows it; its row's pre-order position, or -1 when none.
    int find(const QRegularExpression& pattern, bool forward, int startIndex) override;

protected:
    /// The view's one tree.
    QTreeWidget* searchedRows() const override;

private:
    SimpleTreeView& m_view;
};

/// One tree widget showing the children of an input element, as a tree accessor gives them,
/// with rows made when their parent is first expanded. The accessor and the label provider
/// are referenced, not owned, and must outlive the view. UI thread only, except the
/// selection list, which any thread may read.
class KELVANE_CORE_TREE_VIEW_EXPORT SimpleTreeView : public QWidget
{
    Q_OBJECT
public:
    SimpleTreeView(QWidget* parent, QAbstractItemView::SelectionMode selectionMode,
                   const Core::TreeAccessor<Tree::Element>& accessor,
                   const TreeLabelProvider& labels);
    ~SimpleTreeView() override;

    /// Collapses every row, children before their parents.
    void collapseAll();
    /// Expands every row, level by level.
    void expandAll();
    /// Expands the rows above the element, the input's side first.
    void expandTo(Tree::Element element);
    /// Ctrl+- and Ctrl+=; the caller owns the actions. Their keys work while the focus is
    /// inside the view.
    QAction* createCollapseAllAction(QObject* parent);
    QAction* createExpandAllAction(QObject* parent);
    PairTreeWidget* tree() const { return m_tree; }
    bool isExpanded(Tree::Element element) const;
    SimpleTreeFindTarget& findTarget() const { return *m_findTarget; }
    Tree::Element input() const { return m_input; }
    /// A copy of the selected elements (any thread).
    QList<Tree::Element> selectionList() const;
    /// Expands or collapses the element's row; nothing without a row.
    void setExpanded(bool expand, Tree::Element element);
    /// Shows the element's children as the top-level rows.
    void setInput(Tree::Element element);
    /// Selects the rows of the elements; an element without a row is left out of the
    /// selection list.
    void setSelection(const QList<Tree::Element>& elements);

    Tree::Element elementOf(const QTreeWidgetItem* row) const;
    QTreeWidgetItem* rowOf(Tree::Element element) const;
    const TreeLabelProvider& labels() const { return m_labels; }
    const Core::TreeAccessor<Tree::Element>& accessor() const { return m_rooted; }
    /// Handles the tree's selection as the user's: records it and tells.
    void handleSelection(bool defaultSelection = false);

Q_SIGNALS:
    void selectionChanged();
    void defaultSelected();
    void expanded(Tree::Element element);
    void collapsed(Tree::Element element);

private:
    void fillChildren(QTreeWidgetItem* parent, Tree::Element element);
    void changeExpansion(QTreeWidgetItem* row, bool expand);

    Core::RootedAccessor<Tree::Element> m_rooted;
    const TreeLabelProvider& m_labels;
    PairTreeWidget* m_tree;
    Tree::Element m_input;
    Core::TwoWayMap<QTreeWidgetItem*, Tree::Element> m_items;
    mutable QMutex m_selectionMutex;
    QList<Tree::Element> m_selection; // guarded by m_selectionMutex
    std::unique_ptr<SimpleTreeFindTarget> m_findTarget;
    int m_quiet = 0;
};

/// Ctrl+=: expands every row of a SimpleTreeView.
class KELVANE_CORE_TREE_VIEW_EXPORT SimpleExpandAllAction : public Ui::AcceleratedAction
{
    Q_OBJECT
public:
    SimpleExpandAllAction(SimpleTreeView& view, QObject* parent);
    ~SimpleExpandAllAction() override;

protected:
    void run() override;

private:
    SimpleTreeView& m_view;
};

/// Ctrl+-: collapses every row of a SimpleTreeView.
class KELVANE_CORE_TREE_VIEW_EXPORT SimpleCollapseAllAction : public Ui::AcceleratedAction
{
    Q_OBJECT
public:
    SimpleCollapseAllAction(SimpleTreeView& view, QObject* parent);
    ~SimpleCollapseAllAction() override;

protected:
    void run() override;

private:
    SimpleTreeView& m_view;
};

} // namespace Kelvane::TreeView
