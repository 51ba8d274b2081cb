/*
 * Turns a small template into the fixed points drawn at an end of a line: place() scales each
 * template point, rotates it to the line's direction and rounds it, and paint() draws the stored
 * points.
 */
#include "decoration.h"

#include <differs/blockdiagram/model/glyphs.h>

#include <QPainter>

#include <cmath>

namespace Kelvane::BlockDiagram {

Decoration::Decoration(Kind kind, QPolygonF shape, QPointF scale)
    : m_kind(kind)
    , m_template(std::move(shape))
    , m_scale(scale)
{ }

QPolygonF Decoration::tipTemplate()
{
    return QPolygonF {QPointF(-1, 1), QPointF(0, 0), QPointF(-1, -1)};
}

QPolygonF Decoration::squareTemplate()
{
    return QPolygonF {QPointF(-1, -1), QPointF(-1, 1), QPointF(1, 1), QPointF(1, -1)};
}

// With the tip template at scale (3, 3), location (10, 0) and reference (0, 0) the angle is 0 and
// the points are (7, 3), (10, 0) and (7, -3). When both points coincide, the shape is left
// unturned.
void Decoration::place(QPoint location, QPoint reference)
{
    const QPoint direction = location - reference;
    const double angle
        = direction.isNull() ? 0.0 : std::atan2(double(direction.y()), double(direction.x()));
    const double cos = std::cos(angle);
    const double sin = std::sin(angle);
    m_points.resize(m_template.size());
    for (qsizetype i = 0; i < m_template.size(); ++i) {
        const double x = m_template[i].x() * m_scale.x();
        const double y = m_template[i].y() * m_scale.y();
        m_points[i] = QPoint(location.x() + checkedInt(std::floor(x * cos - y * sin + 0.5)),
                             location.y() + checkedInt(std::floor(x * sin + y * cos + 0.5)));
    }
}

void Decoration::paint(QPainter& painter) const
{
    if (m_kind == Polyline) {
        painter.drawPolyline(m_points);
    } else {
        // Filled in the pen's colour; the brush is cleared afterwards so that later shapes are not
        // filled.
        painter.setBrush(painter.pen().color());
        painter.drawPolygon(m_points);
        painter.setBrush(Qt::NoBrush);
    }
}

} // namespace Kelvane::BlockDiagram
