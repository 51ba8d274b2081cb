#pragma once

#include "textline.h"
#include "textstore.h"

#include <differs/text/text_export.h>

#include <core/compare/diffside.h>

#include <QList>

#include <memory>
#include <vector>

namespace Kelvane::Text {

class SideTextStore;
class TextBlock;
class TextCompareModel;

/// The text of one block on one side: each of the side's lines in the block followed by LF,
/// or, when the side has no lines there, one LF (a padding line) per line of the other side.
class KELVANE_DIFFERS_TEXT_EXPORT BlockSegment : public TextStore
{
public:
    BlockSegment(int blockIndex, SideTextStore& store);
    ~BlockSegment() override;

    int blockIndex() const { return m_blockIndex; }
    /// The range [firstLine, endLine) of the side's lines; empty for padding.
    int firstLine() const { return m_firstLine; }
    int endLine() const { return m_endLine; }
    bool isPadding() const { return m_firstLine == m_endLine; }

    QChar charAt(int offset) const override;
    QString text(int offset, int length) const override;
    int length() const override { return m_length; }
    /// Replaces the whole segment (offset 0, its whole length; anything else is an illegal
    /// argument) with LF-terminated lines: asks the model to make the side's lines of the
    /// block those lines (TextCompareModel::replaceBlockLines).
    void replace(int offset, int length, const QString& text) override;
    /// Not supported (Checks::unsupported).
    void setText(const QString& text) override;

    /// The segment line that holds an offset of the segment.
    int lineIndexAt(int offset) const;
    /// The offset within the segment at which its line starts.
    int lineOffset(int index) const { return m_lineOffsets[static_cast<std::size_t>(index)]; }
    int lineCount() const { return static_cast<int>(m_lineOffsets.size()); }
    /// Reads the block's range on this side again.
    void refresh();

private:
    int m_blockIndex;
    SideTextStore* m_store;
    int m_firstLine = 0;
    int m_endLine = 0;
    std::vector<int> m_lineOffsets;
    int m_length = 0;
};

/// The text store of one side's aligned document: the segments of all blocks, in order. Only
/// whole segments can be replaced; every replace is an edit that the model checks and makes
/// (it updates the side's input, re-classifies the block and shifts the later ones).
class KELVANE_DIFFERS_TEXT_EXPORT SideTextStore : public TextStore
{
public:
    struct Region
    {
        int offset;
        int length;
    };

    SideTextStore(TextCompareModel& model, Compare::DiffSide side);
    ~SideTextStore() override;

    QChar charAt(int offset) const override;
    QString text(int offset, int length) const override;
    int length() const override { return m_length; }
    /// Replaces exactly one whole segment (the pending one when set, else the one at the
    /// offset); any other range is an UncheckedFailure. A made edit marks the side's input dirty.
    void replace(int offset, int length, const QString& text) override;
    /// Not supported: an illegal argument.
    void setText(const QString& text) override;

    /// The last segment whose start is at most the offset (an empty segment gives way to the
    /// segment that follows it at the same offset).
    int segmentIndexAt(int offset) const;
    Region segmentRegion(int segmentIndex) const;
    const BlockSegment& segment(int segmentIndex) const;
    int segmentCount() const { return static_cast<int>(m_segments.size()); }
    const TextBlock& blockAt(int segmentIndex) const;
    const TextBlock& blockAtOffset(int offset) const;
    /// The index of a block of the model (by identity); -1 when it is not one of them.
    int indexOfBlock(const TextBlock& block) const;
    /// Re-classifies the block of that segment, then refreshes it and every later segment.
    void refreshFrom(int segmentIndex);
    /// Makes the next replace target this segment even when it is empty.
    void setPendingSegment(int segmentIndex);

    TextCompareModel& model() const { return m_model; }
    Compare::DiffSide side() const { return m_side; }
    const QList<TextLine>& lines() const;
    const std::vector<int>& changedSegments() const { return m_changedSegments; }
    int pendingSegment() const { return m_pendingSegment; }

private:
    friend class TextCompareModel;
    /// Reads segment `segmentIndex` and every later one again from the model.
    void resyncFrom(int segmentIndex);
    void recomputeOffsets();

    TextCompareModel& m_model;
    Compare::DiffSide m_side;
    std::vector<std::unique_ptr<BlockSegment>> m_segments;
    std::vector<int> m_segmentOffsets;
    int m_length = 0;
    std::vector<int> m_changedSegments;
    int m_pendingSegment = -1;
};

} // namespace Kelvane::Text
