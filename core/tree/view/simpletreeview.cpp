/*
 * Shows a tree of elements and keeps its rows, the elements and the selection list in step.
 * setInput fills the top level, and changeExpansion fills a row's children on its first expansion,
 * whether the user or code opens it. An element therefore has a row only once its parent has been
 * filled. While m_quiet is above zero the widget's signals are ignored, so that changes made by
 * code are not taken for the user's. The find target searches the elements, then opens the way to
 * a match and selects it.
 */
#include "simpletreeview.h"

#include "pairtreewidget.h"
#include "treecomparefindtarget.h"
#include "treelabelprovider.h"
#include "treeviewconstants.h"

#include <core/services/collections/treewalk.h>
#include <core/ui/actions/keystroke.h>
#include <core/ui/actions/treepaths.h>
#include <core/ui/find/findactions.h>
#include <core/ui/kit/panelshortcuts.h>
#include <core/ui/resources/namedresource.h>

#include <QMutexLocker>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace Kelvane::TreeView {

using Core::TreeWalk;
using Tree::Element;

namespace {

constexpr int placeholderRole = Qt::UserRole + 2;

QString placeholderText()
{
    return QStringLiteral("...");
}

bool holdsPlaceholder(const QTreeWidgetItem* row)
{
    // The mark is tested as well as the count, so a row with one real child is not filled again.
    return row->childCount() == 1 && row->child(0)->data(0, placeholderRole).toBool();
}

} // namespace

SimpleTreeView::SimpleTreeView(QWidget* parent, QAbstractItemView::SelectionMode selectionMode,
                               const Core::TreeAccessor<Element>& accessor,
                               const TreeLabelProvider& labels)
    : QWidget(parent)
    , m_rooted(accessor)
    , m_labels(labels)
    , m_tree(new PairTreeWidget(this))
    , m_items(Core::MapKind::IDENTITY)
    , m_findTarget(std::make_unique<SimpleTreeFindTarget>(*this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setSelectionMode(selectionMode);
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) {
        if (!m_quiet)
            changeExpansion(row, true);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) {
        if (!m_quiet)
            changeExpansion(row, false);
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet)
            handleSelection();
    });
    connect(m_tree, &QTreeWidget::itemActivated, this, [this] {
        if (!m_quiet)
            handleSelection(true);
    });
    // Ctrl+F searches the tree while it has the focus.
    Ui::FindActions::forwardOnFocus(*m_tree, *m_findTarget);
}

SimpleTreeView::~SimpleTreeView()
{
    // The tree goes first, while the members its handlers use still exist; left to the QWidget
    // destructor it would outlive them. The raised count silences signals sent meanwhile.
    ++m_quiet;
    delete m_tree;
}

Element SimpleTreeView::elementOf(const QTreeWidgetItem* row) const
{
    // A row outside the map, such as the "..." child, gives an empty element, which tests as
    // false.
    return m_items.get(const_cast<QTreeWidgetItem*>(row)).value_or(Element());
}

QTreeWidgetItem* SimpleTreeView::rowOf(Element element) const
{
    return element ? m_items.getKey(element).value_or(nullptr) : nullptr;
}

void SimpleTreeView::setInput(Element element)
{
    m_input = element;
    m_rooted.setRoot(element);
    // The map's keys are the rows that m_tree->clear() deletes below, so none may stay behind.
    m_items.clear();
    {
        QMutexLocker lock(&m_selectionMutex);
        m_selection.clear();
    }
    ++m_quiet;
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    fillChildren(nullptr, element);
    m_tree->setUpdatesEnabled(true);
    --m_quiet;
}

// Makes one level of rows and looks one level further to see which of them need an expand arrow.
// If A has children and B has none, A gets a "..." child and B gets nothing. A null parent stands
// for the top level.
void SimpleTreeView::fillChildren(QTreeWidgetItem* parent, Element element)
{
    if (!element)
        return;
    QList<QTreeWidgetItem*> rows;
    for (const Element& kid : m_rooted.children(element)) {
        auto* row = new QTreeWidgetItem();
        row->setText(0, m_labels.text(kid));
        row->setIcon(0, m_labels.icon(kid));
        m_items.put(row, kid);
        if (!m_rooted.children(kid).empty()) {
            auto* placeholder = new QTreeWidgetItem(row, QStringList {placeholderText()});
            placeholder->setData(0, placeholderRole, true);
            // Enabled but not selectable, so the "..." row stays out of the selection.
            placeholder->setFlags(Qt::ItemIsEnabled);
        }
        rows.append(row);
    }
    if (parent)
        parent->addChildren(rows);
    else
        m_tree->addTopLevelItems(rows);
}

