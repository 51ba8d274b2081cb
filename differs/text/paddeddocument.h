#pragma once

#include "textdocument.h"

#include <differs/text/text_export.h>

#include <core/compare/diffside.h>

#include <optional>

namespace Kelvane::Text {

class AlignedViewer;
class SideTextStore;

/// One side's aligned document: the same number of lines as its partner, block by block.
/// Edits replace the whole text of one block on this side.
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

    /// Replaces one whole segment (see SideTextStore::replace), then asks the viewers of both
    /// sides to repaint the touched segment.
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
    /// Replaces the whole text of one segment, also an empty one.
    void replaceSegment(int segmentIndex, const QString& text);
    void repaintSegment(int segmentIndex);
    void selectSegment(int segmentIndex);

    SideTextStore& m_store;
    PaddedDocument* m_partner = nullptr;
    AlignedViewer* m_viewer = nullptr;
};

} // namespace Kelvane::Text
