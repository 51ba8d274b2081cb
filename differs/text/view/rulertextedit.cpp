#include "rulertextedit.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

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

QRect RulerTextEdit::lineRect(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return {};
    return blockBoundingGeometry(block).translated(contentOffset()).toAlignedRect();
}

void RulerTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_ruler->setGeometry(area.left(), area.top(), m_rulerWidth, area.height());
}

void RulerTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_rulerWidth = -1;
        refreshRuler();
    }
}

void RulerTextEdit::paintRuler(QPaintEvent* event)
{
    QPainter painter(m_ruler);
    painter.fillRect(event->rect(), rulerBackground());
    painter.setPen(rulerForeground());
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    const QPointF offset = contentOffset();
    const int right = m_ruler->width() - 4;
    while (block.isValid()) {
        const QRectF area = blockBoundingGeometry(block).translated(offset);
        if (area.top() > event->rect().bottom())
            break;
        if (area.bottom() >= event->rect().top()) {
            painter.drawText(QRectF(0, area.top(), right, area.height()),
                             Qt::AlignRight | Qt::AlignVCenter, rulerText(block.blockNumber()));
        }
        block = block.next();
    }
}

} // namespace Kelvane::TextView
