/*
 * Finds the differences among the model's blocks and keeps track of the current one. The searches
 * go by block index through differenceAt(), which gives null for blocks that are no difference;
 * without a current block, the next and previous searches start from the active pane's selection.
 * All changes of the current block go through select(), which passes it on to the viewers and the
 * overview bar. The current block is a pointer into the model's block vector, so it is good only
 * while that vector keeps its elements in place.
 */
#include "differencenavigator.h"

#include "diffsourceviewer.h"
#include "overviewbar.h"
#include "textcompareview.h"

#include <differs/text/sidetextstore.h>
#include <differs/text/textcomparemodel.h>

#include <core/compare/ui/comparisonactionset.h>

namespace Kelvane::TextView {

using Compare::DiffSide;
using Text::TextBlock;

namespace {

const TextBlock* blockOf(CompareUi::Difference difference)
{
    return static_cast<const TextBlock*>(difference);
}

} // namespace

DifferenceNavigator::DifferenceNavigator(TextCompareView& view)
    : m_view(view)
{ }

DifferenceNavigator::~DifferenceNavigator() = default;

// An index out of range gives null too, so callers may pass one without testing it first.
const TextBlock* DifferenceNavigator::differenceAt(int index) const
{
    const std::vector<TextBlock>& blocks = m_view.model().blocks();
    if (index < 0 || index >= int(blocks.size()))
        return nullptr;
    const TextBlock& block = blocks[static_cast<std::size_t>(index)];
    return Compare::isDifference(block.kind()) ? &block : nullptr;
}

// Pointer subtraction gives the index, so the block must be an element of the model's current
// vector, not a copy.
int DifferenceNavigator::indexOf(const TextBlock* block) const
{
    return int(block - m_view.model().blocks().data());
}

CompareUi::Difference DifferenceNavigator::firstDiff() const
{
    const int count = int(m_view.model().blocks().size());
    for (int i = 0; i < count; ++i) {
        if (const TextBlock* found = differenceAt(i))
            return found;
    }
    return nullptr;
}

CompareUi::Difference DifferenceNavigator::lastDiff() const
{
    for (int i = int(m_view.model().blocks().size()) - 1; i >= 0; --i) {
        if (const TextBlock* found = differenceAt(i))
            return found;
    }
    return nullptr;
}

// Pane positions are turned into document offsets before the store is asked for their segments.
// Without a viewer for the active side, both offsets stay 0.
std::pair<int, int> DifferenceNavigator::selectedBlockRange() const
{
    const DiffSide side = m_view.activeSide();
    const Text::SideTextStore& store = m_view.model().store(side);
    int first = 0;
    int last = 0;
    if (const DiffSourceViewer* viewer = m_view.viewerOf(side)) {
        const QTextCursor cursor = viewer->textCursor();
        first = viewer->documentOffset(cursor.selectionStart());
        // The selection's end is exclusive, so the last character is one before it: offsets 10 to
        // 15 give 10 and 14. A bare caret at 10 would give 9, which max() lifts back to 10.
        last = std::max(first, viewer->documentOffset(cursor.selectionEnd()) - 1);
    }
    // Keeps both indices within the store's segments: with 5 segments, none is above 4. With no
    // segments the limit is -1, for which differenceAt() gives null.
    const int lastSegment = store.segmentCount() - 1;
    return {std::min(store.segmentIndexAt(first), lastSegment),
            std::min(store.segmentIndexAt(last), lastSegment)};
}

// With a current block, the search starts just after it and falls back to the last difference, so
// there is no wrap-around. Without one, the selected blocks are tried from the back, then those
// after them. With differences at 2, 5 and 9, a selection over blocks 1 to 6 gives 5, one over 6
// to 7 gives 9, and one over 10 to 11 falls back to 9.
CompareUi::Difference DifferenceNavigator::nextDiff() const
{
    const int count = int(m_view.model().blocks().size());
    if (m_current) {
        for (int i = indexOf(m_current) + 1; i < count; ++i) {
            if (const TextBlock* found = differenceAt(i))
                return found;
        }
        return lastDiff();
    }
    const auto [first, last] = selectedBlockRange();
    for (int i = last; i >= first; --i) {
        if (const TextBlock* found = differenceAt(i))
            return found;
    }
    for (int i = last + 1; i < count; ++i) {
        if (const TextBlock* found = differenceAt(i))
            return found;
    }
    return lastDiff();
}

// The mirror of nextDiff(): the selected blocks are tried from the front, then those before them.
// With differences at 2, 5 and 9, a selection over blocks 1 to 6 gives 2, and one over 6 to 7
// gives 5.
CompareUi::Difference DifferenceNavigator::previousDiff() const
{
    if (m_current) {
        for (int i = indexOf(m_current) - 1; i >= 0; --i) {
            if (const TextBlock* found = differenceAt(i))
                return found;
        }
        return firstDiff();
    }
    const auto [first, last] = selectedBlockRange();
    for (int i = first; i <= last; ++i) {
        if (const TextBlock* found = differenceAt(i))
            return found;
    }
    for (int i = first - 1; i >= 0; --i) {
        if (const TextBlock* found = differenceAt(i))
            return found;
    }
    return firstDiff();
}

void DifferenceNavigator::selectDiff(CompareUi::Difference difference)
{
    select(blockOf(difference), true);
}

void DifferenceNavigator::select(const TextBlock* block, bool reveal)
{
    if (!block)
        m_view.setLastEditedBlock(nullptr);
    // Selecting the block that is already current neither repaints nor scrolls; callers that want
    // it shown again use reveal() directly.
    if (block != m_current) {
        m_current = block;
        for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
            if (DiffSourceViewer* viewer = m_view.viewerOf(side))
                viewer->setCurrentBlock(block);
        }
        if (OverviewBar* bar = m_view.overviewBar())
            bar->setCurrentBlock(block);
        if (reveal && block) {
            for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
                if (DiffSourceViewer* viewer = m_view.viewerOf(side))
                    this->reveal(*block, *viewer);
            }
        }
    }
    if (CompareUi::ComparisonActionSet* actions = m_view.actionSet())
        actions->refreshActions();
}

void DifferenceNavigator::reveal(const TextBlock& block, DiffSourceViewer& viewer)
{
    const Text::SideTextStore& store = m_view.model().store(viewer.side());
    const int segment = store.indexOfBlock(block);
    // A block that this side's store does not know has no region to show, so the viewer stays
    // where it is.
    if (segment < 0)
        return;
    const Text::SideTextStore::Region region = store.segmentRegion(segment);
    viewer.revealRange(region.offset, region.length);
}

} // namespace Kelvane::TextView