// Serves both the user's expansions and calls from code. The real children replace the "..." row
// first and the signal goes out last, so a listener finds the row already filled.
void SimpleTreeView::changeExpansion(QTreeWidgetItem* row, bool expand)
{
    {
        ++m_quiet;
        if (expand && holdsPlaceholder(row)) {
            qDeleteAll(row->takeChildren());
            fillChildren(row, elementOf(row));
        }
        // This fires the widget's own signal when the state changes; the raised count keeps its
        // handler from calling back into this method.
        row->setExpanded(expand);
        --m_quiet;
    }
    if (expand)
        Q_EMIT expanded(elementOf(row));
    else
        Q_EMIT collapsed(elementOf(row));
}

void SimpleTreeView::setExpanded(bool expand, Element element)
{
    QTreeWidgetItem* row = rowOf(element);
    if (row && row->isExpanded() != expand)
        changeExpansion(row, expand);
}

bool SimpleTreeView::isExpanded(Element element) const
{
    QTreeWidgetItem* row = rowOf(element);
    return row && row->isExpanded();
}

void SimpleTreeView::expandTo(Element element)
{
    std::vector<Element> chain;
    for (Element up = m_rooted.parent(element); up; up = m_rooted.parent(up))
        chain.push_back(up);
    // Top down, as expanding a row is what creates the rows below it. For C inside B inside A the
    // chain holds B before A and is walked as A, then B; the other way round, B might have no row
    // yet.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        setExpanded(true, *it);
}

void SimpleTreeView::expandAll()
{
    m_tree->scheduleDelayedItemsLayout();
    for (;;) {
        // Opening one level creates the rows of the next, so the collecting is repeated until it
        // finds nothing.
        const QModelIndexList indexes = Ui::TreePaths::collectExpandable(*m_tree);
        if (indexes.isEmpty())
            return;
        // The items are looked up before anything is expanded, because expanding inserts and
        // removes rows and can make plain model indexes stale.
        QList<QTreeWidgetItem*> rows;
        for (const QModelIndex& index : indexes)
            rows.append(m_tree->itemFromIndex(index));
        for (QTreeWidgetItem* row : rows) {
            if (!row->isExpanded())
                changeExpansion(row, true);
        }
    }
}

void SimpleTreeView::collapseAll()
{
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        std::vector<QTreeWidgetItem*> preOrder;
        std::vector<QTreeWidgetItem*> stack {m_tree->topLevelItem(top)};
        while (!stack.empty()) {
            QTreeWidgetItem* row = stack.back();
            stack.pop_back();
            preOrder.push_back(row);
            // Pushed last to first, so that they come off the stack first to last. For A with A1
            // and A2, preOrder is A, A1, A2, and the reverse walk below collapses A2, A1, A.
            for (int i = row->childCount() - 1; i >= 0; --i)
                stack.push_back(row->child(i));
        }
        for (auto it = preOrder.rbegin(); it != preOrder.rend(); ++it) {
            if ((*it)->isExpanded())
                changeExpansion(*it, false);
        }
    }
}

QList<Element> SimpleTreeView::selectionList() const
{
    QMutexLocker lock(&m_selectionMutex);
    return m_selection;
}

void SimpleTreeView::handleSelection(bool defaultSelection)
{
    QList<Element> selected;
    QList<QTreeWidgetItem*> rows = m_tree->selectedItems();
    // The selected rows come in no promised order; sorting by pre-order position makes the list
    // run from top to bottom.
    std::sort(rows.begin(), rows.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const auto& accessor = RowAccessor::instance();
        QTreeWidgetItem* top = m_tree->invisibleRootItem();
        return TreeWalk::preOrderIndex(top, accessor, a)
            < TreeWalk::preOrderIndex(top, accessor, b);
    });
    for (QTreeWidgetItem* row : rows) {
        if (const Element element = elementOf(row))
            selected.append(element);
    }
    {
        // The lock ends before the signals: a slot that calls selectionList takes the same mutex,
        // which is not recursive, and would deadlock.
        QMutexLocker lock(&m_selectionMutex);
        m_selection = selected;
    }
    if (defaultSelection)
        Q_EMIT defaultSelected();
    else
        Q_EMIT selectionChanged();
}

