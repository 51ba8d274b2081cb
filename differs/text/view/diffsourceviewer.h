#pragma once

#include "rulertextedit.h"

#include <differs/text/view/textview_export.h>

#include <differs/text/alignedviewer.h>

#include <core/compare/diffside.h>

#include <memory>

class QTextDocument;
class QThread;

namespace Kelvane::Text {
class PaddedDocument;
class TextDocument;
class TextBlock;
class TextCompareModel;
} // namespace Kelvane::Text

namespace Kelvane::TextView {

class Language;

/// One pane of the text comparison: a side's aligned document, read-only, with the real line
/// numbers of that side in its ruler (none on padding lines). Every line is painted in the
/// colour of its block, the current block's lines stronger and the caret line lighter; the
/// colours come from the block list at paint time, so a page costs the same however many
/// blocks there are.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT DiffSourceViewer : public RulerTextEdit,
                                                          public Text::AlignedViewer
{
    Q_OBJECT
public:
    DiffSourceViewer(Text::TextCompareModel& model, Compare::DiffSide side,
                     QWidget* parent = nullptr);
    ~DiffSourceViewer() override;

    Compare::DiffSide side() const { return m_side; }
    Text::TextCompareModel& model() const { return m_model; }
    /// The side's document; null before setDocument.
    Text::PaddedDocument* paddedDocument() const { return m_document; }
    /// Shows the document through its Qt mirror and tells it its viewer. A mirror not made
    /// by prepareMirror is made again here.
    void setDocument(Text::PaddedDocument& document);
    /// An aligned document of more lines than this keeps LINES_PER_GROUP lines in each block
    /// of its mirror, and is not highlighted.
    static constexpr int GROUPED_LINES_FROM = 100'000;
    static constexpr int LINES_PER_GROUP = 64;
    /// A longer line shows this many characters, and a mark that tells how many more it has.
    static constexpr int SHOWN_LINE_LENGTH = 10'000;
    /// Makes the document's mirror (its text, highlighted by `language` when given) on the
    /// calling thread, a loading thread, and hands it to `target`. Nothing of it is laid out:
    /// that is attachLayout's, on the thread that shows it.
    static void prepareMirror(Text::TextDocument& document,
                              const std::shared_ptr<const Language>& language, QThread* target);
    /// Gives a mirror the plain-text layout, the pane font and the tab stops of the panes,
    /// when it has no plain-text layout yet. UI thread.
    static void attachLayout(QTextDocument& mirror);
    /// The font of the panes: the text font setting (PaneFont). Any thread.
    static QFont paneFont();
    /// Detaches from the document: the viewer shows an empty text and no longer asks the
    /// model anything, so it may outlive it.
    void detachDocument();

    const Text::TextBlock* currentBlock() const { return m_currentBlock; }
    /// The block drawn in the stronger colours; repaints when it changes.
    void setCurrentBlock(const Text::TextBlock* block);

    /// The background of an aligned line as it is painted, caret line included.
    QColor lineBackground(int line) const;
    /// Whether the caret line is drawn on that line: the caret is on it and the selection
    /// does not span lines.
    bool isCaretLine(int line) const;

    QString rulerText(int line) const override;
    QString widestRulerText() const override;

    void repaintRange(int offset, int length) override;
    void selectRange(int offset, int length, bool reveal) override;
    /// Puts the caret at `offset` and scrolls so that as much of the range as fits is shown,
    /// its start first.
    void revealRange(int offset, int length);

    /// The offset in the pane of an offset of the document, and back (they differ after a
    /// line the pane shows cut).
    int paneOffset(int offset) const;
    int documentOffset(int paneOffset) const;
    /// The mark after a line shown cut ("" for a whole line).
    QString cutMark(int line) const;

    /// The six difference keys are the view's: the pane neither claims them before the
    /// view's actions nor acts on them itself.
    static bool isDifferenceKey(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    /// The document's text of the selection, character for character: a line shown cut is
    /// copied whole.
    QMimeData* createMimeDataFromSelection() const override;

private:
    Text::TextCompareModel& m_model;
    Compare::DiffSide m_side;
    Text::PaddedDocument* m_document = nullptr;
    const Text::TextBlock* m_currentBlock = nullptr;
    int m_caretLine = -1;
};

} // namespace Kelvane::TextView
