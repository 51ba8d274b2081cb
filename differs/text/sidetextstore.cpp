/*
 * Presents one side of a comparison as a single text made of one segment per block. Each segment
 * caches its line range, line offsets and length, and the store caches where each segment starts;
 * reads find their place through these caches and take the characters from the side's input. An
 * edit passes from the store to its segment and on to the model, which changes the lines. After
 * such a change the segments have to be refreshed before the segment offsets are summed again, or
 * offsets and text no longer match.
 */
#include "sidetextstore.h"

#include "linerun_p.h"
#include "textcomparemodel.h"
#include "textinput.h"

#include <core/services/failures/checks.h>

#include <QStringList>

#include <algorithm>

namespace Kelvane::Text {

using Compare::DiffSide;

// The range and length stay zero until refresh() runs, which the store calls right after making
// the segment.
BlockSegment::BlockSegment(int blockIndex, SideTextStore& store)
    : m_blockIndex(blockIndex)
    , m_store(&store)
{ }

BlockSegment::~BlockSegment() = default;

void BlockSegment::refresh()
{
    const TextBlock& block = m_store->model().blocks()[static_cast<std::size_t>(m_blockIndex)];
    const DiffSide side = m_store->side();
    m_firstLine = block.start(side);
    m_endLine = block.end(side);
    m_lineOffsets.clear();
    m_length = 0;
    // No lines on this side means padding: each line is a lone LF, so line i starts at offset i.
    // Three lines on the other side give the offsets 0, 1, 2 and length 3; none there gives an
    // empty segment.
    if (m_firstLine == m_endLine) {
        const DiffSide otherSide = Compare::other(side);
        const int padding = block.end(otherSide) - block.start(otherSide);
        for (int i = 0; i < padding; ++i)
            m_lineOffsets.push_back(m_length++);
        return;
    }
    const QList<TextLine>& lines = m_store->lines();
    for (int line = m_firstLine; line < m_endLine; ++line) {
        m_lineOffsets.push_back(m_length);
        // The extra one is the LF that ends the line: "ab" and an empty line start at 0 and 3, and
        // the length is 4.
        m_length += static_cast<int>(lines[line].text().size()) + 1;
    }
}

int BlockSegment::lineIndexAt(int offset) const
{
    // The end of the segment is refused too, since no line of the segment holds it.
    if (offset < 0 || offset >= m_length)
        throw Core::Checks::badIndex(offset);
    return Internal::LineRun(m_store->lines(), m_firstLine, m_lineOffsets).lineAt(offset);
}

QChar BlockSegment::charAt(int offset) const
{
    if (offset < 0 || offset >= m_length)
        throw Core::Checks::badIndex(offset);
    if (isPadding())
        return QChar(u'\n');
    return Internal::LineRun(m_store->lines(), m_firstLine, m_lineOffsets).charAt(offset);
}

QString BlockSegment::text(int offset, int length) const
{
    if (offset < 0 || offset > m_length)
        throw Core::Checks::badIndex(offset);
    if (length < 0 || offset + length > m_length)
        throw Core::Checks::badIndex(length);
    // Has to come before the line lookup: an empty segment has no line offsets, and lineAt would
    // give -1 there.
    if (length == 0)
        return QString();
    if (isPadding())
        return QString(length, u'\n');
    return Internal::LineRun(m_store->lines(), m_firstLine, m_lineOffsets).text(offset, length);
}

void BlockSegment::replace(int offset, int length, const QString& text)
{
    if (offset != 0)
        throw Core::Checks::badIndex(offset);
    if (length != m_length)
        throw Core::Checks::badIndex(length);
    // Every line of a segment ends with LF; text after the last LF would be lost.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        throw Core::Checks::badText(text);
    QStringList pieces = text.split(u'\n');
    // The split leaves an empty piece after the last LF: "a\nb\n" gives "a", "b" and "". Empty
    // text gives just that one piece, so removing it leaves no lines and the block loses all its
    // lines on this side.
    pieces.removeLast();
    m_store->model().replaceBlockLines(m_blockIndex, m_store->side(), pieces);
}

void BlockSegment::setText(const QString& text)
{
    Q_UNUSED(text);
    throw Core::Checks::unsupported();
}

SideTextStore::SideTextStore(TextCompareModel& model, DiffSide side)
    : m_model(model)
    , m_side(side)
{
    const int blocks = static_cast<int>(model.blocks().size());
    m_segments.reserve(static_cast<std::size_t>(blocks));
    for (int i = 0; i < blocks; ++i) {
        m_segments.push_back(std::make_unique<BlockSegment>(i, *this));
        m_segments.back()->refresh();
    }
    // Needs the lengths of all segments, so it runs after the last refresh.
    recomputeOffsets();
}

SideTextStore::~SideTextStore() = default;

const QList<TextLine>& SideTextStore::lines() const
{
    return m_model.input(m_side).lines();
}

// Sums the lengths in block order. Lengths 3, 0 and 2 give the starts 0, 3 and 3 and a total of 5,
// so an empty segment shares its start with the one after it.
void SideTextStore::recomputeOffsets()
{
    m_segmentOffsets.resize(m_segments.size());
    int offset = 0;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        m_segmentOffsets[i] = offset;
        offset += m_segments[i]->length();
    }
    m_length = offset;
}

