#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <QPointF>
#include <QPolygon>
#include <QPolygonF>

class QPainter;

namespace Kelvane::BlockDiagram {

/// A shape at one end of a polyline, made from a template scaled and turned along the last
/// segment; kept as points so that painting computes nothing.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT Decoration
{
public:
    enum Kind { Polyline, Polygon };

    Decoration(Kind kind, QPolygonF shape, QPointF scale);
    /// The open tip: (−1, 1), (0, 0), (−1, −1).
    static QPolygonF tipTemplate();
    /// The small square around the point.
    static QPolygonF squareTemplate();

    Kind kind() const { return m_kind; }
    QPointF scale() const { return m_scale; }
    /// Places the template at `location`, its x axis pointing away from `reference`.
    /// Throws IllegalArgument when a placed coordinate is no int.
    void place(QPoint location, QPoint reference);
    /// The placed points in scene coordinates.
    const QPolygon& points() const { return m_points; }
    void paint(QPainter& painter) const;

private:
    Kind m_kind;
    QPolygonF m_template;
    QPointF m_scale;
    QPolygon m_points;
};

} // namespace Kelvane::BlockDiagram
