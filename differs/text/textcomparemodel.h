#pragma once

#include "textblock.h"
#include "textline.h"

#include <differs/text/text_export.h>

#include <core/compare/diffside.h>
#include <core/compare/itemmatcher.h>
#include <core/compare/sequencedifferbase.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace Kelvane::Text {

class PaddedDocument;
class SideTextStore;
class TextInput;

/// One comparison of two texts: the blocks of the line comparison and, per side, an aligned
/// document in which the side with fewer lines in a block shows padding lines. Built on a
/// loading thread, then used on the UI thread only.
///
/// The model alone changes the inputs' lines and the blocks, and keeps the blocks tiling both
/// line lists: every edit is checked first and then made whole (replaceBlockLines). The stores
/// and documents of the sides read the model and ask it for edits.
class KELVANE_DIFFERS_TEXT_EXPORT TextCompareModel
{
public:
    /// Compares the two inputs (leading and trailing whitespace ignored when asked) and builds
    /// both aligned documents. Throws Compare::ComparisonTooLarge beyond the work limit.
    TextCompareModel(bool ignoreWhitespace, std::shared_ptr<TextInput> left,
                     std::shared_ptr<TextInput> right,
                     qint64 workLimit = Compare::SequenceDifferBase::defaultWorkLimit);
    /// Builds the model over blocks already computed by LineBlockBuilder::compute for these
    /// inputs with the matcher that `ignoreWhitespace` chooses, without comparing again.
    /// Blocks that do not tile both line lists are an illegal argument.
    TextCompareModel(bool ignoreWhitespace, std::shared_ptr<TextInput> left,
                     std::shared_ptr<TextInput> right, std::vector<TextBlock> blocks);
    ~TextCompareModel();
    TextCompareModel(const TextCompareModel&) = delete;
    TextCompareModel& operator=(const TextCompareModel&) = delete;

    const std::vector<TextBlock>& blocks() const { return m_blocks; }
    PaddedDocument& document(Compare::DiffSide side) const;
    TextInput& input(Compare::DiffSide side) const;
    SideTextStore& store(Compare::DiffSide side) const;
    const Compare::ItemMatcher<TextLine>& matcher() const { return *m_matcher; }

    /// The index in the side's lines shown at an aligned line; -1 on a padding line of that
    /// side and at or after the end of the last block.
    int lineNumberAt(Compare::DiffSide side, int alignedLine) const;
    /// The index of the block whose aligned range holds the line; an illegal argument naming
    /// the line and the last valid one when there is none.
    int blockIndexAtAlignedLine(int alignedLine) const;
    const TextBlock& blockAtAlignedLine(int alignedLine) const;
    /// The number of aligned lines (the end of the last block).
    int alignedLineCount() const;
    /// True when every block is SAME (also when there are no blocks).
    bool isIdentical() const;
    /// Re-classifies block `blockIndex` from its line counts and shifts the later blocks to
    /// follow it. Unequal non-zero counts are an illegal argument and change nothing.
    void refreshBlock(int blockIndex);
    /// The one edit of the compared lines: the lines of block `blockIndex` on `side` become
    /// one line per text. Checked before anything changes: the block must keep as many lines
    /// on both sides, or lines on one side only; otherwise an illegal argument and nothing
    /// changes. A made edit marks the side's input dirty, re-classifies the block, shifts the
    /// later blocks and brings both sides' stores and documents up to date.
    void replaceBlockLines(int blockIndex, Compare::DiffSide side, const QStringList& texts);

private:
    TextBlock& mutableBlock(int blockIndex);
    void buildDocuments();
    void checkTiling() const;

    std::shared_ptr<TextInput> m_left;
    std::shared_ptr<TextInput> m_right;
    std::unique_ptr<Compare::ItemMatcher<TextLine>> m_matcher;
    std::vector<TextBlock> m_blocks;
    std::unique_ptr<SideTextStore> m_leftStore;
    std::unique_ptr<SideTextStore> m_rightStore;
    std::unique_ptr<PaddedDocument> m_leftDocument;
    std::unique_ptr<PaddedDocument> m_rightDocument;
};

} // namespace Kelvane::Text