int SideTextStore::segmentIndexAt(int offset) const
{
    if (offset < 0 || offset > m_length)
        throw Core::Checks::badIndex(offset);
    // Finds the first start beyond the offset and steps back one. With the starts 0, 3 and 3,
    // offset 3 gives segment 2, and so does the end of the text. Without segments the result is
    // -1.
    const auto after = std::upper_bound(m_segmentOffsets.begin(), m_segmentOffsets.end(), offset);
    return static_cast<int>(after - m_segmentOffsets.begin()) - 1;
}

SideTextStore::Region SideTextStore::segmentRegion(int segmentIndex) const
{
    const BlockSegment& found = segment(segmentIndex);
    return Region {m_segmentOffsets[static_cast<std::size_t>(segmentIndex)], found.length()};
}

const BlockSegment& SideTextStore::segment(int segmentIndex) const
{
    if (segmentIndex < 0 || segmentIndex >= segmentCount())
        throw Core::Checks::badIndex(segmentIndex);
    return *m_segments[static_cast<std::size_t>(segmentIndex)];
}

const TextBlock& SideTextStore::blockAt(int segmentIndex) const
{
    return m_model.blocks()[static_cast<std::size_t>(segment(segmentIndex).blockIndex())];
}

const TextBlock& SideTextStore::blockAtOffset(int offset) const
{
    return blockAt(segmentIndexAt(offset));
}

int SideTextStore::indexOfBlock(const TextBlock& block) const
{
    const std::vector<TextBlock>& blocks = m_model.blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Compares addresses, so a copy of a block with equal contents is not found.
        if (&blocks[i] == &block)
            return static_cast<int>(i);
    }
    return -1;
}

QChar SideTextStore::charAt(int offset) const
{
    if (offset < 0 || offset >= m_length)
        throw Core::Checks::badIndex(offset);
    // With the offset below the length, the segment found is never an empty one.
    const int index = segmentIndexAt(offset);
    return segment(index).charAt(offset - m_segmentOffsets[static_cast<std::size_t>(index)]);
}

QString SideTextStore::text(int offset, int length) const
{
    if (offset < 0 || offset > m_length)
        throw Core::Checks::badIndex(offset);
    if (length < 0 || offset + length > m_length)
        throw Core::Checks::badIndex(length);
    QString result;
    result.reserve(length);
    int index = segmentIndexAt(offset);
    int position = offset;
    const int end = offset + length;
    while (position < end) {
        const int start = m_segmentOffsets[static_cast<std::size_t>(index)];
        const BlockSegment& current = segment(index);
        // An empty segment in the middle yields 0 and is stepped over. For lengths 3, 0 and 2,
        // text(2, 2) takes one character from segment 0, none from segment 1 and one from segment
        // 2.
        const int take = std::min(end, start + current.length()) - position;
        if (take > 0) {
            result += current.text(position - start, take);
            position += take;
        }
        ++index;
    }
    return result;
}

void SideTextStore::replace(int offset, int length, const QString& text)
{
    const int target = m_pendingSegment >= 0 ? m_pendingSegment : segmentIndexAt(offset);
    // Cleared before the checks, so that a refused edit does not leave its target behind for the
    // next replace.
    m_pendingSegment = -1;
    const Region region = segmentRegion(target);
    if (offset != region.offset || length != region.length)
        throw Core::UncheckedFailure(
            QStringLiteral("An aligned document is edited one whole block at a time: [%1, %2) "
                           "is not block %3 at [%4, %5).")
                .arg(offset)
                .arg(offset + length)
                .arg(target)
                .arg(region.offset)
                .arg(region.offset + region.length));
    // The segment and the model refuse a bad edit before anything changes; the model then
    // brings both stores up to date.
    m_segments[static_cast<std::size_t>(target)]->replace(0, length, text);
    // Reached only when the edit went through; after a refusal the earlier value stays.
    m_changedSegments.assign(1, target);
}

void SideTextStore::setText(const QString& text)
{
    Q_UNUSED(text);
    throw Core::IllegalArgument(
        QStringLiteral("The text of an aligned document cannot be set as a whole."));
}

void SideTextStore::refreshFrom(int segmentIndex)
{
    // The block is classified before the segments are read again, so that they see its new state.
    m_model.refreshBlock(segment(segmentIndex).blockIndex());
    resyncFrom(segmentIndex);
}

// Later segments are read again as well, because a changed number of lines moves the line ranges
// of the blocks behind it.
void SideTextStore::resyncFrom(int segmentIndex)
{
    for (std::size_t i = static_cast<std::size_t>(segmentIndex); i < m_segments.size(); ++i)
        m_segments[i]->refresh();
    recomputeOffsets();
}

void SideTextStore::setPendingSegment(int segmentIndex)
{
    // Called only for its range check, which throws before the pending segment is changed.
    segment(segmentIndex);
    m_pendingSegment = segmentIndex;
}

} // namespace Kelvane::Text
