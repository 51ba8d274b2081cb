/*
 * Transforms and draws glyphs, which are lists of shared, constant polylines laid out in a box of
 * 100 by 100 units. The functions that take a whole glyph leave it untouched and return a new one,
 * while rotate() and scale() replace the points of the polyline passed in. Results of coordinate
 * arithmetic go through checkedInt(), which throws instead of letting a value wrap around.
 * drawGlyph() fits a glyph into a rectangle, and the ScaledDrawing functions scale one shape and
 * pass it straight to the graphics.
 */
#include "glyphs.h"

#include "blockappearance.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <cmath>
#include <limits>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_notWhole("Not a whole number in range: %1");
const QLatin1String s_notQuarterTurn("Not a multiple of 90 degrees: %1");

int scaledCoordinate(int value, float factor)
{
    // Rounds toward zero: 33 at a factor of 0.5 gives 16, and -33 gives -16.
    return checkedInt(std::trunc(double(float(value) * factor)));
}

QPoint turned(const QPoint& p, Orientation orientation)
{
    // In 64 bits, so that points far outside the box cannot overflow.
    const qint64 x = p.x();
    const qint64 y = p.y();
    switch (orientation) {
    case Orientation::R0:
        return p;
    case Orientation::R90:
        // A clockwise quarter turn with y pointing down: (20, 10) becomes (90, 20). The x value
        // came from an int, so it needs no check on the way back.
        return QPoint(checkedInt(double(100 - y)), int(x));
    case Orientation::R180:
        // Both axes are reflected: (20, 10) becomes (80, 90).
        return QPoint(checkedInt(double(100 - x)), checkedInt(double(100 - y)));
    case Orientation::R270:
        // The inverse of the R90 case: (20, 10) becomes (10, 80).
        return QPoint(int(y), checkedInt(double(100 - x)));
    }
    throw Core::Checks::unhandledValue(orientation);
}

} // namespace

Glyph makeGlyph(std::initializer_list<std::initializer_list<QPoint>> polylines)
{
    Glyph glyph;
    glyph.reserve(polylines.size());
    // The polylines are constant and shared, so copying a glyph copies pointers and not points.
    for (const auto& points : polylines)
        glyph.push_back(std::make_shared<const Polyline>(points));
    return glyph;
}

int checkedInt(double value)
{
    // NaN would slip through the two range comparisons, hence the test for finite values.
    // Converting a double outside the range of int is undefined behaviour, so the check has to
    // come before the cast.
    if (!std::isfinite(value) || value < double(std::numeric_limits<int>::min())
        || value > double(std::numeric_limits<int>::max()))
        throw Core::IllegalArgument(QString(s_notWhole).arg(value));
    // The cast drops any fraction, 3.7 giving 3, so callers that need another rounding do it
    // first.
    return int(value);
}

// --- GlyphPainter -------------------------------------------------------------------------

void GlyphPainter::drawGlyph(Graphics& graphics, const QRect& bounds, const Glyph& glyph)
{
    // Two units are taken off each dimension and the origin moves in by one. With a width of 52
    // the factor is 0.5, so x values 0 and 100 land 1 and 51 units right of the left edge.
    const float sx = float(bounds.width() - 2) / 100.0F;
    const float sy = float(bounds.height() - 2) / 100.0F;
    // Every point is scaled before anything is drawn, so a failure leaves nothing half done.
    std::vector<Polyline> scaled;
    scaled.reserve(glyph.size());
    for (const auto& polyline : glyph)
        scaled.push_back(ScaledDrawing::scaledPoints(*polyline, sx, sy));
    // The 1 is added in double, so a rectangle at the largest int is refused instead of
    // overflowing.
    const int dx = checkedInt(double(bounds.x()) + 1);
    const int dy = checkedInt(double(bounds.y()) + 1);
    graphics.translate(dx, dy);
    for (const Polyline& points : scaled)
        graphics.drawPolyline(points);
    // Moves the origin back, so the caller's later drawing is not shifted.
    graphics.translate(-dx, -dy);
}

Orientation GlyphPainter::orientationOf(int angle)
{
    // The remainder keeps the sign of the angle, so -90 stays -90 and becomes 270 by the addition
    // below; 450 gives 90.
    int r = angle % 360;
    if (r < 0)
        r += 360;
    switch (r) {
    case 0:
        return Orientation::R0;
    case 90:
        return Orientation::R90;
    case 180:
        return Orientation::R180;
    case 270:
        return Orientation::R270;
    default:
        // The message shows the reduced angle: 405 is reported as 45.
        throw Core::IllegalArgument(QString(s_notQuarterTurn).arg(r));
    }
}

void GlyphPainter::rotate(Polyline& points, Orientation orientation)
{
    // The turned points are gathered separately, so if one is out of range the caller's polyline
    // is unchanged.
    Polyline result;
    result.reserve(points.size());
    for (const QPoint& p : points)
        result.push_back(turned(p, orientation));
    points = std::move(result);
}

