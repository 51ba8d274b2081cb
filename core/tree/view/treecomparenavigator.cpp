/*
 * Finds differences by walking the pair nodes and shows them through the view's rows. firstDiff()
 * and lastDiff() search from the input root, while stepDiff() starts from the selection, turns a
 * selected row into a pair node and lets findDifference() go on from there. Rows matter just for
 * ordering the selection and for leaving content rows; the search itself runs on the pair tree and
 * so also finds differences whose rows have not been made yet. selectDiff() then opens the rows
 * above the node, selects it and announces the selection.
 */
#include "treecomparenavigator.h"

#include "pairtreewidget.h"
#include "treecompareview.h"

#include <core/services/failures/checks.h>
#include <core/tree/pairs/pairnode.h>

#include <QTreeWidgetItem>

#include <algorithm>

namespace Kelvane::TreeView {

using Compare::DiffKind;
using Compare::DiffSide;
using Tree::Element;
using Tree::PairNode;

namespace {

bool isDifferenceNode(const PairNode* node)
{
    return Compare::isDifference(node->state());
}

// Searches the subtree in pre-order (forward: the node, then each child's subtree) or in
// reverse pre-order (the children from last to first, each subtree before the node). SAME
// nodes are passed over with their subtrees, as nothing differs below them.
PairNode* searchSubtree(PairNode* root, bool forward, bool testRoot = true)
{
    // With testRoot false the root is not answered itself, but the nodes below it are still
    // searched.
    if (root->state() == DiffKind::SAME)
        return nullptr;
    if (forward) {
        // Children go onto the stack from last to first so that the first child is popped first.
        // With children A and B, B is pushed, then A, and A's whole subtree is done before B.
        std::vector<PairNode*> stack {root};
        while (!stack.empty()) {
            PairNode* node = stack.back();
            stack.pop_back();
            if ((node != root || testRoot) && isDifferenceNode(node))
                return node;
            for (auto kid = node->children().rbegin(); kid != node->children().rend(); ++kid) {
                if ((*kid)->state() != DiffKind::SAME)
                    stack.push_back(kid->get());
            }
        }
        return nullptr;
    }
    // Reverse pre-order: a node is tested after all of its subtree.
    std::vector<std::pair<PairNode*, bool>> stack {{root, false}};
    // A node is popped twice: the first time it goes back marked as visited, with its children
    // above it, and the second time it is tested. For a root with children A and B the tests run
    // B, A, root.
    while (!stack.empty()) {
        auto [node, visited] = stack.back();
        stack.pop_back();
        if (visited) {
            if ((node != root || testRoot) && isDifferenceNode(node))
                return node;
            continue;
        }
        stack.emplace_back(node, true);
        for (const auto& kid : node->children()) {
            if (kid->state() != DiffKind::SAME)
                stack.emplace_back(kid.get(), false);
        }
    }
    return nullptr;
}

// The node must have a parent. The position is found by comparing addresses along the siblings,
// and -1 means the parent does not list the node.
int indexInParent(const PairNode* node)
{
    const auto& siblings = node->parent()->children();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == node)
            return static_cast<int>(i);
    }
    return -1;
}

// Steps one row in pre-order through the rows that exist, whether or not their parents are
// expanded. Padding and placeholder rows are stepped on as well. Null means there is no further
// row.
QTreeWidgetItem* nextRow(QTreeWidgetItem* row, bool forward)
{
    if (forward) {
        if (row->childCount() > 0)
            return row->child(0);
        // A row without children is followed by the next sibling of the nearest ancestor that has
        // one, counting the row itself first.
        for (QTreeWidgetItem* current = row; current;) {
            QTreeWidgetItem* parent = current->parent();
            const int index = parent ? parent->indexOfChild(current)
                                     : current->treeWidget()->indexOfTopLevelItem(current);
            const int count
                = parent ? parent->childCount() : current->treeWidget()->topLevelItemCount();
            if (index + 1 < count)
                return parent ? parent->child(index + 1)
                              : current->treeWidget()->topLevelItem(index + 1);
            current = parent;
        }
        return nullptr;
    }
    QTreeWidgetItem* parent = row->parent();
    const int index
        = parent ? parent->indexOfChild(row) : row->treeWidget()->indexOfTopLevelItem(row);
    // A first child is preceded by its parent, which is null for the first top-level row. Other
    // rows are preceded by the deepest last descendant of the sibling before them.
    if (index == 0)
        return parent;
    QTreeWidgetItem* previous
        = parent ? parent->child(index - 1) : row->treeWidget()->topLevelItem(index - 1);
    while (previous->childCount() > 0)
        previous = previous->child(previous->childCount() - 1);
    return previous;
}

