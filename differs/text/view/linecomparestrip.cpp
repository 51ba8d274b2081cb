/*
 * Shows the two lines of one aligned row above each other and colours how they differ. setLines
 * stores each side's label and whole text, and refresh rebuilds from them the viewer's text,
 * colours and ruler; after a direct setLine the caller has to call refresh. The viewer reads the
 * labels and texts back from the strip for its ruler and for copying. Long lines are shown cut
 * with a mark behind them, so an offset in the viewer is not an offset in the stored texts, and
 * wholeOffset converts between them.
 */
#include "linecomparestrip.h"

#include "diffsourceviewer.h"
#include "panefont.h"
#include "rulertextedit.h"
#include "textdiffcolors.h"

#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <QLocale>
#include <QMimeData>
#include <QTextBlock>
#include <QVBoxLayout>

namespace Kelvane::TextView {

using Compare::DiffSide;

namespace {

/// What the strip compares and shows of a line: no more than a pane shows.
QString comparedPart(const QString& text)
{
    return text.left(DiffSourceViewer::SHOWN_LINE_LENGTH);
}

/// The mark after a line the strip shows cut ("" for a whole line).
QString stripCutMark(const QString& text)
{
    const qsizetype hidden = text.size() - DiffSourceViewer::SHOWN_LINE_LENGTH;
    return hidden > 0 ? QStringLiteral(" \u2026 %1 more characters not shown")
                            .arg(QLocale().toString(qlonglong(hidden)))
                      : QString();
}

/// The offset in `left` + LF + `right` of an offset of the strip's text, which shows each
/// line cut and marked: a place in a line's mark, or at its cut, is that line's end.
qsizetype wholeOffset(const QString& left, const QString& right, qsizetype offset)
{
    // For uncut lines each offset maps to itself. Were the limit 10, a left line of 15 characters
    // with a mark of 30 would fill 40 places: offset 12, inside the mark, gives 15, the line's
    // end, and offset 41, the first of the right line, gives 16.
    const qsizetype leftShown = comparedPart(left).size();
    const qsizetype leftRow = leftShown + stripCutMark(left).size();
    if (offset <= leftRow)
        return offset < leftShown ? offset : left.size();
    const qsizetype column = offset - leftRow - 1;
    return left.size() + 1 + (column < comparedPart(right).size() ? column : right.size());
}

} // namespace

/// The strip's two-line text with the two labels in its ruler.
class StripViewer : public RulerTextEdit
{
public:
    explicit StripViewer(LineCompareStrip& strip)
        : RulerTextEdit(&strip)
        , m_strip(strip)
    {
        setFrameShape(QFrame::NoFrame);
        // Scroll bars would cover part of a widget that is just two lines high.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTextOption option = document()->defaultTextOption();
        // Makes blanks and tabs visible, as two lines may differ in nothing else; the other flags
        // are kept.
        option.setFlags(option.flags() | QTextOption::ShowTabsAndSpaces);
        document()->setDefaultTextOption(option);
    }

    QString rulerText(int line) const override
    {
        if (line > 1)
            return {};
        return m_strip.label(line == 0 ? DiffSide::LEFT : DiffSide::RIGHT).value_or(QString());
    }
    // Compares the number of characters, so "100" wins over "99"; on a tie the left label is used.
    QString widestRulerText() const override
    {
        const QString left = rulerText(0);
        const QString right = rulerText(1);
        return left.size() >= right.size() ? left : right;
    }

protected:
    /// The lines' own text of the selection: a line shown cut is copied whole, without its
    /// mark.
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        if (!cursor.hasSelection())
            return RulerTextEdit::createMimeDataFromSelection();
        const QString left = m_strip.text(DiffSide::LEFT);
        const QString right = m_strip.text(DiffSide::RIGHT);
        // A selection that lies wholly in one line's mark gives two equal offsets, and so copies
        // an empty text.
        const qsizetype start = wholeOffset(left, right, cursor.selectionStart());
        const qsizetype end = wholeOffset(left, right, cursor.selectionEnd());
        auto* copied = new QMimeData;
        copied->setText(QString(left + u'\n' + right).mid(start, end - start));
        return copied;
    }

private:
    LineCompareStrip& m_strip;
};

