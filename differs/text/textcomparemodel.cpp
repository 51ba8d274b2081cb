/*
 * Keeps two text inputs and the blocks that compare them, and gives each side a padded document
 * over a store. The blocks are computed from the lines or handed in and checked; either way they
 * must follow one another without gaps over both line lists and the aligned view, because the
 * lookups search and calculate on that basis. An edit goes through replaceBlockLines(), which
 * changes the lines, has refreshBlock() repair the block and move the later ones, and then updates
 * the stores and documents in that order.
 */
#include "textcomparemodel.h"

#include "exactlinematcher.h"
#include "lineblockbuilder.h"
#include "linerun_p.h"
#include "paddeddocument.h"
#include "sidetextstore.h"
#include "textinput.h"
#include "trimmedlinematcher.h"

#include <core/services/failures/checks.h>

#include <algorithm>

namespace Kelvane::Text {

using Compare::DiffKind;
using Compare::DiffSide;

// The matcher is kept after the blocks are computed, since refreshBlock() compares edited lines by
// the same rule.
TextCompareModel::TextCompareModel(bool ignoreWhitespace, std::shared_ptr<TextInput> left,
                                   std::shared_ptr<TextInput> right, qint64 workLimit)
    : m_left(std::move(left))
    , m_right(std::move(right))
{
    if (!m_left || !m_right)
        throw Core::Checks::badNullArgument();
    if (ignoreWhitespace)
        m_matcher = std::make_unique<TrimmedLineMatcher>();
    else
        m_matcher = std::make_unique<ExactLineMatcher>();
    m_blocks = LineBlockBuilder::compute(m_left->lines(), m_right->lines(), *m_matcher, workLimit);
    buildDocuments();
}

// The given blocks are checked for their ranges, kinds and sides, not against the line texts, so a
// SAME block is taken at its word.
TextCompareModel::TextCompareModel(bool ignoreWhitespace, std::shared_ptr<TextInput> left,
                                   std::shared_ptr<TextInput> right, std::vector<TextBlock> blocks)
    : m_left(std::move(left))
    , m_right(std::move(right))
    , m_blocks(std::move(blocks))
{
    if (!m_left || !m_right)
        throw Core::Checks::badNullArgument();
    if (ignoreWhitespace)
        m_matcher = std::make_unique<TrimmedLineMatcher>();
    else
        m_matcher = std::make_unique<ExactLineMatcher>();
    checkTiling();
    buildDocuments();
}

// Walks the blocks with the three positions where the next one must start. After a SAME block over
// lines [0, 2) of both sides, a block only on the right with left [2, 2) and right [2, 5) must
// have the aligned range [2, 5), as max(0, 3) is 3; the positions are then 2, 5 and 5.
void TextCompareModel::checkTiling() const
{
    int left = 0;
    int right = 0;
    int aligned = 0;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const TextBlock& block = m_blocks[i];
        const int leftCount = block.leftEnd() - block.leftStart();
        const int rightCount = block.rightEnd() - block.rightStart();
        bool sound = block.leftStart() == left && block.rightStart() == right
            && block.alignedStart() == aligned && leftCount >= 0 && rightCount >= 0
            && block.alignedEnd() - aligned == std::max(leftCount, rightCount);
        // A one-sided block needs a side and no lines on the other; any other kind needs equal
        // counts and no side. Blocks without lines on either side pass, and refreshBlock() can
        // leave such a block.
        if (block.kind() == DiffKind::ONE_SIDED)
            sound = sound && block.side()
                && (*block.side() == DiffSide::LEFT ? rightCount : leftCount) == 0;
        else
            sound = sound && block.kind() != DiffKind::CONTAINS_CHANGES && !block.side()
                && leftCount == rightCount;
        if (!sound)
            throw Core::IllegalArgument(QStringLiteral("Block %1 (%2) does not follow the blocks "
                                                       "before it over both line lists.")
                                            .arg(i)
                                            .arg(block.toString()));
        left = block.leftEnd();
        right = block.rightEnd();
        aligned = block.alignedEnd();
    }
    // Blocks without gaps may still stop short of the inputs or run past them. An empty list
    // passes only if neither input has lines.
    if (left != m_left->lines().size() || right != m_right->lines().size())
        throw Core::IllegalArgument(QStringLiteral("The blocks cover %1 and %2 lines, the inputs "
                                                   "hold %3 and %4.")
                                        .arg(left)
                                        .arg(right)
                                        .arg(m_left->lines().size())
                                        .arg(m_right->lines().size()));
}

