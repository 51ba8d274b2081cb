#include "paddeddocument.h"

#include "alignedviewer.h"
#include "sidetextstore.h"
#include "textcomparemodel.h"

namespace Kelvane::Text {

using Compare::DiffSide;

PaddedDocument::PaddedDocument(SideTextStore& store)
    : m_store(store)
{ }

PaddedDocument::~PaddedDocument() = default;

DiffSide PaddedDocument::side() const
{
    return m_store.side();
}

TextStore& PaddedDocument::store()
{
    return m_store;
}

const TextStore& PaddedDocument::store() const
{
    return m_store;
}

void PaddedDocument::replace(int offset, int length, const QString& text)
{
    // The model makes the edit and calls segmentReplaced on both documents.
    m_store.replace(offset, length, normalizeLineBreaks(text));
}

void PaddedDocument::segmentReplaced(int segmentIndex, int offset, int oldLength, bool edited)
{
    const SideTextStore::Region region = m_store.segmentRegion(segmentIndex);
    // The other side's segment changes only when it is padding whose count followed the edit.
    if (edited || region.length != oldLength)
        mirrorReplace(offset, oldLength, m_store.text(region.offset, region.length));
    if (m_viewer)
        m_viewer->repaintRange(region.offset, region.length);
}

void PaddedDocument::selectSegment(int segmentIndex)
{
    if (!m_viewer)
        return;
    const SideTextStore::Region region = m_store.segmentRegion(segmentIndex);
    m_viewer->selectRange(region.offset, region.length, true);
}

void PaddedDocument::replaceSegment(int segmentIndex, const QString& text)
{
    // The replace names its segment: an empty segment shares its offset with the next one.
    const SideTextStore::Region region = m_store.segmentRegion(segmentIndex);
    m_store.setPendingSegment(segmentIndex);
    replace(region.offset, region.length, text);
}

void PaddedDocument::copyFromPartner(int blockIndex, std::optional<DiffSide> blockSide)
{
    if (blockSide == side()) {
        // This side's lines go; the partner's padding goes with them, so the block becomes an
        // empty SAME block.
        replaceSegment(blockIndex, QString());
    } else {
        const SideTextStore::Region theirs = m_partner->m_store.segmentRegion(blockIndex);
        replaceSegment(blockIndex, m_partner->text(theirs.offset, theirs.length));
    }
    selectSegment(blockIndex);
}

void PaddedDocument::restoreBlock(int blockIndex, std::optional<DiffSide> blockSide,
                                  const QString& savedText)
{
    if (blockSide && *blockSide != side()) {
        // This side was padding before the copy: its copied lines go, and the segment shows
        // the partner's lines as padding again, which is the saved text.
        m_store.model().replaceBlockLines(blockIndex, side(), QStringList());
    } else {
        // The saved lines come back; when the block was one-sided here, the partner shows
        // padding for them again.
        replaceSegment(blockIndex, savedText);
    }
    selectSegment(blockIndex);
}

int PaddedDocument::numberOfLines() const
{
    return m_store.model().alignedLineCount() + 1;
}

int PaddedDocument::lineOffset(int line) const
{
    const TextCompareModel& model = m_store.model();
    if (line == model.alignedLineCount())
        return m_store.length();
    const int blockIndex = model.blockIndexAtAlignedLine(line);
    const TextBlock& block = model.blocks()[static_cast<std::size_t>(blockIndex)];
    return m_store.segmentRegion(blockIndex).offset
        + m_store.segment(blockIndex).lineOffset(line - block.alignedStart());
}

int PaddedDocument::lineOfOffset(int offset) const
{
    if (offset == m_store.length())
        return m_store.model().alignedLineCount();
    const int index = m_store.segmentIndexAt(offset);
    const SideTextStore::Region region = m_store.segmentRegion(index);
    return m_store.blockAt(index).alignedStart()
        + m_store.segment(index).lineIndexAt(offset - region.offset);
}

} // namespace Kelvane::Text