LineCompareStrip::LineCompareStrip(QWidget* parent)
    : QWidget(parent)
    , m_viewer(new StripViewer(*this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
    // Two lines high in the pane font, whatever it is.
    PaneFont::follow(*m_viewer, [viewer = m_viewer] {
        // The margin and the frame count twice, for top and bottom: a line height of 16, a margin
        // of 4 and no frame give 40.
        viewer->setFixedHeight(2 * viewer->lineHeight()
                               + 2 * int(viewer->document()->documentMargin())
                               + 2 * viewer->frameWidth());
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // No line is set yet, so both rows start out in the padding colour.
    refresh();
}

LineCompareStrip::~LineCompareStrip() = default;

void LineCompareStrip::setLines(int alignedLine, const Text::TextCompareModel& model)
{
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
        const int number = model.lineNumberAt(side, alignedLine);
        // A negative number means that this side has no line in the row. Line numbers count from 0
        // and labels from 1: number 4 is shown as "5".
        if (number < 0)
            setLine(side, std::nullopt, QString());
        else
            setLine(side, QString::number(number + 1), model.input(side).lines()[number].text());
    }
    refresh();
}

// Only stores the values. The label decides whether the side has a line at all: an empty text with
// a label is an empty line, not a missing one.
void LineCompareStrip::setLine(DiffSide side, const std::optional<QString>& label,
                               const QString& text)
{
    const int index = Core::enumOrdinal(side);
    m_labels[index] = label;
    m_texts[index] = text;
}

QString LineCompareStrip::text(DiffSide side) const
{
    return m_texts[Core::enumOrdinal(side)];
}

std::optional<QString> LineCompareStrip::label(DiffSide side) const
{
    return m_labels[Core::enumOrdinal(side)];
}

QColor LineCompareStrip::textBackground() const
{
    return m_viewer->palette().color(QPalette::Base);
}

// An invalid colour means that the row has no background of its own, which is so when both sides
// have a line.
QColor LineCompareStrip::rowBackground(DiffSide side) const
{
    return m_rowBackgrounds[Core::enumOrdinal(side)];
}

QColor LineCompareStrip::backgroundAt(int offset) const
{
    for (const StyleRange& range : m_ranges) {
        if (range.start <= offset && offset < range.start + range.length)
            return range.background;
    }
    // The line break counts as part of the left row: for an uncut "abc", offset 3 belongs to the
    // left and 4 to the right.
    const int leftEnd = int(comparedPart(m_texts[0]).size() + stripCutMark(m_texts[0]).size());
    const QColor row = rowBackground(offset <= leftEnd ? DiffSide::LEFT : DiffSide::RIGHT);
    return row.isValid() ? row : textBackground();
}

void LineCompareStrip::refresh()
{
    // A line of a million characters would take seconds to lay out and to compare.
    const QString left = comparedPart(m_texts[0]);
    const QString right = comparedPart(m_texts[1]);
    const QString leftMark = stripCutMark(m_texts[0]);
    m_viewer->setPlainText(left + leftMark + u'\n' + right + stripCutMark(m_texts[1]));
    m_ranges.clear();
    m_rowBackgrounds[0] = m_rowBackgrounds[1] = QColor();
    QColor background = TextDiffColors::white();
    const bool hasLeft = m_labels[0].has_value();
    const bool hasRight = m_labels[1].has_value();
    if (hasLeft && hasRight) {
        // Compares the whole texts, so lines that differ only behind the cut are not coloured as
        // the same.
        if (m_texts[0] == m_texts[1]) {
            background = TextDiffColors::sameCurrent();
        } else {
            m_ranges = m_highlighter.computeStyles(left, right);
            // The right ranges follow the left line's mark.
            for (StyleRange& range : m_ranges) {
                // The ranges were computed without the mark. With 10 characters shown and a mark
                // of 30, a range starting at 12 moves to 42, while one starting at 8 with length 5
                // crosses the line break and grows to 35. Ranges that end within the left line
                // stay as they are.
                if (range.start > left.size())
                    range.start += int(leftMark.size());
                else if (range.start + range.length > left.size())
                    range.length += int(leftMark.size());
            }
        }
    } else {
        // At least one side has no line, so there is nothing to compare: a present line gets the
        // difference colour as a whole and a missing one the padding colour.
        m_rowBackgrounds[0]
            = hasLeft ? TextDiffColors::differenceCurrent() : TextDiffColors::padding();
        m_rowBackgrounds[1]
            = hasRight ? TextDiffColors::differenceCurrent() : TextDiffColors::padding();
    }

    QPalette palette = m_viewer->palette();
    palette.setColor(QPalette::Base, background);
    m_viewer->setPalette(palette);

    QList<QTextEdit::ExtraSelection> selections;
    QTextDocument* document = m_viewer->document();
    for (int row = 0; row < 2; ++row) {
        if (!m_rowBackgrounds[row].isValid())
            continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document->findBlockByNumber(row));
        selection.format.setBackground(m_rowBackgrounds[row]);
        // The cursor selects nothing; this property makes the background fill the full width of
        // its row, even when the row is empty.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(selection);
    }
    // The count includes the document's closing paragraph mark: "ab" above "cd" counts 6, and 5 is
    // the last position a cursor can take. The ranges are limited to it.
    const int end = document->characterCount() - 1;
    for (const StyleRange& range : m_ranges) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(std::min(range.start, end));
        selection.cursor.setPosition(std::min(range.start + range.length, end),
                                     QTextCursor::KeepAnchor);
        selection.format.setBackground(range.background);
        selection.format.setForeground(range.foreground);
        selections.append(selection);
    }
    m_viewer->setExtraSelections(selections);
    // The labels are kept in the strip, not in the document, so the ruler has to be told that they
    // may have changed.
    m_viewer->refreshRuler();
}

} // namespace Kelvane::TextView
