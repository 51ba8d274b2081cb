#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <QHash>
#include <QPointF>
#include <QPolygon>
#include <QRectF>

#include <optional>

namespace Kelvane::BlockDiagram {

class TransitionElement;
class TransitionFigure;

/// Computes the points of the transitions of a chart view: a smooth curve from the
/// transition's source end to its destination end through its label position, sampled
/// about every 10 units. The curve depends on the model alone; no anchor is asked. UI
/// thread; keeps no figure alive.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT CurveRouter
{
public:
    /// The most points a curve is sampled into, whatever its length.
    static constexpr int MAX_POINTS = 10000;

    CurveRouter() = default;
    CurveRouter(const CurveRouter&) = delete;
    CurveRouter& operator=(const CurveRouter&) = delete;
    virtual ~CurveRouter();

    /// The transition a figure is routed by; null when none was given.
    const TransitionElement* constraint(const TransitionFigure* connection) const;
    void setConstraint(const TransitionFigure* connection, const TransitionElement* element);
    void remove(const TransitionFigure* connection);
    /// Gives the figure the points of its transition's curve; a figure without a transition
    /// keeps its points. Throws what reading the transition's geometry throws.
    virtual void route(TransitionFigure& connection);

    /// The points of the transition's curve: at least 2, one per 10 units of its length.
    /// A curve whose tangents or points cannot be computed in finite ints is the straight
    /// segment between its ends.
    static QPolygon curvePoints(const TransitionElement& transition);
    /// The extent the file stores for the transition's curve ("dataLimits", left, right, top
    /// and bottom); none when it stores none or one that does not read as four numbers.
    static std::optional<QRectF> storedExtent(const TransitionElement& transition);
    /// How far the points reach beyond the rectangle; 0 when all lie inside.
    static double overshoot(const QPolygon& points, const QRectF& extent);
    /// The same from the ends' points and directions and the point the curve should pass
    /// halfway.
    static QPolygon curvePoints(QPoint start, QPointF startDirection, QPoint middle, QPoint end,
                                QPointF endDirection);

private:
    QHash<const TransitionFigure*, const TransitionElement*> m_constraints;
};

} // namespace Kelvane::BlockDiagram
