/*
 * Declares the scene item for one annotation, which holds its own text, size, selection and colour
 * and reads the element only when built or refreshed. A change of the model therefore shows only
 * after refresh(), while the setters for selection and colour ask for a repaint themselves.
 */
#pragma once

#include "labelfigure.h"

#include <differs/blockdiagram/views/views_export.h>

#include <QGraphicsItem>

namespace Kelvane::BlockDiagram {

class AnnotationElement;
class ClickListener;

/// A free text of a diagram level, framed while selected.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT AnnotationFigure : public QGraphicsItem
{
public:
    explicit AnnotationFigure(AnnotationElement& annotation);

    void refresh(AnnotationElement& annotation);
    /// The text's extent.
    QSize preferredSize() const { return m_size; }
    const LabelFigure& text() const { return m_text; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setForeground(const QColor& colour);
    void setClickListener(ClickListener* listener) { m_clickListener = listener; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    LabelFigure m_text;
    // Colours the frame until setForeground() replaces it; the text starts black instead.
    QColor m_frameColour = QColor(64, 64, 64);
    QSize m_size;
    bool m_selected = false;
    // Not owned; while it is null, presses and double clicks are ignored.
    ClickListener* m_clickListener = nullptr;
};

} // namespace Kelvane::BlockDiagram
