#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <QPointF>
#include <QPolygon>
#include <QString>

namespace Kelvane::BlockDiagram {

/// A cubic Hermite curve in x and y over t from 0 to 1, from a start point to an end point,
/// whose tangents lie along the directions stored at its ends and whose lengths make it pass
/// through a given point halfway. Plain value; any thread.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT CurvePath
{
public:
    /// The Hermite basis at t = 0.5: h00, h10, h01 and h11.
    static constexpr double H00_HALF = 0.5;
    static constexpr double H10_HALF = 0.125;
    static constexpr double H01_HALF = 0.5;
    static constexpr double H11_HALF = -0.125;

    /// Sets the ends and solves for the tangents: start point and direction, the point at
    /// t = 0.5, end point and direction. When the solution is not finite (both directions
    /// (0, 0) give 0 / 0), the tangents are 0 and the curve is the straight segment. Ends
    /// that point the same way (a U below or beside two nodes) have no such solution: they
    /// get the symmetric bend through the point (bendThrough).
    void buildCurve(double x0, double y0, double dx0, double dy0, double mx, double my, double x1,
                    double y1, double dx1, double dy1);
    /// The sum of the 20 chords between the points at t = 0, 0.05, ..., 1.
    double curveLength() const;
    /// `count` points (at least 2) at equal steps of t from 0 to 1, each coordinate rounded
    /// to ⌊v + 0.5⌋. Throws IllegalArgument for a count below 2 and for a coordinate that is
    /// not finite or lies outside the int range.
    QPolygon samplePoints(int count) const;
    /// The point at t, unrounded.
    QPointF pointAt(double t) const;
    /// Keeps the ends and gives the curve equal and opposite tangents, four times the step
    /// from the ends' centre to the point, so that it passes the point at t = 0.5 and stays
    /// near the triangle of the ends and the point.
    void bendThrough(double mx, double my);
    /// Makes the tangents 0: the straight segment between the ends.
    void straighten();
    /// Whether every field is finite.
    bool isFinite() const;

    double x0() const { return m_x0; }
    double y0() const { return m_y0; }
    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double mx0() const { return m_mx0; }
    double my0() const { return m_my0; }
    double mx1() const { return m_mx1; }
    double my1() const { return m_my1; }

    /// "start (mx0, my0) end (mx1, my1)".
    QString toString() const;

    static double h00(double t) { return 2 * t * t * t - 3 * t * t + 1; }
    static double h10(double t) { return t * t * t - 2 * t * t + t; }
    static double h01(double t) { return -2 * t * t * t + 3 * t * t; }
    static double h11(double t) { return t * t * t - t * t; }

private:
    double m_x0 = 0;
    double m_y0 = 0;
    double m_x1 = 0;
    double m_y1 = 0;
    double m_mx0 = 0;
    double m_my0 = 0;
    double m_mx1 = 0;
    double m_my1 = 0;
};

} // namespace Kelvane::BlockDiagram
