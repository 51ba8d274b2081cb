#include "rulertextedit.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QVariant>

namespace Kelvane::TextView {

class RulerWidget : public QWidget
{
public:
    explicit RulerWidget(RulerTextEdit& edit)
        : QWidget(&edit)
        , m_edit(edit)
    { }

protected:
    void paintEvent(QPaintEvent* event) override { m_edit.paintRuler(event); }

private:
    RulerTextEdit& m_edit;
};

RulerTextEdit::RulerTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_ruler(new RulerWidget(*this))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_ruler->scroll(0, dy);
        else
            m_ruler->update(0, rect.y(), m_ruler->width(), rect.height());
    });
}

RulerTextEdit::~RulerTextEdit() = default;

QColor RulerTextEdit::rulerBackground() const
{
    return palette().color(QPalette::Window);
}

QColor RulerTextEdit::rulerForeground() const
{
    return Qt::black;
}

void RulerTextEdit::refreshRuler()
{
    const int width = fontMetrics().horizontalAdvance(widestRulerText()) + 8;
    if (width != m_rulerWidth) {
        m_rulerWidth = width;
        setViewportMargins(width, 0, 0, 0);
        const QRect area = contentsRect();
        m_ruler->setGeometry(area.left(), area.top(), width, area.height());
    }
    m_ruler->update();
}

int RulerTextEdit::lineHeight() const
{
    return fontMetrics().lineSpacing();
}

const char* const RulerTextEdit::LINES_PER_BLOCK = "kelvane-lines-per-block";

bool RulerTextEdit::groupedLines(const QTextDocument& document)
{
    return document.property(LINES_PER_BLOCK).toInt() > 1;
}

bool RulerTextEdit::keepsLayoutThrough(const QResizeEvent& event) const
{
    const QTextDocument& text = *document();
    // Lines never wrap, so a new width changes no line; laying every block out again would
    // only forget how many lines each holds.
    if (groupedLines(text))
        return true;
    // Aligned to the left, lines keep their places at any width (the plain text layout aligns
    // right-to-left lines by the document's option as well). What a width still sets is the
    // least the horizontal scroll bar offers, which must not pass the viewport: that width
    // was the viewport's when the lines were last laid out, so a viewport that has grown
    // since, or that holds everything laid out, leaves no scroll range over nothing.
    constexpr Qt::Alignment followsWidth = Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
    if (text.defaultTextOption().alignment() & followsWidth)
        return false;
    const int before = event.oldSize().width();
    const int after = event.size().width();
    return (before >= 0 && after > before)
        || after >= text.documentLayout()->documentSize().width();
}

std::pair<int, int> RulerTextEdit::lineAt(const QTextDocument& document, int offset)
{
    const QTextBlock block = document.findBlock(offset);
    if (!block.isValid())
        return {-1, 0};
    if (!groupedLines(document))
        return {block.blockNumber(), block.position()};
    const QString text = block.text().left(offset - block.position());
    return {block.firstLineNumber() + int(text.count(QChar::LineSeparator)),
            block.position() + int(text.lastIndexOf(QChar::LineSeparator)) + 1};
}

namespace {

/// The area of the line with the index `index` in a block whose area is `block`.
QRectF lineArea(const QTextBlock& textBlock, const QRectF& block, int index)
{
    const QTextLayout* layout = textBlock.layout();
    if (!layout || layout->lineCount() <= 1)
        return block;
    if (index < 0 || index >= layout->lineCount())
        return {};
    const QTextLine line = layout->lineAt(index);
    // The last line reaches the block's end, as a one-line block does (the document's
    // margin below the last line).
    const qreal bottom = index + 1 == layout->lineCount() ? block.bottom()
                                                          : block.top() + line.y() + line.height();
    return QRectF(block.left(), block.top() + line.y(), block.width(),
                  bottom - block.top() - line.y());
}

} // namespace

QRect RulerTextEdit::lineRect(int line) const
{
    const QTextDocument& text = *document();
    const QTextBlock block
        = groupedLines(text) ? text.findBlockByLineNumber(line) : text.findBlockByNumber(line);
    if (!block.isValid() || line < 0)
        return {};
    const QRectF area = blockBoundingGeometry(block).translated(contentOffset());
    return lineArea(block, area, line - block.firstLineNumber()).toAlignedRect();
}

void RulerTextEdit::forEachShownLine(int top, int bottom,
                                     const std::function<void(int, const QRectF&)>& paint) const
{
    const bool grouped = groupedLines(*document());
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF area = blockBoundingGeometry(block).translated(offset);
        if (area.top() > bottom)
            break;
        if (area.bottom() < top)
            continue;
        if (!grouped) {
            paint(block.blockNumber(), area);
            continue;
        }
        const int first = block.firstLineNumber();
        const int count = std::max(1, block.layout()->lineCount());
        for (int index = 0; index < count; ++index) {
            const QRectF line = lineArea(block, area, index);
            if (line.top() > bottom)
                break;
            if (line.bottom() >= top)
                paint(first + index, line);
        }
    }
}

void RulerTextEdit::refreshLineCounts()
{
    QTextDocument& text = *document();
    if (!groupedLines(text))
        return;
    bool changed = false;
    for (QTextBlock block = text.firstBlock(); block.isValid(); block = block.next()) {
        const int lines = int(block.text().count(QChar::LineSeparator)) + 1;
        if (block.isVisible() && block.lineCount() != lines) {
            block.setLineCount(lines);
            changed = true;
        }
    }
    if (!changed)
        return;
    // The scroll bars follow the new count: a resize to the same size fits them without
    // laying anything out.
    QResizeEvent same(viewport()->size(), viewport()->size());
    QPlainTextEdit::resizeEvent(&same);
}

void RulerTextEdit::resizeEvent(QResizeEvent* event)
{
    if (event->oldSize().width() != event->size().width() && keepsLayoutThrough(*event)) {
        QResizeEvent sameWidth(event->size(),
                               QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&sameWidth);
    } else {
        QPlainTextEdit::resizeEvent(event);
    }
    const QRect area = contentsRect();
    m_ruler->setGeometry(area.left(), area.top(), m_rulerWidth, area.height());
    // A pane shown its caret while it was still less than a line high scrolled into the
    // caret's block of several lines, hiding the caret's line; with room, it shows it again.
    const int twoLines = 2 * lineHeight();
    if (groupedLines(*document()) && event->oldSize().height() < twoLines
        && event->size().height() >= twoLines)
        ensureCursorVisible();
}

void RulerTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_rulerWidth = -1;
        refreshRuler();
        // The new font clears every line's layout but not the widest width laid out, which the
        // horizontal scroll bar would go on offering; laying the lines out for the viewport
        // forgets it. Blocks of several lines would forget their counts of lines as well.
        if (!groupedLines(*document())) {
            QResizeEvent relayout(viewport()->size(), QSize(-1, viewport()->height()));
            QPlainTextEdit::resizeEvent(&relayout);
        }
    }
}

void RulerTextEdit::paintRuler(QPaintEvent* event)
{
    QPainter painter(m_ruler);
    painter.fillRect(event->rect(), rulerBackground());
    painter.setPen(rulerForeground());
    painter.setFont(font());
    const int right = m_ruler->width() - 4;
    forEachShownLine(event->rect().top(), event->rect().bottom(),
                     [&](int line, const QRectF& area) {
                         painter.drawText(QRectF(0, area.top(), right, area.height()),
                                          Qt::AlignRight | Qt::AlignVCenter, rulerText(line));
                     });
}

} // namespace Kelvane::TextView
