#pragma once

#include "textdocument.h"

#include <differs/text/text_export.h>

#include <core/compare/diffside.h>

#include <optional>

namespace Kelvane::Text {

class AlignedViewer;
class SideTextStore;

/// One side's aligned document: the same number of lines as its partner, block by block.
/// Edits replace the whole text of one block on this side; the model makes them and then
/// tells both documents which segment changed.
class KELVANE_DIFFERS_TEXT_EXPORT PaddedDocument : public TextDocument
{
public:
    explicit PaddedDocument(SideTextStore& store);
    ~PaddedDocument() override;

    Compare::DiffSide side() const;
    TextStore& store() override;
    const TextStore& store() const override;
    SideTextStore& sideStore() { return m_store; }
    const SideTextStore& sideStore() const { return m_store; }
    PaddedDocument* partner() const { return m_partner; }
    void setPartner(PaddedDocument* partner) { m_partner = partner; }
    AlignedViewer* viewer() const { return m_viewer; }
    /// The viewer that shows this document (not owned; none to detach).
    void setViewer(AlignedViewer* viewer) { m_viewer = viewer; }

    /// Replaces one whole segment (see SideTextStore::replace); the viewers of both sides then
    /// repaint the touched segment. A refused edit changes nothing.
    void replace(int offset, int length, const QString& text) override;

    /// Copies block `blockIndex` from the partner to this side. `blockSide` is the block's
    /// side before the copy (none for SAME and CHANGED). A ONE_SIDED block on this side loses
    /// its lines (and the partner its padding); otherwise this side gets the partner's lines.
    void copyFromPartner(int blockIndex, std::optional<Compare::DiffSide> blockSide);
    /// Undoes copyFromPartner: `blockSide` is the side the block had before the copy and
    /// `savedText` this side's segment text before it.
    void restoreBlock(int blockIndex, std::optional<Compare::DiffSide> blockSide,
                      const QString& savedText);

    int numberOfLines() const override;
    int lineOffset(int line) const override;
    int lineOfOffset(int offset) const override;

private:
    friend class TextCompareModel;
    /// Called by the model after an edit of block `segmentIndex`: the segment was at
    /// [offset, offset + oldLength) before it. Brings the mirror up to date when the text
    /// changed (always on the `edited` side) and repaints the segment.
    void segmentReplaced(int segmentIndex, int offset, int oldLength, bool edited);
    /// Replaces the whole text of one segment, also an empty one.
    void replaceSegment(int segmentIndex, const QString& text);
    void selectSegment(int segmentIndex);

    SideTextStore& m_store;
    PaddedDocument* m_partner = nullptr;
    AlignedViewer* m_viewer = nullptr;
};

} // namespace Kelvane::Text
