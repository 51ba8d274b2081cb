/*
 * Copies a difference block into one side as an edit that can be undone. BlockCopier hands the
 * view's history a BlockCopyEdit, which on construction saves what the copy will overwrite: the
 * receiving segment's text, its line endings and the block's side. Both redo() and undo() change
 * the document first and then tell the view which block and which edit serial were concerned.
 */
#include "blockcopier.h"

#include "textcompareview.h"

#include <differs/text/paddeddocument.h>
#include <differs/text/sidetextstore.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/services/failures/failures.h>
#include <core/ui/actions/historyactions.h>

namespace Kelvane::TextView {

using Compare::DiffKind;
using Compare::DiffSide;
using Text::TextBlock;

BlockCopier::BlockCopier(TextCompareView& view)
    : m_view(view)
{ }

BlockCopier::~BlockCopier() = default;

bool BlockCopier::canCopy(CompareUi::Difference difference, DiffSide side) const
{
    const auto* block = static_cast<const TextBlock*>(difference);
    return block && Compare::isDifference(block->kind()) && m_view.isInputWritable(side);
}

// Turns away only a null difference; the block's kind and the writable input are tested by
// canCopy(), which callers ask first.
void BlockCopier::copyDiff(CompareUi::Difference difference, DiffSide side)
{
    const auto* block = static_cast<const TextBlock*>(difference);
    if (!block)
        return;
    m_view.history().record(std::make_unique<BlockCopyEdit>(side, *block, m_view));
}

const QString BlockCopyEdit::LABEL = QStringLiteral("Copy Block");

// Must run before the copy, while the receiving side still holds its old text. The block is kept
// by index and looked up again in undo(), so the edit holds no reference to it.
BlockCopyEdit::BlockCopyEdit(DiffSide side, const TextBlock& block, TextCompareView& view)
    : m_side(side)
    , m_blockIndex(view.model().store(side).indexOfBlock(block))
    , m_blockSide(block.kind() == DiffKind::ONE_SIDED ? block.side() : std::nullopt)
    , m_view(view)
    , m_serial(view.nextEditSerial())
{
    // A negative index means that the store does not know the block, and there is no region to
    // save.
    if (m_blockIndex < 0)
        throw Core::UncheckedFailure(QStringLiteral("The block is not one of this comparison's: ")
                                     + block.toString());
    const Text::SideTextStore::Region region = view.model().store(side).segmentRegion(m_blockIndex);
    m_savedText = view.model().document(side).text(region.offset, region.length);
    const QList<Text::TextLine>& lines = view.model().input(side).lines();
    for (int i = block.start(side); i < block.end(side); ++i)
        m_savedEndings.push_back(lines[i].ending());
}

BlockCopyEdit::~BlockCopyEdit() = default;

void BlockCopyEdit::execute()
{
    redo();
}

void BlockCopyEdit::redo()
{
    m_view.model().document(m_side).copyFromPartner(m_blockIndex, m_blockSide);
    m_view.blockEdited(m_blockIndex);
    m_view.editApplied(m_side, m_serial, true);
}

void BlockCopyEdit::undo()
{
    Text::TextCompareModel& model = m_view.model();
    // Comes before the endings, because the block's range and the lines read below have to be the
    // restored ones.
    model.document(m_side).restoreBlock(m_blockIndex, m_blockSide, m_savedText);
    // The restored lines end as they did, so that undoing every edit gives the file's bytes.
    const TextBlock& block = model.blocks()[static_cast<std::size_t>(m_blockIndex)];
    QList<Text::TextLine>& lines = model.input(m_side).lines();
    // Endings go back by position, so they are applied only when the block has as many lines as
    // were saved.
    if (block.end(m_side) - block.start(m_side) == static_cast<int>(m_savedEndings.size())) {
        for (std::size_t i = 0; i < m_savedEndings.size(); ++i) {
            Text::TextLine& line = lines[block.start(m_side) + static_cast<int>(i)];
            line = Text::TextLine(line.text(), m_savedEndings[i]);
        }
    }
    m_view.blockEdited(m_blockIndex);
    m_view.editApplied(m_side, m_serial, false);
}

} // namespace Kelvane::TextView