// Sends no signal; a caller that wants one calls handleSelection afterwards, as find does. The
// list keeps the order of the given elements, not that of the tree.
void SimpleTreeView::setSelection(const QList<Element>& elements)
{
    ++m_quiet;
    m_tree->clearSelection();
    QList<Element> selected;
    QTreeWidgetItem* first = nullptr;
    for (const Element& element : elements) {
        QTreeWidgetItem* row = rowOf(element);
        if (!row)
            continue;
        row->setSelected(true);
        selected.append(element);
        if (!first)
            first = row;
    }
    --m_quiet;
    {
        QMutexLocker lock(&m_selectionMutex);
        m_selection = selected;
    }
    if (first)
        m_tree->scrollToItem(first);
}

QAction* SimpleTreeView::createCollapseAllAction(QObject* parent)
{
    return new SimpleCollapseAllAction(*this, parent);
}

QAction* SimpleTreeView::createExpandAllAction(QObject* parent)
{
    return new SimpleExpandAllAction(*this, parent);
}

// The action keeps a reference to the view, while the caller picks its parent, so it must not be
// triggered once the view is gone.
SimpleExpandAllAction::SimpleExpandAllAction(SimpleTreeView& view, QObject* parent)
    : AcceleratedAction(TreeViewConstants::EXPAND_ALL_TEXT, Ui::KeyStroke::CTRL | '=', parent)
    , m_view(view)
{
    setIcon(Ui::NamedResource::coreImageDescriptor(TreeViewConstants::EXPAND_ALL_IMAGE));
    Ui::PanelShortcuts::attach(view, {this});
}

SimpleExpandAllAction::~SimpleExpandAllAction() = default;

void SimpleExpandAllAction::run()
{
    m_view.expandAll();
}

SimpleCollapseAllAction::SimpleCollapseAllAction(SimpleTreeView& view, QObject* parent)
    : AcceleratedAction(TreeViewConstants::COLLAPSE_ALL_TEXT, Ui::KeyStroke::CTRL | '-', parent)
    , m_view(view)
{
    setIcon(Ui::NamedResource::coreImageDescriptor(TreeViewConstants::COLLAPSE_ALL_IMAGE));
    Ui::PanelShortcuts::attach(view, {this});
}

SimpleCollapseAllAction::~SimpleCollapseAllAction() = default;

void SimpleCollapseAllAction::run()
{
    m_view.collapseAll();
}

SimpleTreeFindTarget::SimpleTreeFindTarget(SimpleTreeView& view)
    : m_view(view)
{ }

SimpleTreeFindTarget::~SimpleTreeFindTarget() = default;

int SimpleTreeFindTarget::find(const QRegularExpression& pattern, bool forward, int startIndex)
{
    PairTreeWidget* tree = m_view.tree();
    QTreeWidgetItem* top = tree->invisibleRootItem();
    Element start;
    if (startIndex >= 1) {
        if (QTreeWidgetItem* row = TreeWalk::nodeAtPreOrderIndex(
                top, RowAccessor::instance(), forward ? startIndex : startIndex + 1))
            start = m_view.elementOf(row);
    }
    if (!start && tree->topLevelItemCount() == 0)
        return -1;
    // The input has no row to select, so a match on it is refused.
    const auto test = [this, &pattern](Element element) -> Element {
        return element != m_view.input() && m_view.labels().text(element).contains(pattern)
            ? element
            : Element();
    };
    // The walk runs over elements, not rows, so it also reaches those whose rows are not made yet.
    const auto& accessor = m_view.accessor();
    Element match;
    if (start)
        match = TreeWalk::findInDirection(start, accessor, test, forward);
    else if (forward)
        match = TreeWalk::findNext(m_view.input(), accessor, test);
    else
        match = TreeWalk::findInSubtreeReversed(m_view.input(), accessor, test);
    if (!match) {
        m_view.setSelection({});
        return -1;
    }
    // Makes the match's row if needed; setSelection would skip an element without one.
    m_view.expandTo(match);
    m_view.setSelection({match});
    m_view.handleSelection();
    QTreeWidgetItem* row = m_view.rowOf(match);
    // Counted after the expansion, since rows added above the match shift its position.
    return row ? TreeWalk::preOrderIndex(top, RowAccessor::instance(), row) : -1;
}

QTreeWidget* SimpleTreeFindTarget::searchedRows() const
{
    return m_view.tree();
}

} // namespace Kelvane::TreeView
