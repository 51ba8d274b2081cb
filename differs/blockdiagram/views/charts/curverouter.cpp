#include "curverouter.h"

#include "chartfigures.h"
#include "curvepath.h"

#include <differs/blockdiagram/model/chartobjects.h>

#include <core/services/failures/failures.h>

#include <algorithm>
#include <cmath>

namespace Kelvane::BlockDiagram {

namespace {

/// The curve is sampled about once per this length.
constexpr double SAMPLE_SPACING = 10;

} // namespace

CurveRouter::~CurveRouter() = default;

const TransitionElement* CurveRouter::constraint(const TransitionFigure* connection) const
{
    return m_constraints.value(connection);
}

void CurveRouter::setConstraint(const TransitionFigure* connection,
                                const TransitionElement* element)
{
    m_constraints.insert(connection, element);
}

void CurveRouter::remove(const TransitionFigure* connection)
{
    m_constraints.remove(connection);
}

void CurveRouter::route(TransitionFigure& connection)
{
    const TransitionElement* transition = constraint(&connection);
    if (!transition)
        return;
    connection.setPoints(curvePoints(*transition));
}

QPolygon CurveRouter::curvePoints(const TransitionElement& transition)
{
    const SixNumberValue& source = transition.sourceGeometry();
    const SixNumberValue& destination = transition.destinationGeometry();
    return curvePoints(source.point(), QPointF(source.firstReal(), source.secondReal()),
                       transition.labelPosition(), destination.point(),
                       QPointF(destination.firstReal(), destination.secondReal()));
}

QPolygon CurveRouter::curvePoints(QPoint start, QPointF startDirection, QPoint middle, QPoint end,
                                  QPointF endDirection)
{
    CurvePath path;
    path.buildCurve(start.x(), start.y(), startDirection.x(), startDirection.y(), middle.x(),
                    middle.y(), end.x(), end.y(), endDirection.x(), endDirection.y());
    double length = path.curveLength();
    if (!std::isfinite(length)) {
        path.straighten();
        length = path.curveLength();
    }
    // Checked before the conversion: a huge curve is sampled more coarsely, not without end.
    const double samples = std::trunc(length / SAMPLE_SPACING);
    const int count = std::isfinite(samples) && samples < MAX_POINTS
        ? std::max(static_cast<int>(samples), 2)
        : MAX_POINTS;
    try {
        return path.samplePoints(count);
    } catch (const Core::IllegalArgument&) {
        // A point beyond the int range; the ends themselves are ints.
        path.straighten();
        return path.samplePoints(2);
    }
}

} // namespace Kelvane::BlockDiagram
