/*
 * Draws an annotation as a left-aligned label that sizes the whole item. refresh() turns the
 * model's text into drawable lines, measures them and gives the label bounds at the local origin;
 * the selection frame and boundingRect() then work from that one size. Mouse events go to the
 * click listener through the shared forwarding functions.
 */
#include "annotationfigure.h"

#include "figurecontext.h"

#include <differs/blockdiagram/model/annotationelement.h>

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>

namespace Kelvane::BlockDiagram {

AnnotationFigure::AnnotationFigure(AnnotationElement& annotation)
{
    m_text.setForeground(Qt::black);
    m_text.setFont(QGuiApplication::font());
    m_text.setTextAlignment(Qt::AlignLeft);
    refresh(annotation);
}

void AnnotationFigure::refresh(AnnotationElement& annotation)
{
    // Stored texts carry their line breaks as escapes, and tabs that would draw as boxes.
    static const QRegularExpression escapedBreak(QStringLiteral("\\\\n"));
    static const QRegularExpression tab(QStringLiteral("\t"));
    QString text = annotation.displayText();
    text.replace(escapedBreak, QStringLiteral("\n"));
    text.replace(tab, QStringLiteral("    "));
    m_text.setText(text);
    // The scene must hear of the change before m_size takes its new value, because boundingRect()
    // is computed from it.
    prepareGeometryChange();
    m_size = m_text.preferredSize();
    m_text.setBounds(QRect(QPoint(0, 0), m_size));
}

void AnnotationFigure::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void AnnotationFigure::setForeground(const QColor& colour)
{
    m_frameColour = colour;
    m_text.setForeground(colour);
    update();
}

QRectF AnnotationFigure::boundingRect() const
{
    return QRectF(QPointF(0, 0), QSizeF(m_size)).adjusted(-1, -1, 1, 1);
}

void AnnotationFigure::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    m_text.paint(*painter);
    if (m_selected) {
        painter->setPen(QPen(m_frameColour, 0));
        painter->setBrush(Qt::NoBrush);
        // One less each way, since drawRect covers one pixel more than its size: a 40 by 12 text
        // gets a 39 by 11 rectangle.
        painter->drawRect(QRect(QPoint(0, 0), m_size - QSize(1, 1)));
    }
}

void AnnotationFigure::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    forwardPress(m_clickListener, event);
}

void AnnotationFigure::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    forwardDoubleClick(m_clickListener, event);
}

} // namespace Kelvane::BlockDiagram
