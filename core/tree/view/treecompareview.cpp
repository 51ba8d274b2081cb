/*
 * Shows a tree of pair nodes as two tree widgets that are kept level row by row. setInput() makes
 * the top rows, and deeper rows replace a placeholder child when their parent is first expanded. A
 * pair has a row in each tree, the two being partners that open and close together; a pair without
 * visible pair children shows the contents of its elements, where the two sides can differ in
 * length and padding rows make up the difference. The maps tie rows to elements, partners and
 * padding records, and are emptied with each new input. Changes the view makes itself run under a
 * Quiet guard, so the trees' signals don't come back as user input.
 */
#include "treecompareview.h"

#include "pairtreewidget.h"
#include "treecompareactions.h"
#include "treecomparefindtarget.h"
#include "treecomparenavigator.h"
#include "treelabelprovider.h"

#include <core/compare/diffcolors.h>
#include <core/compare/ui/comparisonactionset.h>
#include <core/services/failures/checks.h>
#include <core/tree/pairs/pairnode.h>
#include <core/ui/actions/treepaths.h>
#include <core/ui/find/findactions.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMutexLocker>
#include <QScrollBar>
#include <QTreeWidgetItem>

#include <algorithm>

namespace Kelvane::TreeView {

using Compare::DiffKind;
using Compare::DiffSide;
using Tree::Element;
using Tree::PairNode;

namespace {

// Marks in column 0 that tell the view's helper rows from rows that stand for an element.
constexpr int paddingRole = Qt::UserRole + 1;
constexpr int placeholderRole = Qt::UserRole + 2;

QString placeholderText()
{
    return QStringLiteral("\u2026");
}

/// Counts up while the view changes its own trees, so that the trees' signals are not taken
/// for the user's doing.
class Quiet
{
public:
    explicit Quiet(int& counter)
        : m_counter(counter)
    {
        // A counter rather than a flag, because guards nest: refresh() calls setInput(),
        // setExpanded() and alignScrolling(), each with a guard of its own, and the signals must
        // stay ignored until the outermost guard goes.
        ++m_counter;
    }
    ~Quiet() { --m_counter; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int& m_counter;
};

/// The path of child positions from the top of the tree: sorts rows in tree order.
std::vector<int> pathOf(QTreeWidgetItem* row)
{
    // A vector that is the beginning of another sorts before it, so a parent at {1} comes before
    // its first child at {1, 0}, and that child before the next top-level row at {2}.
    std::vector<int> path;
    for (QTreeWidgetItem* current = row; current;) {
        QTreeWidgetItem* parent = current->parent();
        path.push_back(parent ? parent->indexOfChild(current)
                              : current->treeWidget()->indexOfTopLevelItem(current));
        current = parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// selectedItems() promises no order, so the rows are sorted by their paths. Two rows never share a
// path, hence the row pointers in the pairs don't influence the order.
QList<QTreeWidgetItem*> selectedInTreeOrder(const QTreeWidget& tree)
{
    QList<QTreeWidgetItem*> rows = tree.selectedItems();
    if (rows.size() > 1) {
        std::vector<std::pair<std::vector<int>, QTreeWidgetItem*>> keyed;
        for (QTreeWidgetItem* row : rows)
            keyed.emplace_back(pathOf(row), row);
        std::sort(keyed.begin(), keyed.end());
        rows.clear();
        for (const auto& entry : keyed)
            rows.append(entry.second);
    }
    return rows;
}

} // namespace

// One record is shared by both rows of a pair that shows contents, so a change reported from
// either tree works on the same counts. A null container stands for the top level of the tree.
struct TreeCompareView::RowPadding
{
    // Per side (LEFT, RIGHT): where padding rows go and how many there are.
    QTreeWidgetItem* container[2] = {nullptr, nullptr};
    // With an anchor, the padding follows that row among its siblings; without one, it follows the
    // container's own rows.
    QTreeWidgetItem* anchor[2] = {nullptr, nullptr};
    int count[2] = {0, 0};
};

TreeCompareView::TreeCompareView(QWidget* parent, QAbstractItemView::SelectionMode selectionMode,
                                 const Core::TreeAccessor<Element>& contents,
                                 const TreeLabelProvider& labels)
    : QWidget(parent)
    , m_contents(contents)
    , m_labels(labels)
    , m_left(new PairTreeWidget(this))
    , m_right(new PairTreeWidget(this))
    , m_items(Core::MapKind::IDENTITY)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (PairTreeWidget* tree : {m_left, m_right}) {
        tree->setSelectionMode(selectionMode);
        layout->addWidget(tree);
        // The filter keeps track of the tree that last got the focus, which navigation and search
        // take as the focused side.
        tree->installEventFilter(this);
        const DiffSide side = tree == m_left ? DiffSide::LEFT : DiffSide::RIGHT;
        connect(tree, &QTreeWidget::itemExpanded, this,
                [this](QTreeWidgetItem* row) { onExpansion(row, true); });
        connect(tree, &QTreeWidget::itemCollapsed, this,
                [this](QTreeWidgetItem* row) { onExpansion(row, false); });
        // Selection, activation and scrolling are handled only while m_quiet is zero, that is,
        // when the view is not changing its trees itself.
        connect(tree, &QTreeWidget::itemSelectionChanged, this, [this, side] {
            if (!m_quiet)
                handleSelection(side);
        });
        connect(tree, &QTreeWidget::itemActivated, this, [this, side] {
            if (!m_quiet)
                handleSelection(side, true);
        });
        connect(tree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, side] {
            if (!m_quiet && m_linkTrees)
                alignScrolling(side);
        });
    }
    m_navigator = std::make_unique<TreeCompareNavigator>(*this);
    m_findTarget = std::make_unique<TreeCompareFindTarget>(*this);
    // Ctrl+F searches the tree that has the focus.
    for (PairTreeWidget* tree : {m_left, m_right})
        Ui::FindActions::forwardOnFocus(*tree, *m_findTarget);
    m_actionSet = new CompareUi::ComparisonActionSet(*m_navigator, this);
    m_actionSet->installOn(*this);
}

// The counter is raised for good, so signals sent while the trees are being deleted find the
// handlers switched off.
TreeCompareView::~TreeCompareView()
{
    // The trees and the action set go while the maps and the navigator they reach still exist.
    ++m_quiet;
    delete m_actionSet;
    delete m_left;
    delete m_right;
}

PairTreeWidget* TreeCompareView::tree(DiffSide side) const
{
    return Compare::pick(side, m_left, m_right);
}

PairTreeWidget* TreeCompareView::focusedTree() const
{
    return tree(m_focusedSide);
}

// A widget that is neither of the two trees is refused with an exception, and so is null.
DiffSide TreeCompareView::sideOf(const QTreeWidget* treeWidget) const
{
    if (treeWidget == m_left)
        return DiffSide::LEFT;
    if (treeWidget == m_right)
        return DiffSide::RIGHT;
    throw Core::Checks::badObject(treeWidget ? treeWidget->objectName() : QString());
}

// The answer is the empty element for rows that are not in the map: padding, placeholders and
// null. Callers rely on that to tell such rows apart.
Element TreeCompareView::elementOf(const QTreeWidgetItem* row) const
{
    return m_items.get(const_cast<QTreeWidgetItem*>(row)).value_or(Element());
}

// Both rows of a pair are stored under the same element, so for a pair this answers one of the
// two. Callers that need a given tree use the overload with a side.
QTreeWidgetItem* TreeCompareView::rowOf(Element element) const
{
    if (!element)
        return nullptr;
    return m_items.getKey(element).value_or(nullptr);
}

// When the row found is in the other tree, its partner is tried. A content row has no partner, so
// asking for it on the wrong side gives null.
QTreeWidgetItem* TreeCompareView::rowOf(Element element, DiffSide side) const
{
    QTreeWidgetItem* row = rowOf(element);
    if (!row)
        return nullptr;
    if (row->treeWidget() == tree(side))
        return row;
    QTreeWidgetItem* partner = partnerOf(row);
    return partner && partner->treeWidget() == tree(side) ? partner : nullptr;
}

QTreeWidgetItem* TreeCompareView::partnerOf(QTreeWidgetItem* row) const
{
    return m_partners.value(row, nullptr);
}

// The keys are the left and right elements of the differences. A pair node passed as an element is
// not found here, and neither is an element that belongs just to a SAME pair.
PairNode* TreeCompareView::differenceOf(Element element) const
{
    return m_differences.value(element, nullptr);
}

bool TreeCompareView::isPaddingRow(const QTreeWidgetItem* row) const
{
    return row && row->data(0, paddingRole).toBool();
}

// A row in this state has children that have not been made yet. Callers test it before
// makeChildren(), so that rows already made are not thrown away.
bool TreeCompareView::holdsPlaceholder(const QTreeWidgetItem* row) const
{
    return row->childCount() == 1 && row->child(0)->data(0, placeholderRole).toBool();
}

// The child gives the row something to expand. It can't be selected and is not entered in m_items,
// so it can be deleted later without leaving a map entry behind.
void TreeCompareView::addPlaceholder(QTreeWidgetItem* row)
{
    auto* placeholder = new QTreeWidgetItem(row, QStringList {placeholderText()});
    placeholder->setData(0, placeholderRole, true);
    placeholder->setFlags(Qt::ItemIsEnabled);
}

// The view owns this node because m_input is a plain pointer. With no elements and no children it
// yields no rows.
void TreeCompareView::clear()
{
    m_emptyInput = std::make_unique<PairNode>(DiffKind::CHANGED, Element(), Element());
    setInput(m_emptyInput.get());
}

// A null node counts as one without children.
std::vector<PairNode*> TreeCompareView::visibleChildren(PairNode* node) const
{
    std::vector<PairNode*> result;
    if (!node)
        return result;
    result.reserve(node->children().size());
    for (const auto& kid : node->children()) {
        if (!m_hideUnchanged || kid->state() != DiffKind::SAME)
            result.push_back(kid.get());
    }
    return result;
}

// The maps hold plain row pointers, so they are emptied together with the trees whose rows they
// point to. The root may be null, which leaves both trees empty. The root gets no row of its own:
// its children become the top-level rows.
void TreeCompareView::setInput(PairNode* root)
{
    m_input = root;
    m_items.clear();
    m_partners.clear();
    m_padding.clear();
    m_forwarders.clear();
    m_differences.clear();
    for (PairNode* node : PairNode::allNodes(root)) {
        if (!Compare::isDifference(node->state()))
            continue;
        // Either element of a difference leads back to its pair. This is how expandTo() and the
        // search find the pair above a content element.
        if (node->left())
            m_differences.insert(node->left(), node);
        if (node->right())
            m_differences.insert(node->right(), node);
    }
    {
        QMutexLocker lock(&m_selectionMutex);
        m_selection.clear();
    }
    Quiet quiet(m_quiet);
    m_left->setUpdatesEnabled(false);
    m_right->setUpdatesEnabled(false);
    m_left->clear();
    m_right->clear();
    PairNode* shown = root;
    // Without this case, a SAME root whose children are all hidden would count as a pair without
    // pair children and show its contents. An empty node is shown instead, while m_input keeps the
    // real root, so a later refresh() with hiding off brings the rows back.
    if (root && m_hideUnchanged && root->state() == DiffKind::SAME) {
        m_hiddenInput = std::make_unique<PairNode>(DiffKind::SAME, Element(), Element());
        shown = m_hiddenInput.get();
    }
    if (shown)
        fillChildren(shown, nullptr, nullptr);
    m_left->setUpdatesEnabled(true);
    m_right->setUpdatesEnabled(true);
    m_actionSet->refreshActions();
}

QTreeWidgetItem* TreeCompareView::makePairRow(PairNode* node, DiffSide side)
{
    auto* row = new QTreeWidgetItem();
    const Element element = node->element(side);
    if (element) {
        row->setText(0, m_labels.text(element));
        row->setIcon(0, m_labels.icon(element));
        row->setForeground(0, Compare::DiffColors::diffColor(node->state()));
    } else {
        // A side without an element still gets a row, with no text, so that both trees keep the
        // same number of pair rows.
        row->setForeground(0, Compare::DiffColors::differenceBackground());
    }
    return row;
}

// Makes the rows below one pair on both sides at once. Null parents mean the top level. Callers
// remove the placeholder first, as the new rows are added behind whatever the parents hold.
void TreeCompareView::fillChildren(PairNode* node, QTreeWidgetItem* leftParent,
                                   QTreeWidgetItem* rightParent)
{
    const std::vector<PairNode*> kids = visibleChildren(node);
    QList<QTreeWidgetItem*> leftRows;
    QList<QTreeWidgetItem*> rightRows;
    leftRows.reserve(qsizetype(kids.size()));
    rightRows.reserve(qsizetype(kids.size()));
    for (PairNode* kid : kids) {
        QTreeWidgetItem* left = makePairRow(kid, DiffSide::LEFT);
        QTreeWidgetItem* right = makePairRow(kid, DiffSide::RIGHT);
        m_partners.insert(left, right);
        m_partners.insert(right, left);
        m_items.put(left, Element::of(kid));
        m_items.put(right, Element::of(kid));
        // The same test as in visibleChildren(), one level further down: it decides whether
        // opening this row will show pairs or contents.
        const bool pairChildren = std::any_of(
            kid->children().begin(), kid->children().end(), [this](const auto& grandchild) {
                return !m_hideUnchanged || grandchild->state() != DiffKind::SAME;
            });
        if (pairChildren) {
            // Pair children appear in both trees, so both rows can be opened. For contents each
            // side decides for itself, and a side whose element has none gets a row without a
            // placeholder.
            addPlaceholder(left);
            addPlaceholder(right);
        } else {
            if (kid->left() && !m_contents.children(kid->left()).empty())
                addPlaceholder(left);
            if (kid->right() && !m_contents.children(kid->right()).empty())
                addPlaceholder(right);
        }
        leftRows.append(left);
        rightRows.append(right);
    }
    if (leftParent)
        leftParent->addChildren(leftRows);
    else
        m_left->addTopLevelItems(leftRows);
    if (rightParent)
        rightParent->addChildren(rightRows);
    else
        m_right->addTopLevelItems(rightRows);
    if (!kids.empty())
        return;

    // A pair without visible pair children shows its elements' contents.
    auto padding = std::make_shared<RowPadding>();
    // The record is entered under both rows. Being in m_padding also marks a row as one that shows
    // contents, which changeExpansion() tests for. Contents at the top level get no record.
    if (leftParent)
        m_padding.insert(leftParent, padding);
    if (rightParent)
        m_padding.insert(rightParent, padding);
    fillContentChildren(leftParent, m_left, node->left());
    fillContentChildren(rightParent, m_right, node->right());
    // Done after the contents are in, since the place for padding depends on whether a side got
    // rows. A side with rows takes padding at its own end. A side without any takes it right
    // behind the pair row, among that row's siblings.
    if (leftParent && rightParent) {
        int side = 0;
        for (QTreeWidgetItem* row : {leftParent, rightParent}) {
            if (row->childCount() > 0) {
                padding->container[side] = row;
                padding->anchor[side] = nullptr;
            } else {
                padding->container[side] = row->parent();
                padding->anchor[side] = row;
            }
            ++side;
        }
    }
}

void TreeCompareView::fillContentChildren(QTreeWidgetItem* container, PairTreeWidget* treeWidget,
                                          Element element)
{
    if (!element)
        return;
    QList<QTreeWidgetItem*> rows;
    for (const Element& kid : m_contents.children(element)) {
        auto* row = new QTreeWidgetItem();
        row->setText(0, m_labels.text(kid));
        row->setIcon(0, m_labels.icon(kid));
        row->setForeground(0, Compare::DiffColors::contentForeground());
        m_items.put(row, kid);
        // The link leads from a content row to the row above it, so reportChange() can climb to
        // the pair. For top-level contents the container is null and the climb ends there.
        m_forwarders.insert(row, container);
        if (!m_contents.children(kid).empty())
            addPlaceholder(row);
        rows.append(row);
    }
    if (container)
        container->addChildren(rows);
    else
        treeWidget->addTopLevelItems(rows);
}

// For a pair, both sides are emptied and filled together, whichever row was opened, because the
// two share one padding record and must get matching pair rows. A content row is filled alone.
void TreeCompareView::makeChildren(QTreeWidgetItem* row)
{
    const Element element = elementOf(row);
    if (const PairNode* constNode = element.as<PairNode>()) {
        auto* node = const_cast<PairNode*>(constNode);
        QTreeWidgetItem* partner = partnerOf(row);
        QTreeWidgetItem* left = row->treeWidget() == m_left ? row : partner;
        QTreeWidgetItem* right = row->treeWidget() == m_left ? partner : row;
        for (QTreeWidgetItem* side : {left, right}) {
            if (side)
                qDeleteAll(side->takeChildren());
        }
        fillChildren(node, left, right);
        return;
    }
    qDeleteAll(row->takeChildren());
    fillContentChildren(row, static_cast<PairTreeWidget*>(row->treeWidget()), element);
}

// Counts the rows that show below an open row, without padding. The row's own expanded state is
// not looked at, so the count is the same just before and just after it closes. Three children,
// one of them open with two of its own, give 5.
int TreeCompareView::visibleRowsBelow(const QTreeWidgetItem* row) const
{
    int count = 0;
    std::vector<const QTreeWidgetItem*> pending {row};
    while (!pending.empty()) {
        const QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->childCount(); ++i) {
            const QTreeWidgetItem* kid = current->child(i);
            if (isPaddingRow(kid))
                continue;
            ++count;
            if (kid->isExpanded())
                pending.push_back(kid);
        }
    }
    return count;
}

void TreeCompareView::onExpansion(QTreeWidgetItem* row, bool expand)
{
    // The tree has already changed the row itself; the rest follows as for any expansion.
    if (!m_quiet)
        changeExpansion(row, expand);
}

// A row already in the wanted state is left alone, so no signal goes out for it.
void TreeCompareView::setRowExpanded(QTreeWidgetItem* row, bool expand)
{
    if (row && row->isExpanded() != expand)
        changeExpansion(row, expand);
}

// Opens or closes a row and its partner, making missing children first, then corrects the padding
// and announces the change once for the pair. It also serves rows the tree has already switched
// itself; setting the state again then changes nothing.
void TreeCompareView::changeExpansion(QTreeWidgetItem* row, bool expand)
{
    {
        Quiet quiet(m_quiet);
        if (expand && holdsPlaceholder(row))
            makeChildren(row);
        row->setExpanded(expand);
        if (QTreeWidgetItem* partner = partnerOf(row)) {
            // Filling a pair through the row also replaces the partner's placeholder. This test
            // therefore matters when just the partner had one, for example when only its side has
            // contents.
            if (expand && holdsPlaceholder(partner))
                makeChildren(partner);
            partner->setExpanded(expand);
            // Pairs that show pair children have equally many rows on both sides and need no
            // report. With contents, both sides report in turn, after both rows have been
            // switched.
            if (m_padding.contains(row)) {
                reportChange(row, expand);
                reportChange(partner, expand);
            }
        } else {
            reportChange(row, expand);
        }
    }
    // The guard has gone out of scope by now, so the signal is sent after the trees and the
    // padding are in their final state.
    const Element element = elementOf(row);
    if (expand)
        Q_EMIT expanded(element);
    else
        Q_EMIT collapsed(element);
}

void TreeCompareView::reportChange(QTreeWidgetItem* row, bool expand)
{
    // A content row passes the change on to the record of the pair row whose contents it
    // shows; a change inside top-level contents has no record and is dropped.
    QTreeWidgetItem* holder = row;
    while (holder && !m_padding.contains(holder)) {
        const auto forwarder = m_forwarders.constFind(holder);
        if (forwarder == m_forwarders.constEnd())
            return;
        holder = forwarder.value();
    }
    if (!holder)
        return;
    RowPadding& padding = *m_padding.value(holder);
    if (!padding.anchor[0] && !padding.container[0])
        return; // only one side has a row: nothing to line up
    // Rows that appear count as positive and rows that vanish as negative: opening a row with 5
    // rows below it reports 5, closing it reports -5.
    const int rows = visibleRowsBelow(row);
    rebalance(padding, sideOf(row->treeWidget()), expand ? rows : -rows);
}

// Keeps content rows plus padding equal on both sides, with padding on one side at most. Starting
// from no padding, 5 new rows on the left give the right 5 padding rows. When the right then opens
// 3 rows, sum is 3 against its 5 padding rows, so 2 of them stay. Closing the left's 5 rows then
// makes sum -5 + 2 = -3: the left gets 3 padding rows and the right none.
void TreeCompareView::rebalance(RowPadding& padding, DiffSide side, int delta)
{
    const int a = side == DiffSide::LEFT ? 0 : 1;
    const int b = 1 - a;
    const int sum = delta + padding.count[b];
    int newA = 0;
    int newB = 0;
    if (sum < padding.count[a]) {
        newA = padding.count[a] - sum;
    } else {
        newB = sum - padding.count[a];
    }
    applyPadding(padding, side, newA);
    applyPadding(padding, Compare::other(side), newB);
}

// Brings one side to the given number of padding rows by adding or removing just the difference.
// The stored count must match the rows in the tree, because the next change is worked out from it.
void TreeCompareView::applyPadding(RowPadding& padding, DiffSide side, int count)
{
    const int s = side == DiffSide::LEFT ? 0 : 1;
    PairTreeWidget* treeWidget = tree(side);
    QTreeWidgetItem* container = padding.container[s];
    QTreeWidgetItem* anchor = padding.anchor[s];
    const auto indexOf = [&](QTreeWidgetItem* row) {
        return container ? container->indexOfChild(row) : treeWidget->indexOfTopLevelItem(row);
    };
    const auto childCount = [&] {
        return container ? container->childCount() : treeWidget->topLevelItemCount();
    };
    // Padding goes right after the anchor row, or after the container's own rows.
    const int change = count - padding.count[s];
    if (change > 0) {
        QList<QTreeWidgetItem*> rows;
        for (int i = 0; i < change; ++i) {
            auto* row = new QTreeWidgetItem();
            row->setData(0, paddingRole, true);
            // Leaving out the selectable flag keeps padding out of the user's selection.
            row->setFlags(Qt::ItemIsEnabled);
            rows.append(row);
        }
        const int position = anchor ? indexOf(anchor) + 1 : childCount();
        if (container)
            container->insertChildren(position, rows);
        else
            treeWidget->insertTopLevelItems(position, rows);
    } else if (change < 0) {
        // The position stays fixed during the loop, because deleting a row moves the next one into
        // its place. Without an anchor, 7 children and a change from 3 to 1 give position 5, and
        // the loop deletes the last two rows.
        const int position = anchor ? indexOf(anchor) + 1 : childCount() + change;
        for (int i = 0; i < -change; ++i) {
            QTreeWidgetItem* row
                = container ? container->child(position) : treeWidget->topLevelItem(position);
            // Stops at the first row that is not padding, or where there is no row, so rows that
            // stand for elements are not deleted.
            if (!isPaddingRow(row))
                break;
            delete row;
        }
    }
    padding.count[s] = count;
}

// Elements without a row are ignored, which covers the input root and rows not made yet.
void TreeCompareView::setExpanded(bool expand, Element element)
{
    QTreeWidgetItem* row = rowOf(element);
    if (!row)
        return;
    if (const PairNode* node = element.as<PairNode>()) {
        if (QTreeWidgetItem* left = partnerOf(row)) {
            // The row found is taken as the right one of the pair. The left one is used when there
            // is no right element, or when the right row has no children waiting to be made.
            // Either way changeExpansion() switches both.
            if (!node->right() || (expand && !holdsPlaceholder(row)))
                row = left;
        }
    }
    setRowExpanded(row, expand);
}

bool TreeCompareView::isExpanded(Element element) const
{
    QTreeWidgetItem* row = rowOf(element);
    if (!row)
        return false;
    // As in setExpanded(), the left row answers for a pair that has no right element.
    if (const PairNode* node = element.as<PairNode>(); node && !node->right()) {
        if (QTreeWidgetItem* left = partnerOf(row))
            row = left;
    }
    return row->isExpanded();
}

// Opens the rows above the element but not the element's own row. The chain is collected from the
// inside out, through the contents up to the pair and then through the pair's parents.
void TreeCompareView::expandTo(Element element)
{
    std::vector<Element> chain;
    const PairNode* node = element.as<PairNode>();
    if (!node) {
        node = differenceOf(element);
        if (!node) {
            for (Element up = m_contents.parent(element); up; up = m_contents.parent(up)) {
                if (PairNode* holder = differenceOf(up)) {
                    node = holder;
                    // The chain gets the pair node instead of the raw element, as the pair's rows
                    // are stored under the node.
                    chain.push_back(Element::of(holder));
                    break;
                }
                chain.push_back(up);
            }
        }
    }
    if (node) {
        for (const PairNode* up = node->parent(); up; up = up->parent())
            chain.push_back(Element::of(up));
    }
    // Outermost first, because an inner row comes into being when the one above it opens. For a
    // content c inside d, below pair P under root R, the chain is d, P, R; R has no row and is
    // skipped, then P opens, then d.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        setExpanded(true, *it);
}

// Hands out a copy taken under the lock, so the caller can walk it while the selection changes.
QList<SelectionEntry> TreeCompareView::selectionList() const
{
    QMutexLocker lock(&m_selectionMutex);
    return m_selection;
}

// Carries the selection of one tree over to the other and records it as entries with the left
// element first. Rows without a partner, such as contents, give an entry with one empty half.
void TreeCompareView::syncSelection(DiffSide from)
{
    PairTreeWidget* source = tree(from);
    PairTreeWidget* target = tree(Compare::other(from));
    Quiet quiet(m_quiet);
    if (!m_linkTrees) {
        target->clearSelection();
        return;
    }
    QList<SelectionEntry> entries;
    QList<QTreeWidgetItem*> partners;
    for (QTreeWidgetItem* row : selectedInTreeOrder(*source)) {
        QTreeWidgetItem* partner = partnerOf(row);
        entries.append(SelectionEntry(elementOf(row), partner ? elementOf(partner) : Element()));
        if (partner)
            partners.append(partner);
    }
    // The entries were built with the source row's element first. Coming from the right tree, the
    // halves are exchanged so that first is the left element again.
    if (from == DiffSide::RIGHT) {
        for (SelectionEntry& entry : entries) {
            const Element first = entry.first();
            entry.setFirst(entry.second());
            entry.setSecond(first);
        }
    }
    {
        QMutexLocker lock(&m_selectionMutex);
        m_selection = entries;
    }
    target->clearSelection();
    for (QTreeWidgetItem* partner : partners)
        partner->setSelected(true);
}

// The selection is synchronised before the signal goes out, so listeners that ask for it while
// linking is on get the new one. Activation sends defaultSelected instead of selectionChanged.
void TreeCompareView::handleSelection(DiffSide side, bool defaultSelection)
{
    syncSelection(side);
    if (defaultSelection)
        Q_EMIT defaultSelected(side);
    else
        Q_EMIT selectionChanged(side);
}

// Replaces the selection in both trees without sending a signal; callers that want it announced
// call handleSelection() afterwards. Entries with both halves empty are dropped. An entry whose
// element has no row is still recorded, though nothing is highlighted for it.
void TreeCompareView::setSelection(const QList<SelectionEntry>& entries)
{
    Quiet quiet(m_quiet);
    m_left->clearSelection();
    m_right->clearSelection();
    QList<SelectionEntry> selection;
    for (const SelectionEntry& entry : entries) {
        if (!entry.first() && !entry.second())
            continue;
        selection.append(entry);
        // A pair entry holds the same node in both halves, and rowOf() without a side would give
        // the same row for each. The two rows are therefore looked up by side.
        if (entry.first().is<PairNode>() && entry.first() == entry.second()) {
            if (QTreeWidgetItem* right = rowOf(entry.first(), DiffSide::RIGHT))
                right->setSelected(true);
            if (QTreeWidgetItem* left = rowOf(entry.first(), DiffSide::LEFT))
                left->setSelected(true);
            continue;
        }
        if (QTreeWidgetItem* row = rowOf(entry.first())) {
            // For contents the halves are not interchangeable: the first must have its row in the
            // left tree and the second in the right one.
            Core::Preconditions::checkArgument(row->treeWidget() == m_left,
                                               QStringLiteral("The row is not in the left tree."));
            row->setSelected(true);
        }
        if (QTreeWidgetItem* row = rowOf(entry.second())) {
            Core::Preconditions::checkArgument(row->treeWidget() == m_right,
                                               QStringLiteral("The row is not in the right tree."));
            row->setSelected(true);
        }
    }
    {
        QMutexLocker lock(&m_selectionMutex);
        m_selection = selection;
    }
    for (PairTreeWidget* treeWidget : {m_left, m_right}) {
        const QList<QTreeWidgetItem*> rows = selectedInTreeOrder(*treeWidget);
        if (rows.isEmpty())
            continue;
        // The arrow keys go on from the current row: one left outside the new selection
        // would send the next Down from where the selection was before.
        const QTreeWidgetItem* current = treeWidget->currentItem();
        // NoUpdate moves the current row without touching the selection just made.
        if (!current || !current->isSelected())
            treeWidget->setCurrentItem(rows.front(), 0, QItemSelectionModel::NoUpdate);
        treeWidget->scrollToItem(rows.front());
    }
}

void TreeCompareView::setSelectedNodes(const QList<PairNode*>& nodes)
{
    QList<SelectionEntry> entries;
    for (PairNode* node : nodes)
        entries.append(SelectionEntry(Element::of(node), Element::of(node)));
    setSelection(entries);
}

// The same scroll value can serve both trees because padding keeps them level. The guard stops the
// other scroll bar's signal from starting an alignment back.
void TreeCompareView::alignScrolling(DiffSide side)
{
    Quiet quiet(m_quiet);
    const int value = tree(side)->verticalScrollBar()->value();
    PairTreeWidget* target = tree(Compare::other(side));
    // The other tree may not have laid out its new rows yet, and its scroll range with them.
    if (target->verticalScrollBar()->maximum() < value)
        target->doItemsLayout();
    target->verticalScrollBar()->setValue(value);
}

// Rebuilds both trees from the same input while keeping the scroll position, the open rows and the
// selection. All of this is remembered as elements, not rows, since the rows are deleted on the
// way.
void TreeCompareView::refresh()
{
    // 1. The anchor: the first visible row's element, stepped back past rows that will hide.
    PairTreeWidget* anchorTree = m_left;
    // The item just inside the top left corner is the first visible row. An empty left tree gives
    // none, and the right one is tried.
    QTreeWidgetItem* anchorRow = m_left->itemAt(1, 1);
    if (!anchorRow) {
        anchorTree = m_right;
        anchorRow = m_right->itemAt(1, 1);
    }
    const auto hiddenPair = [this](QTreeWidgetItem* row) {
        const PairNode* node = elementOf(row).as<PairNode>();
        return node && node->state() == DiffKind::SAME;
    };
    // The rows still come from the previous build, while m_hideUnchanged already has its new
    // value. With a changed row at position 0 and SAME rows at 1 and 2, a start at 2 goes back
    // over 1 and settles on 0. From position 0 the step goes to the parent.
    while (anchorRow && m_hideUnchanged && hiddenPair(anchorRow)) {
        QTreeWidgetItem* parent = anchorRow->parent();
        const int index
            = parent ? parent->indexOfChild(anchorRow) : anchorTree->indexOfTopLevelItem(anchorRow);
        if (index > 0)
            anchorRow = parent ? parent->child(index - 1) : anchorTree->topLevelItem(index - 1);
        else
            anchorRow = parent;
    }
    const Element anchor = anchorRow ? elementOf(anchorRow) : Element();
    const DiffSide anchorSide = sideOf(anchorTree);

    // 2. What is expanded and selected now.
    std::vector<std::pair<Element, bool>> states;
    states.reserve(std::size_t(m_items.size()));
    // A pair is recorded twice, once for each of its rows; applying the same state again has no
    // effect.
    for (const auto& [row, element] : m_items.entrySet())
        states.emplace_back(element, row->isExpanded());
    // Copied before setInput(), which empties the recorded selection.
    const QList<SelectionEntry> selection = selectionList();

    // 3 and 4. Rebuild, then restore expansion in passes: rows made by one pass are found
    // by the next.
    setInput(m_input);
    // Opening a row can create others that are still in the list. If a child is listed before its
    // closed parent, the first pass opens just the parent and the second finds the child. The loop
    // ends when a pass finds no row for what is left, as with pairs that are now hidden.
    for (bool dropped = true; dropped && !states.empty();) {
        dropped = false;
        std::vector<std::pair<Element, bool>> pending;
        for (const auto& state : states) {
            if (rowOf(state.first)) {
                setExpanded(state.second, state.first);
                dropped = true;
            } else {
                pending.push_back(state);
            }
        }
        states.swap(pending);
    }

    // 5. The anchor row on top, the other tree following; no row before it shown: the top.
    if (QTreeWidgetItem* row = rowOf(anchor, anchorSide))
        tree(anchorSide)->scrollToItem(row, QAbstractItemView::PositionAtTop);
    else
        tree(anchorSide)->scrollToTop();
    // Called whether or not the trees are linked, so after a rebuild both start from the same
    // line.
    alignScrolling(anchorSide);

    // 6. The selection.
    QList<SelectionEntry> restored;
    for (const SelectionEntry& entry : selection) {
        if (entry.first().is<PairNode>())
            Core::Preconditions::checkArgument(entry.first() == entry.second());
        restored.append(entry);
    }
    setSelection(restored);
}

bool TreeCompareView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_left)
            m_focusedSide = DiffSide::LEFT;
        else if (watched == m_right)
            m_focusedSide = DiffSide::RIGHT;
    }
    // The event is only watched and still reaches the tree. When the focus moves to some other
    // widget, the last focused side is kept.
    return QWidget::eventFilter(watched, event);
}

} // namespace Kelvane::TreeView

