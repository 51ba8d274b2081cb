#include "paddeddocument.h"

#include "alignedviewer.h"
#include "sidetextstore.h"
#include "textcomparemodel.h"
#include "textinput.h"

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
    const QString normalized = normalizeLineBreaks(text);
    m_store.replace(offset, length, normalized);
    mirrorReplace(offset, length, normalized);
    repaintSegment(m_store.changedSegments().front());
}

void PaddedDocument::repaintSegment(int segmentIndex)
{
    if (m_viewer) {
        const SideTextStore::Region region = m_store.segmentRegion(segmentIndex);
        m_viewer->repaintRange(region.offset, region.length);
    }
    if (m_partner && m_partner->m_viewer) {
        const SideTextStore::Region region = m_partner->m_store.segmentRegion(segmentIndex);
        m_partner->m_viewer->repaintRange(region.offset, region.length);
    }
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
    PaddedDocument& partner = *m_partner;
    if (blockSide == side()) {
        // This side's lines go, and with them the partner's padding.
        replaceSegment(blockIndex, QString());
        partner.replaceSegment(blockIndex, QString());
    } else {
        const SideTextStore::Region theirs = partner.m_store.segmentRegion(blockIndex);
        replaceSegment(blockIndex, partner.text(theirs.offset, theirs.length));
    }
    selectSegment(blockIndex);
}

void PaddedDocument::restoreBlock(int blockIndex, std::optional<DiffSide> blockSide,
                                  const QString& savedText)
{
    PaddedDocument& partner = *m_partner;
    TextCompareModel& model = m_store.model();
    // Turns the lines just written on a side into padding again: the side's segment already
    // shows them as empty lines, so the text stays as it is.
    const auto makePadding = [&model, blockIndex](DiffSide paddedSide, int lineCount) {
        TextBlock& block = model.mutableBlock(blockIndex);
        const int start = block.start(paddedSide);
        model.input(paddedSide).lines().remove(start, lineCount);
        block.setEnd(paddedSide, start);
    };
    const int lineCount = static_cast<int>(savedText.count(u'\n'));
    replaceSegment(blockIndex, savedText);
    if (blockSide) {
        if (*blockSide == side()) {
            partner.replaceSegment(blockIndex, QString(lineCount, u'\n'));
            makePadding(partner.side(), lineCount);
        } else {
            makePadding(side(), lineCount);
        }
        m_store.refreshFrom(blockIndex);
        partner.m_store.refreshFrom(blockIndex);
        repaintSegment(blockIndex);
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
