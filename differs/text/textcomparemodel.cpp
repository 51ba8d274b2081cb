#include "textcomparemodel.h"

#include "exactlinematcher.h"
#include "lineblockbuilder.h"
#include "paddeddocument.h"
#include "sidetextstore.h"
#include "textinput.h"
#include "trimmedlinematcher.h"

#include <core/services/util/checks.h>

#include <algorithm>

namespace Kelvane::Text {

using Compare::DiffKind;
using Compare::DiffSide;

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

bool TextCompareModel::isIdentical() const
{
    return std::all_of(m_blocks.begin(), m_blocks.end(),
                       [](const TextBlock& block) { return block.kind() == DiffKind::SAME; });
}

void TextCompareModel::refreshBlock(int blockIndex)
{
    TextBlock& block = mutableBlock(blockIndex);
    const int leftCount = block.leftEnd() - block.leftStart();
    const int rightCount = block.rightEnd() - block.rightStart();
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
    } else if (leftCount == 0) {
        block.setKind(DiffKind::ONE_SIDED);
        block.setSide(DiffSide::RIGHT);
    } else if (rightCount == 0) {
        block.setKind(DiffKind::ONE_SIDED);
        block.setSide(DiffSide::LEFT);
    } else {
        throw Core::IllegalArgument(QStringLiteral("Block %1 has %2 lines on the left and %3 on "
                                                   "the right; a block edit never leaves that.")
                                        .arg(blockIndex)
                                        .arg(leftCount)
                                        .arg(rightCount));
    }
    const int alignedLength = std::max(leftCount, rightCount);
    if (block.alignedEnd() - block.alignedStart() != alignedLength)
        block.setAlignedEnd(block.alignedStart() + alignedLength);
    if (blockIndex + 1 >= static_cast<int>(m_blocks.size()))
        return;
    const TextBlock& next = m_blocks[static_cast<std::size_t>(blockIndex) + 1];
    const int leftShift = block.leftEnd() - next.leftStart();
    const int rightShift = block.rightEnd() - next.rightStart();
    const int alignedShift = block.alignedEnd() - next.alignedStart();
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

} // namespace Kelvane::Text