// The stores come first because the documents are built on references to them, and the partners
// are set once both documents exist.
void TextCompareModel::buildDocuments()
{
    m_leftStore = std::make_unique<SideTextStore>(*this, DiffSide::LEFT);
    m_rightStore = std::make_unique<SideTextStore>(*this, DiffSide::RIGHT);
    m_leftDocument = std::make_unique<PaddedDocument>(*m_leftStore);
    m_rightDocument = std::make_unique<PaddedDocument>(*m_rightStore);
    m_leftDocument->setPartner(m_rightDocument.get());
    m_rightDocument->setPartner(m_leftDocument.get());
}

TextCompareModel::~TextCompareModel() = default;

PaddedDocument& TextCompareModel::document(DiffSide side) const
{
    return *Compare::pick(side, m_leftDocument, m_rightDocument);
}

TextInput& TextCompareModel::input(DiffSide side) const
{
    return *Compare::pick(side, m_left, m_right);
}

SideTextStore& TextCompareModel::store(DiffSide side) const
{
    return *Compare::pick(side, m_leftStore, m_rightStore);
}

// The reference stays good through an edit, since edits change blocks in place and never add or
// remove one.
TextBlock& TextCompareModel::mutableBlock(int blockIndex)
{
    if (blockIndex < 0 || blockIndex >= static_cast<int>(m_blocks.size()))
        throw Core::Checks::badIndex(blockIndex);
    return m_blocks[static_cast<std::size_t>(blockIndex)];
}

int TextCompareModel::alignedLineCount() const
{
    return m_blocks.empty() ? 0 : m_blocks.back().alignedEnd();
}

int TextCompareModel::blockIndexAtAlignedLine(int alignedLine) const
{
    const auto found = std::upper_bound(
        m_blocks.begin(), m_blocks.end(), alignedLine,
        [](int line, const TextBlock& block) { return line < block.alignedEnd(); });
    // A negative line needs its own test, because the search would return a block for it. In an
    // empty comparison the message names -1 as the last line.
    if (alignedLine < 0 || found == m_blocks.end())
        throw Core::IllegalArgument(QStringLiteral("Aligned line %1 is not in the comparison; "
                                                   "the last aligned line is %2.")
                                        .arg(alignedLine)
                                        .arg(alignedLineCount() - 1));
    return static_cast<int>(found - m_blocks.begin());
}

const TextBlock& TextCompareModel::blockAtAlignedLine(int alignedLine) const
{
    return m_blocks[static_cast<std::size_t>(blockIndexAtAlignedLine(alignedLine))];
}

int TextCompareModel::lineNumberAt(DiffSide side, int alignedLine) const
{
    if (alignedLine >= alignedLineCount())
        return -1;
    const TextBlock& block = blockAtAlignedLine(alignedLine);
    if (block.kind() == DiffKind::ONE_SIDED && block.side() && *block.side() != side)
        return -1;
    return block.start(side) + (alignedLine - block.alignedStart());
}

// Goes by the kinds of the blocks, so lines that the matcher counts as equal don't stand in the
// way, and no blocks at all count as identical.
bool TextCompareModel::isIdentical() const
{
    return std::all_of(m_blocks.begin(), m_blocks.end(),
                       [](const TextBlock& block) { return block.kind() == DiffKind::SAME; });
}