namespace Kelvane::TreeView {

namespace {

/// A row with pair children still to open.
class DifferenceExpandPredicate : public Ui::ExpandPredicate
{
public:
    explicit DifferenceExpandPredicate(const TreeCompareView& view)
        : m_view(view)
    { }

    // Contents and pairs that have nothing but contents fail the test, so expanding differences
    // stops at the innermost pairs.
    bool test(const QTreeView& tree, const QModelIndex& index) const override
    {
        if (!Ui::ExpandPredicate::test(tree, index))
            return false;
        const QTreeWidgetItem* row = static_cast<const PairTreeWidget&>(tree).itemFromIndex(index);
        const PairNode* node = m_view.elementOf(row).as<PairNode>();
        return node && node->childCount() > 0;
    }

private:
    const TreeCompareView& m_view;
};

/// The rows below (and including) each top-level row, children before their parents.
std::vector<QTreeWidgetItem*> childrenFirst(QTreeWidget& tree)
{
    // Each top-level subtree is listed in pre-order and then added backwards. A row 1 with
    // children 2 and 3 is listed as 1, 2, 3 and added as 3, 2, 1, so each row comes after those
    // below it.
    std::vector<QTreeWidgetItem*> rows;
    for (int top = 0; top < tree.topLevelItemCount(); ++top) {
        std::vector<QTreeWidgetItem*> preOrder;
        std::vector<QTreeWidgetItem*> stack {tree.topLevelItem(top)};
        while (!stack.empty()) {
            QTreeWidgetItem* row = stack.back();
            stack.pop_back();
            preOrder.push_back(row);
            for (int i = row->childCount() - 1; i >= 0; --i)
                stack.push_back(row->child(i));
        }
        rows.insert(rows.end(), preOrder.rbegin(), preOrder.rend());
    }
    return rows;
}

} // namespace

// Opening rows creates new ones that may match too, so matching rows are collected again until
// none is left. The predicate must therefore stop matching a row once it is open, or the loop
// would not end. Opening a left row opens its partner as well, which leaves the second tree with
// little to do.
void TreeCompareView::expansionPasses(const Ui::ItemPredicate& predicate)
{
    // One layout after all the expansions, not one per expansion.
    m_left->scheduleDelayedItemsLayout();
    m_right->scheduleDelayedItemsLayout();
    for (PairTreeWidget* treeWidget : {m_left, m_right}) {
        for (;;) {
            const QModelIndexList indexes = Ui::TreePaths::collectTreeItems(predicate, *treeWidget);
            if (indexes.isEmpty())
                break;
            // Rows, not indexes: expanding changes the model.
            QList<QTreeWidgetItem*> rows;
            rows.reserve(indexes.size());
            for (const QModelIndex& index : indexes)
                rows.append(treeWidget->itemFromIndex(index));
            for (QTreeWidgetItem* row : rows)
                setRowExpanded(row, true);
        }
    }
}

void TreeCompareView::expandDifferences()
{
    expansionPasses(DifferenceExpandPredicate(*this));
}

void TreeCompareView::expandAll()
{
    expansionPasses(Ui::ExpandPredicate());
}

// Closes the contents in both trees first and the pairs after them, each from the inside out. A
// parent closed on its own would keep its children open inside and show them open again at the
// next expansion.
void TreeCompareView::collapseAll()
{
    for (PairTreeWidget* treeWidget : {m_left, m_right}) {
        for (QTreeWidgetItem* row : childrenFirst(*treeWidget)) {
            if (!elementOf(row).is<PairNode>())
                setRowExpanded(row, false);
        }
    }
    for (PairTreeWidget* treeWidget : {m_left, m_right}) {
        for (QTreeWidgetItem* row : childrenFirst(*treeWidget)) {
            if (elementOf(row).is<PairNode>())
                setRowExpanded(row, false);
        }
    }
}

// This and the factories below hand the new action to `parent`. The action keeps a reference to
// this view, so it must not run after the view is gone.
QAction* TreeCompareView::createExpandDifferencesAction(QObject* parent)
{
    return new ExpandDifferencesAction(*this, parent);
}

QAction* TreeCompareView::createExpandAllAction(QObject* parent)
{
    return new ExpandAllAction(*this, parent);
}

QAction* TreeCompareView::createCollapseAllAction(QObject* parent)
{
    return new CollapseAllAction(*this, parent);
}

QAction* TreeCompareView::createHideUnchangedAction(QObject* parent)
{
    return new HideUnchangedAction(*this, parent);
}

QAction* TreeCompareView::createLinkTreesAction(QObject* parent)
{
    return new LinkTreesAction(*this, parent);
}

} // namespace Kelvane::TreeView