Glyph GlyphPainter::rotateAll(const Glyph& glyph, int angle)
{
    // The angle is checked before any copying, so a wrong one is refused even for an empty glyph.
    const Orientation orientation = orientationOf(angle);
    Glyph result;
    result.reserve(glyph.size());
    for (const auto& polyline : glyph) {
        // A copy is needed because rotate() works in place and the original may be shared with
        // other glyphs.
        Polyline copy = *polyline;
        rotate(copy, orientation);
        result.push_back(std::make_shared<const Polyline>(std::move(copy)));
    }
    return result;
}

Glyph GlyphPainter::mirrorAll(const Glyph& glyph)
{
    Glyph result;
    result.reserve(glyph.size());
    for (const auto& polyline : glyph) {
        Polyline copy;
        // Reflects about the vertical centre line of the box: x 30 becomes 70, 50 stays, and y is
        // kept. The order of the points is kept too.
        copy.reserve(polyline->size());
        for (const QPoint& p : *polyline)
            copy.emplace_back(checkedInt(100.0 - double(p.x())), p.y());
        result.push_back(std::make_shared<const Polyline>(std::move(copy)));
    }
    return result;
}

void GlyphPainter::scale(Polyline& points, float sx, float sy)
{
    points = ScaledDrawing::scaledPoints(points, sx, sy);
}

Glyph GlyphPainter::scaleAll(const Glyph& glyph, float sx, float sy)
{
    Glyph result;
    result.reserve(glyph.size());
    for (const auto& polyline : glyph)
        result.push_back(
            std::make_shared<const Polyline>(ScaledDrawing::scaledPoints(*polyline, sx, sy)));
    return result;
}

Glyph GlyphPainter::translateAll(const Glyph& glyph, int dx, int dy)
{
    Glyph result;
    result.reserve(glyph.size());
    for (const auto& polyline : glyph) {
        Polyline copy;
        // The sums are formed in double, where adding two ints is exact, and checked afterwards.
        copy.reserve(polyline->size());
        for (const QPoint& p : *polyline)
            copy.emplace_back(checkedInt(double(p.x()) + dx), checkedInt(double(p.y()) + dy));
        result.push_back(std::make_shared<const Polyline>(std::move(copy)));
    }
    return result;
}

// --- ScaledDrawing ------------------------------------------------------------------------

Polyline ScaledDrawing::scaledPoints(const Polyline& points, float sx, float sy)
{
    // Points are rounded toward zero, while scaledRectangle() rounds down, so they differ for
    // negative values: -3 at 0.5 gives -1 here and -2 there.
    Polyline result;
    result.reserve(points.size());
    for (const QPoint& p : points)
        result.emplace_back(scaledCoordinate(p.x(), sx), scaledCoordinate(p.y(), sy));
    return result;
}

QRect ScaledDrawing::scaledRectangle(const QRect& rect, float sx, float sy)
{
    // The corners are scaled and rounded down, so that neighbouring shapes stay joined.
    const double left = std::floor(double(rect.x()) * double(sx));
    const double top = std::floor(double(rect.y()) * double(sy));
    // The far edge is scaled, not the width. At 0.5, a rectangle at x 3 with width 3 runs from 1
    // to 3, and its neighbour at x 6 starts at 3. Scaling the width alone would give 1 and leave a
    // gap.
    const double right = std::floor((double(rect.x()) + double(rect.width())) * double(sx));
    const double bottom = std::floor((double(rect.y()) + double(rect.height())) * double(sy));
    return QRect(checkedInt(left), checkedInt(top), checkedInt(right - left),
                 checkedInt(bottom - top));
}

void ScaledDrawing::arc(const QRect& rect, float sx, float sy, int start, int extent,
                        Graphics& graphics)
{
    const QRect r = scaledRectangle(rect, sx, sy);
    // The box is scaled, while start and extent are handed on as they are.
    graphics.drawArc(r.x(), r.y(), r.width(), r.height(), start, extent);
}

void ScaledDrawing::oval(const QRect& rect, float sx, float sy, Graphics& graphics)
{
    const QRect r = scaledRectangle(rect, sx, sy);
    graphics.drawOval(r.x(), r.y(), r.width(), r.height());
}

void ScaledDrawing::rectangle(const QRect& rect, float sx, float sy, Graphics& graphics)
{
    const QRect r = scaledRectangle(rect, sx, sy);
    graphics.drawRectangle(r.x(), r.y(), r.width(), r.height());
}

void ScaledDrawing::roundRectangle(const QRect& rect, int arcWidth, int arcHeight, float sx,
                                   float sy, Graphics& graphics)
{
    const QRect r = scaledRectangle(rect, sx, sy);
    // The corner sizes are scaled as plain lengths, each with its own axis factor, so unequal
    // factors stretch the corners along with the box.
    graphics.drawRoundRectangle(r.x(), r.y(), r.width(), r.height(), scaledCoordinate(arcWidth, sx),
                                scaledCoordinate(arcHeight, sy));
}

void ScaledDrawing::polygon(const Polyline& points, float sx, float sy, Graphics& graphics)
{
    // The scaled points are a temporary list, so the caller's shape can be drawn again at another
    // size without accumulating rounding.
    graphics.drawPolygon(scaledPoints(points, sx, sy));
}

void ScaledDrawing::polyline(const Polyline& points, float sx, float sy, Graphics& graphics)
{
    graphics.drawPolyline(scaledPoints(points, sx, sy));
}

} // namespace Kelvane::BlockDiagram
