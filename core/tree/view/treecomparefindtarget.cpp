/*
 * Runs a text search over the tree behind the focused side of a TreeCompareView and shows the
 * match as a selected row. The search walks elements, not rows, so it also reaches contents whose
 * rows have not been made yet; a row position is turned into an element at the start, and the
 * match is turned back into a position at the end. In between, the view opens the rows above the
 * match, since the row to select may not exist before that.
 */
#include "treecomparefindtarget.h"

#include "pairtreewidget.h"
#include "treecompareview.h"
#include "treelabelprovider.h"
#include "treeviewconstants.h"

#include <core/services/collections/treewalk.h>
#include <core/services/failures/checks.h>
#include <core/tree/pairs/pairnode.h>

#include <QRegularExpression>
#include <QTreeWidgetItem>

namespace Kelvane::TreeView {

using Compare::DiffSide;
using Core::TreeWalk;
using Tree::Element;
using Tree::PairNode;

namespace {

/// The tree the search walks: the pair tree, and below a pair without pair children the
/// contents of its element on the focused side.
class FocusedSideAccessor : public Core::TreeAccessor<Element>
{
public:
    FocusedSideAccessor(const TreeCompareView& view, DiffSide side)
        : m_view(view)
        , m_side(side)
    {
        // children() asks each pair for its element on this side, so a value other than LEFT or
        // RIGHT is refused at once.
        if (side != DiffSide::LEFT && side != DiffSide::RIGHT)
            throw Core::Checks::unhandledValue(side);
    }

    Element parent(Element element) const override
    {
        if (const PairNode* node = element.as<PairNode>())
            return node->parent() ? Element::of(node->parent()) : Element();
        // Besides the pair node itself, a raw element of a difference may be asked for. It stands
        // at the same place in the tree as its pair, so the answer is the pair's parent.
        if (const PairNode* holder = m_view.differenceOf(element))
            return holder->parent() ? Element::of(holder->parent()) : Element();
        const Element up = m_view.contentAccessor().parent(element);
        // The walk leaves the contents here: an element directly below a difference's element has
        // the pair node as its parent, not the raw element, which mirrors how children() enters
        // the contents.
        if (const PairNode* holder = m_view.differenceOf(up))
            return Element::of(holder);
        return up;
    }

    std::vector<Element> children(Element element) const override
    {
        if (const PairNode* node = element.as<PairNode>()) {
            // Contents hang only below a pair without pair children, so a pair's children are
            // either all pairs or all contents.
            if (node->childCount() == 0)
                return m_view.contentAccessor().children(node->element(m_side));
            std::vector<Element> kids;
            kids.reserve(node->children().size());
            for (const auto& kid : node->children())
                kids.push_back(Element::of(static_cast<const PairNode*>(kid.get())));
            return kids;
        }
        return m_view.contentAccessor().children(element);
    }

private:
    const TreeCompareView& m_view;
    DiffSide m_side;
};

} // namespace

TreeCompareFindTarget::TreeCompareFindTarget(TreeCompareView& view)
    : m_view(view)
{ }

TreeCompareFindTarget::~TreeCompareFindTarget() = default;

int TreeCompareFindTarget::find(const QRegularExpression& pattern, bool forward, int startIndex)
{
    const DiffSide side = m_view.focusedSide();
    PairTreeWidget* tree = m_view.focusedTree();
    const FocusedSideAccessor accessor(m_view, side);
    QTreeWidgetItem* top = tree->invisibleRootItem();

    Element start;
    // Going backward starts one position further on: startIndex 4 takes the row at position 5.
    // When there is no such row, or the row stands for no element, start stays empty and the
    // search covers the whole tree.
    if (startIndex >= 1) {
        QTreeWidgetItem* row = TreeWalk::nodeAtPreOrderIndex(top, RowAccessor::instance(),
                                                             forward ? startIndex : startIndex + 1);
        if (row)
            start = m_view.elementOf(row);
    }
    // This return comes before anything is changed, so the earlier results and selection stay as
    // they are.
    if (!start && tree->topLevelItemCount() == 0)
        return -1;

    const TreeLabelProvider& labels = m_view.labels();
    const auto test = [&](Element element) -> Element {
        if (const PairNode* node = element.as<PairNode>()) {
            const Element shown = node->element(side);
            return shown && labels.text(shown).contains(pattern) ? element : Element();
        }
        // A content element belongs to the focused side only below that side's element.
        Element up = m_view.contentAccessor().parent(element);
        while (up && !m_view.differenceOf(up))
            up = m_view.contentAccessor().parent(up);
        // Differences are recorded under their left and their right elements alike. Comparing with
        // the element on the searched side drops contents that hang below the other side's
        // element.
        if (!up || m_view.differenceOf(up)->element(side) != up)
            return {};
        return labels.text(element).contains(pattern) ? element : Element();
    };
    const Element root = Element::of(static_cast<const PairNode*>(m_view.input()));
    Element match;
    // Without a start, the forward search begins at the input root and the backward search runs
    // through the root's subtree from its end.
    if (start)
        match = TreeWalk::findInDirection(start, accessor, test, forward);
    else if (forward)
        match = TreeWalk::findNext(root, accessor, test);
    else
        match = TreeWalk::findInSubtreeReversed(root, accessor, test);

    m_results.clear();
    if (!match) {
        m_view.setSelection({});
        return -1;
    }
    // Rows are made when their parent is first expanded, so this must come before the rowOf()
    // calls below.
    m_view.expandTo(match);
    QList<SelectionEntry> entries;
    QTreeWidgetItem* row = nullptr;
    if (match.is<PairNode>()) {
        entries.append(SelectionEntry(match, match));
        row = m_view.rowOf(match, side);
    } else {
        // A content element has one row, in one tree. Which tree that is decides which half of the
        // selection entry is filled; the other half stays empty.
        row = m_view.rowOf(match);
        if (!row
            || (row->treeWidget() != m_view.leftTree() && row->treeWidget() != m_view.rightTree()))
            throw Core::Checks::badObject(labels.text(match));
        entries.append(row->treeWidget() == m_view.leftTree() ? SelectionEntry(match, Element())
                                                              : SelectionEntry(Element(), match));
    }
    m_results.append(match);
    m_view.setSelection(entries);
    // setSelection() works without telling anyone, so the selection is announced here, as if the
    // user had made it. The scrolling follows last, because setSelection() may have moved the
    // trees.
    m_view.handleSelection(side);
    m_view.alignScrolling(side);
    return row ? TreeWalk::preOrderIndex(row->treeWidget()->invisibleRootItem(),
                                         RowAccessor::instance(), row)
               : -1;
}

QTreeWidget* TreeCompareFindTarget::searchedRows() const
{
    return m_view.focusedTree();
}

} // namespace Kelvane::TreeView