// Collects the child positions from the top down to the row. Compared as vectors, these keys give
// pre-order: the second child of the third top-level row has {2, 1}, which sorts after its
// parent's {2} and before the next top-level row's {3}.
std::vector<int> treeOrderKey(QTreeWidgetItem* row)
{
    std::vector<int> path;
    for (QTreeWidgetItem* current = row; current; current = current->parent()) {
        QTreeWidgetItem* parent = current->parent();
        path.push_back(parent ? parent->indexOfChild(current)
                              : current->treeWidget()->indexOfTopLevelItem(current));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

TreeCompareNavigator::TreeCompareNavigator(TreeCompareView& view)
    : m_view(view)
{ }

TreeCompareNavigator::~TreeCompareNavigator() = default;

// The node itself is never the answer. Going forward, its own subtree comes first, then the later
// siblings at each level on the way up. Going backward, its subtree is left out, as everything in
// it comes later in pre-order.
PairNode* TreeCompareNavigator::findDifference(PairNode* from, bool forward)
{
    if (forward && from->state() != DiffKind::SAME) {
        if (PairNode* below = searchSubtree(from, true, false))
            return below;
    }
    for (PairNode* current = from; current->parent(); current = current->parent()) {
        PairNode* parent = current->parent();
        const auto& siblings = parent->children();
        const int index = indexInParent(current);
        if (forward) {
            for (std::size_t i = std::size_t(index + 1); i < siblings.size(); ++i) {
                if (PairNode* found = searchSubtree(siblings[i].get(), true))
                    return found;
            }
        } else {
            for (int i = index - 1; i >= 0; --i) {
                if (PairNode* found = searchSubtree(siblings[std::size_t(i)].get(), false))
                    return found;
            }
            // In pre-order a parent comes before its children, so going backward it is tested once
            // the earlier siblings have given nothing. Going forward it has been passed already
            // and is not tested.
            if (isDifferenceNode(parent))
                return parent;
        }
    }
    return nullptr;
}

// The state of the pair is not tested here, so a selected SAME pair is answered too.
TreeCompareNavigator::Difference TreeCompareNavigator::currentDiff() const
{
    for (const SelectionEntry& entry : m_view.selectionList()) {
        if (const PairNode* node = entry.first().as<PairNode>())
            return node;
    }
    return nullptr;
}

TreeCompareNavigator::Difference TreeCompareNavigator::firstDiff() const
{
    PairNode* root = m_view.input();
    return root ? searchSubtree(root, true) : nullptr;
}

TreeCompareNavigator::Difference TreeCompareNavigator::lastDiff() const
{
    PairNode* root = m_view.input();
    return root ? searchSubtree(root, false) : nullptr;
}

TreeCompareNavigator::Difference TreeCompareNavigator::nextDiff() const
{
    return stepDiff(true);
}

TreeCompareNavigator::Difference TreeCompareNavigator::previousDiff() const
{
    return stepDiff(false);
}

PairNode* TreeCompareNavigator::stepDiff(bool forward) const
{
    const auto firstOrLast = [this, forward] {
        return const_cast<PairNode*>(
            static_cast<const PairNode*>(forward ? lastDiff() : firstDiff()));
    };
    // With several rows selected, the outermost selected difference is the answer.
    const QList<SelectionEntry> selection = m_view.selectionList();
    // The selected difference itself is answered, without a step beyond it: the last one in tree
    // order going forward, the first one going backward.
    if (selection.size() >= 2) {
        PairNode* best = nullptr;
        std::vector<int> bestKey;
        for (const SelectionEntry& entry : selection) {
            const PairNode* node = entry.first().as<PairNode>();
            if (!node || !isDifferenceNode(node))
                continue;
            QTreeWidgetItem* row = m_view.rowOf(entry.first());
            if (!row)
                continue;
            const std::vector<int> key = treeOrderKey(row);
            if (!best || (forward ? key > bestKey : key < bestKey)) {
                best = const_cast<PairNode*>(node);
                bestKey = key;
            }
        }
        if (best)
            return best;
    }
    QList<QTreeWidgetItem*> rows = m_view.focusedTree()->selectedItems();
    if (rows.isEmpty())
        return const_cast<PairNode*>(static_cast<const PairNode*>(firstDiff()));
    // The comparison is turned round for the backward case, so the maximum is the last selected
    // row going forward and the first selected row going backward.
    QTreeWidgetItem* row = *std::max_element(
        rows.begin(), rows.end(), [forward](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return forward ? treeOrderKey(a) < treeOrderKey(b) : treeOrderKey(a) > treeOrderKey(b);
        });
    const PairNode* node = m_view.elementOf(row).as<PairNode>();
    while (!node) {
        // A content or padding row: the nearest pair row in that direction.
        row = nextRow(row, forward);
        if (!row)
            return firstOrLast();
        node = m_view.elementOf(row).as<PairNode>();
        // A difference reached from a content row is the answer itself. Going backward from a
        // pair's contents, this is the pair that shows them. A SAME pair just ends the loop and
        // serves as the starting node below.
        if (node && isDifferenceNode(node))
            return const_cast<PairNode*>(node);
    }
    PairNode* found = findDifference(const_cast<PairNode*>(node), forward);
    return found ? found : firstOrLast();
}

void TreeCompareNavigator::selectDiff(Difference difference)
{
    Core::Preconditions::checkArgument(difference != nullptr,
                                       QStringLiteral("There is no difference to select."));
    auto* node = const_cast<PairNode*>(static_cast<const PairNode*>(difference));
    const Element element = Element::of(static_cast<const PairNode*>(node));
    // The rows above must be open first, since selecting needs a row and rows are made on
    // expansion.
    m_view.expandTo(element);
    m_view.setSelectedNodes({node});
    // The side handed on is the one whose selection is kept when the trees are not linked. A pair
    // with just a right element is therefore announced from the right, where its text is.
    const bool rightOnly = node->state() == DiffKind::ONE_SIDED && !node->left() && node->right();
    m_view.handleSelection(rightOnly ? DiffSide::RIGHT : DiffSide::LEFT);
}

} // namespace Kelvane::TreeView