// Works from the block's line ranges, which the caller has already updated, while the later blocks
// still hold their old positions. If a block with left [2, 5), right [2, 2) and aligned [2, 5)
// loses its lines, it becomes an empty SAME block with aligned [2, 2), and the later blocks move
// by -3 on the left, 0 on the right and -3 in the aligned view.
void TextCompareModel::refreshBlock(int blockIndex)
{
    TextBlock& block = mutableBlock(blockIndex);
    const int leftCount = block.leftEnd() - block.leftStart();
    const int rightCount = block.rightEnd() - block.rightStart();
    if (leftCount != rightCount && leftCount != 0 && rightCount != 0)
        throw Core::IllegalArgument(QStringLiteral("Block %1 has %2 lines on the left and %3 on "
                                                   "the right; a block edit never leaves that.")
                                        .arg(blockIndex)
                                        .arg(leftCount)
                                        .arg(rightCount));
    // Starts from SAME and turns to CHANGED at the first unequal pair; with no lines on either
    // side the loop doesn't run and SAME stands.
    if (leftCount == rightCount) {
        block.setKind(DiffKind::SAME);
        block.setSide(std::nullopt);
        const QList<TextLine>& leftLines = m_left->lines();
        const QList<TextLine>& rightLines = m_right->lines();
        for (int i = 0; i < leftCount; ++i) {
            if (!m_matcher->equal(leftLines[block.leftStart() + i],
                                  rightLines[block.rightStart() + i])) {
                block.setKind(DiffKind::CHANGED);
                break;
            }
        }
    } else {
        block.setKind(DiffKind::ONE_SIDED);
        block.setSide(leftCount == 0 ? DiffSide::RIGHT : DiffSide::LEFT);
    }
    const int alignedLength = std::max(leftCount, rightCount);
    if (block.alignedEnd() - block.alignedStart() != alignedLength)
        block.setAlignedEnd(block.alignedStart() + alignedLength);
    if (blockIndex + 1 >= static_cast<int>(m_blocks.size()))
        return;
    const TextBlock& next = m_blocks[static_cast<std::size_t>(blockIndex) + 1];
    // The later blocks still join up with each other, so the gap to the next one is the shift for
    // all of them.
    const int leftShift = block.leftEnd() - next.leftStart();
    const int rightShift = block.rightEnd() - next.rightStart();
    const int alignedShift = block.alignedEnd() - next.alignedStart();
    if (leftShift == 0 && rightShift == 0 && alignedShift == 0)
        return;
    for (std::size_t i = static_cast<std::size_t>(blockIndex) + 1; i < m_blocks.size(); ++i) {
        TextBlock& later = m_blocks[i];
        later.setStart(DiffSide::LEFT, later.leftStart() + leftShift);
        later.setEnd(DiffSide::LEFT, later.leftEnd() + leftShift);
        later.setStart(DiffSide::RIGHT, later.rightStart() + rightShift);
        later.setEnd(DiffSide::RIGHT, later.rightEnd() + rightShift);
        later.setAlignedStart(later.alignedStart() + alignedShift);
        later.setAlignedEnd(later.alignedEnd() + alignedShift);
    }
}

// Replaces one side's lines of a block. If the other side holds 2 lines, 0 or 2 texts are accepted
// and 3 are refused; if it holds none, any number will do.
void TextCompareModel::replaceBlockLines(int blockIndex, DiffSide side, const QStringList& texts)
{
    TextBlock& block = mutableBlock(blockIndex);
    const DiffSide otherSide = Compare::other(side);
    const int count = static_cast<int>(texts.size());
    const int otherCount = block.end(otherSide) - block.start(otherSide);
    // Checked before anything changes: a refused edit leaves lines, blocks and documents whole.
    if (count != otherCount && count != 0 && otherCount != 0) {
        const int leftCount = side == DiffSide::LEFT ? count : otherCount;
        const int rightCount = side == DiffSide::LEFT ? otherCount : count;
        throw Core::IllegalArgument(
            QStringLiteral("Block %1 would have %2 lines on the left and %3 on the right; a "
                           "block holds as many lines on both sides, or lines on one side only.")
                .arg(blockIndex)
                .arg(leftCount)
                .arg(rightCount));
    }
    // Taken before the edit, because the documents are told the old offset and length. The other
    // side's is needed as well, since the aligned length may change for both.
    const SideTextStore::Region before[2]
        = {m_leftStore->segmentRegion(blockIndex), m_rightStore->segmentRegion(blockIndex)};
    const int first = block.start(side);
    QList<TextLine>& lines = input(side).lines();
    Internal::LineRun::replaceLines(lines, first, block.end(side) - first, texts);
    // Must come before refreshBlock(), which counts the lines from this range.
    block.setEnd(side, first + count);
    input(side).markDirty();
    refreshBlock(blockIndex);
    // Both stores are brought up to date before either document hears of the change, as the
    // documents are partners and neither should meet an outdated store.
    m_leftStore->resyncFrom(blockIndex);
    m_rightStore->resyncFrom(blockIndex);
    m_leftDocument->segmentReplaced(blockIndex, before[0].offset, before[0].length,
                                    side == DiffSide::LEFT);
    m_rightDocument->segmentReplaced(blockIndex, before[1].offset, before[1].length,
                                     side == DiffSide::RIGHT);
}

} // namespace Kelvane::Text
