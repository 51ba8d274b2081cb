#include "curverouter.h"

#include "chartfigures.h"
#include "curvepath.h"

#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/modelformat.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Kelvane::BlockDiagram {

namespace {

/// The curve is sampled about once per this length.
constexpr double SAMPLE_SPACING = 10;

/// How far beyond the stored extent a curve may reach, for the difference between the
/// modelling tool's curves and these.
constexpr double EXTENT_MARGIN = 20;

/// The curve's points, at least 2, about one per SAMPLE_SPACING of its length; a curve that
/// cannot be sampled in finite ints is made the straight segment.
QPolygon sampledPoints(CurvePath& path)
{
    double length = path.curveLength();
    if (!std::isfinite(length)) {
        path.straighten();
        length = path.curveLength();
    }
    // Checked before the conversion: a huge curve is sampled more coarsely, not without end.
    const double samples = std::trunc(length / SAMPLE_SPACING);
    const int count = std::isfinite(samples) && samples < CurveRouter::MAX_POINTS
        ? std::max(static_cast<int>(samples), 2)
        : CurveRouter::MAX_POINTS;
    try {
        return path.samplePoints(count);
    } catch (const Core::IllegalArgument&) {
        // A point beyond the int range; the ends themselves are ints.
        path.straighten();
        return path.samplePoints(2);
    }
}

} // namespace

double CurveRouter::overshoot(const QPolygon& points, const QRectF& extent)
{
    double most = 0;
    for (const QPoint& point : points) {
        most = std::max({most, extent.left() - point.x(), point.x() - extent.right(),
                         extent.top() - point.y(), point.y() - extent.bottom()});
    }
    return most;
}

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

std::optional<QRectF> CurveRouter::storedExtent(const TransitionElement& transition)
{
    const Core::TreeNode* node = transition.node();
    if (!node)
        return std::nullopt;
    for (const auto& child : node->children()) {
        const auto* leaf = dynamic_cast<const Core::KeyValueLeaf*>(child.get());
        if (!leaf || leaf->name() != ModelFormat::TRANSITION_EXTENT_KEY)
            continue;
        static const QRegularExpression separator(QStringLiteral("[\\s,;\\[\\]\"]+"));
        const QStringList pieces = leaf->value().split(separator, Qt::SkipEmptyParts);
        if (pieces.size() != 4)
            return std::nullopt;
        double values[4] = {};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            values[i] = pieces[i].toDouble(&ok);
            if (!ok || !std::isfinite(values[i]))
                return std::nullopt;
        }
        const QRectF extent(QPointF(values[0], values[2]), QPointF(values[1], values[3]));
        if (!extent.isValid())
            return std::nullopt;
        return extent;
    }
    return std::nullopt;
}

QPolygon CurveRouter::curvePoints(const TransitionElement& transition)
{
    const SixNumberValue& source = transition.sourceGeometry();
    const SixNumberValue& destination = transition.destinationGeometry();
    const QPoint middle = transition.labelPosition();
    CurvePath path;
    path.buildCurve(source.point().x(), source.point().y(), source.firstReal(), source.secondReal(),
                    middle.x(), middle.y(), destination.point().x(), destination.point().y(),
                    destination.firstReal(), destination.secondReal());
    QPolygon points = sampledPoints(path);
    // The file stores the extent the modelling tool drew the curve in. A curve of ours that
    // leaves it far behind is not the drawn one (ends at a sharp angle ask for long
    // tangents): bent through the middle point instead, it stays by the ends and that point.
    const std::optional<QRectF> extent = storedExtent(transition);
    if (extent && overshoot(points, *extent) > EXTENT_MARGIN) {
        path.bendThrough(middle.x(), middle.y());
        points = sampledPoints(path);
    }
    return points;
}

QPolygon CurveRouter::curvePoints(QPoint start, QPointF startDirection, QPoint middle, QPoint end,
                                  QPointF endDirection)
{
    CurvePath path;
    path.buildCurve(start.x(), start.y(), startDirection.x(), startDirection.y(), middle.x(),
                    middle.y(), end.x(), end.y(), endDirection.x(), endDirection.y());
    return sampledPoints(path);
}

} // namespace Kelvane::BlockDiagram
