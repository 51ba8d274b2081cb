#include "curvepath.h"

#include <differs/blockdiagram/model/glyphs.h>

#include <core/services/failures/failures.h>

#include <Eigen/Dense>

#include <cmath>

namespace Kelvane::BlockDiagram {

namespace {

/// The difference below which two direction ratios count as equal; the solve needs them apart.
constexpr double MIN_RATIO_GAP = 0.2;
constexpr int LENGTH_CHORDS = 20;
/// Below this sine of the angle between them, two end directions count as parallel.
constexpr double PARALLEL_SINE = 0.05;

int sign(double value)
{
    return (value > 0) - (value < 0);
}

/// Whether the start direction and the stored end direction (pointing out of the
/// destination) point the same way: the curve leaves and enters on the same side, a U.
bool sameWay(double dx0, double dy0, double dx1, double dy1)
{
    const double lengths = std::hypot(dx0, dy0) * std::hypot(dx1, dy1);
    if (!(lengths > 0) || !std::isfinite(lengths))
        return false;
    const double sine = (dx0 * dy1 - dy0 * dx1) / lengths;
    const double cosine = (dx0 * dx1 + dy0 * dy1) / lengths;
    return std::abs(sine) < PARALLEL_SINE && cosine > 0;
}

/// Turns a tangent component against the direction component when `against`, else along it;
/// a zero stays +0.
double oriented(double tangent, double direction, bool against)
{
    const bool same = sign(tangent) == sign(direction);
    return (same == against ? -tangent : tangent) + 0.0;
}

} // namespace

void CurvePath::buildCurve(double x0, double y0, double dx0, double dy0, double mx, double my,
                           double x1, double y1, double dx1, double dy1)
{
    m_x0 = x0;
    m_y0 = y0;
    m_x1 = x1;
    m_y1 = y1;
    if (sameWay(dx0, dy0, dx1, dy1)) {
        // The tangents along the two directions cannot reach the point (their system is
        // singular); pushed apart they dive far beyond it.
        bendThrough(mx, my);
        return;
    }

    // IEEE division on purpose: a zero component gives an infinite ratio, (0, 0) an undefined one.
    double s0 = dx0 / dy0;
    double t0 = dy0 / dx0;
    double s1 = dx1 / dy1;
    double t1 = dy1 / dx1;
    if (std::isnan(s0) && std::isnan(t0)) {
        s0 = -s1;
        t0 = -t1;
    } else if (std::isnan(s1) && std::isnan(t1)) {
        s1 = -s0;
        t1 = -t0;
    }
    // Equal ratios make the system singular; an undefined difference compares false.
    if (std::abs(s1 - s0) < MIN_RATIO_GAP)
        s1 = s0 + MIN_RATIO_GAP;
    if (std::abs(t1 - t0) < MIN_RATIO_GAP)
        t1 = t0 + MIN_RATIO_GAP;

    // Unknowns (mx0, mx1, my0, my1): the point at t = 0.5 in x and y, and each tangent
    // parallel to its direction.
    Eigen::Matrix4d a = Eigen::Matrix4d::Zero();
    Eigen::Vector4d b;
    a(0, 0) = H10_HALF;
    a(0, 1) = H11_HALF;
    b(0) = mx - H00_HALF * x0 - H01_HALF * x1;
    a(1, 2) = H10_HALF;
    a(1, 3) = H11_HALF;
    b(1) = my - H00_HALF * y0 - H01_HALF * y1;
    if (std::abs(s0) < std::abs(t0)) {
        a(2, 0) = -1;
        a(2, 2) = s0;
    } else {
        a(2, 0) = t0;
        a(2, 2) = -1;
    }
    b(2) = 0;
    if (std::abs(s1) < std::abs(t1)) {
        a(3, 1) = -1;
        a(3, 3) = s1;
    } else {
        a(3, 1) = t1;
        a(3, 3) = -1;
    }
    b(3) = 0;
    const Eigen::Vector4d u = a.partialPivLu().solve(b);
    if (!u.allFinite()) {
        // Both directions (0, 0), or ratios that reach the solve undefined: no curve to fit.
        straighten();
        return;
    }
    m_mx0 = u(0);
    m_mx1 = u(1);
    m_my0 = u(2);
    m_my1 = u(3);

    if (dx0 == 0)
        m_mx0 = 0;
    if (dy0 == 0)
        m_my0 = 0;
    if (dx1 == 0)
        m_mx1 = 0;
    if (dy1 == 0)
        m_my1 = 0;

    // The start tangent points along the start direction, the end tangent against the end
    // direction (which the file stores pointing out of the destination node).
    m_mx0 = oriented(m_mx0, dx0, false);
    m_my0 = oriented(m_my0, dy0, false);
    m_mx1 = oriented(m_mx1, dx1, true);
    m_my1 = oriented(m_my1, dy1, true);
}

void CurvePath::bendThrough(double mx, double my)
{
    // At t = 0.5: (x0 + x1) / 2 + (m0 - m1) / 8 is the point.
    const double stepX = mx - (m_x0 + m_x1) / 2;
    const double stepY = my - (m_y0 + m_y1) / 2;
    m_mx0 = 4 * stepX;
    m_my0 = 4 * stepY;
    m_mx1 = -4 * stepX;
    m_my1 = -4 * stepY;
}

void CurvePath::straighten()
{
    m_mx0 = 0;
    m_my0 = 0;
    m_mx1 = 0;
    m_my1 = 0;
}

bool CurvePath::isFinite() const
{
    for (const double value : {m_x0, m_y0, m_x1, m_y1, m_mx0, m_my0, m_mx1, m_my1}) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

QPointF CurvePath::pointAt(double t) const
{
    const double a = h00(t);
    const double b = h10(t);
    const double c = h01(t);
    const double d = h11(t);
    return {m_x0 * a + m_mx0 * b + m_x1 * c + m_mx1 * d,
            m_y0 * a + m_my0 * b + m_y1 * c + m_my1 * d};
}

double CurvePath::curveLength() const
{
    double length = 0;
    QPointF previous = pointAt(0);
    for (int i = 1; i <= LENGTH_CHORDS; ++i) {
        const QPointF next = pointAt(double(i) / LENGTH_CHORDS);
        length += std::hypot(next.x() - previous.x(), next.y() - previous.y());
        previous = next;
    }
    return length;
}

QPolygon CurvePath::samplePoints(int count) const
{
    if (count < 2)
        throw Core::IllegalArgument(QStringLiteral("Too few points for a curve: %1").arg(count));
    const double step = 1.0 / (count - 1);
    QPolygon points;
    points.reserve(count);
    double t = 0;
    for (int i = 0; i < count; ++i) {
        const QPointF point = pointAt(t);
        points << QPoint(checkedInt(std::floor(point.x() + 0.5)),
                         checkedInt(std::floor(point.y() + 0.5)));
        t += step;
    }
    return points;
}

QString CurvePath::toString() const
{
    return QStringLiteral("start (%1, %2) end (%3, %4)")
        .arg(m_mx0)
        .arg(m_my0)
        .arg(m_mx1)
        .arg(m_my1);
}

} // namespace Kelvane::BlockDiagram
