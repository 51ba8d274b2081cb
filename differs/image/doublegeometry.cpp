/*
 * Does the coordinate arithmetic for points and rectangles in doubles. The mutating methods change
 * the object in place and return it, so that calls chain, while intersection() works on a copy.
 * Rectangles are mapped and intersected through their edges or corners, then stored again as
 * corner and size. Values that are not finite are carried along, and toInt() bounds them where an
 * int is needed.
 */
#include "doublegeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kelvane::Image {

namespace {

// IEEE minimum and maximum: a NaN operand gives NaN (std::min would keep the other value).
double ieeeMin(double a, double b)
{
    // A comparison with NaN is false, so without this test a NaN in `a` alone would return `b`.
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    return a < b ? a : b;
}

double ieeeMax(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    return a > b ? a : b;
}

} // namespace

int toInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The range tests precede the cast: 3e9 gives 2147483647, and infinities end in these tests as
    // well.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

DoublePoint& DoublePoint::add(const DoublePoint& p)
{
    x += p.x;
    y += p.y;
    return *this;
}

DoublePoint& DoublePoint::subtract(const DoublePoint& p)
{
    x -= p.x;
    y -= p.y;
    return *this;
}

DoublePoint& DoublePoint::scale(double factor)
{
    x *= factor;
    y *= factor;
    return *this;
}

DoublePoint& DoublePoint::set(double newX, double newY)
{
    x = newX;
    y = newY;
    return *this;
}

// Linear on each axis: with `from` (0, 0, 100, 50) and `to` (10, 0, 200, 100), the point (50, 25)
// becomes (110, 50). A `from` of zero width or height divides by zero and leaves a coordinate that
// isFinite() reports.
DoublePoint& DoublePoint::mapBetween(const DoubleRect& from, const DoubleRect& to)
{
    x = to.x + to.width * (x - from.x) / from.width;
    y = to.y + (y - from.y) * to.height / from.height;
    return *this;
}

bool DoublePoint::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y);
}

QString DoublePoint::toString() const
{
    return QStringLiteral("DoublePoint(%1, %2)").arg(x).arg(y);
}

DoubleRect DoubleRect::intersection(const DoubleRect& r) const
{
    DoubleRect result = *this;
    return result.intersect(r);
}

QRect DoubleRect::toRectangle() const
{
    return QRect(toInt(std::floor(x)), toInt(std::floor(y)), toInt(std::floor(width)),
                 toInt(std::floor(height)));
}

DoubleRect& DoubleRect::intersect(const DoubleRect& r)
{
    const double left = ieeeMax(x, r.x);
    const double right = ieeeMin(x + width, r.x + r.width);
    const double top = ieeeMax(y, r.y);
    const double bottom = ieeeMin(y + height, r.y + r.height);
    // Touching edges pass this strict test: (0, 0, 10, 10) and (10, 0, 5, 10) give (10, 0, 0, 10),
    // empty but still in place. A NaN difference passes too and so reaches the result.
    if (right - left < 0 || bottom - top < 0)
        return set(0, 0, 0, 0);
    return set(left, top, right - left, bottom - top);
}

DoubleRect& DoubleRect::setCentre(const DoublePoint& p)
{
    x = p.x - width / 2;
    y = p.y - height / 2;
    return *this;
}

DoubleRect& DoubleRect::scaleSize(double factor)
{
    width *= factor;
    height *= factor;
    return *this;
}

void DoubleRect::truncateInto(QRect& r) const
{
    // Differs from toRectangle() below zero: -1.5 becomes -1 here and -2 there.
    r = QRect(toInt(x), toInt(y), toInt(width), toInt(height));
}

DoubleRect& DoubleRect::set(double newX, double newY, double newWidth, double newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    return *this;
}

DoubleRect& DoubleRect::fromRectangle(const QRect& r)
{
    return set(r.x(), r.y(), r.width(), r.height());
}

DoubleRect& DoubleRect::mapBetween(const DoubleRect& from, const DoubleRect& to)
{
    // Copies of the corners are mapped before set() writes, so `from` or `to` may be this
    // rectangle itself.
    DoublePoint topLeftCorner = topLeft();
    DoublePoint bottomRightCorner = bottomRight();
    topLeftCorner.mapBetween(from, to);
    bottomRightCorner.mapBetween(from, to);
    return set(topLeftCorner.x, topLeftCorner.y, bottomRightCorner.x - topLeftCorner.x,
               bottomRightCorner.y - topLeftCorner.y);
}

bool DoubleRect::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

QString DoubleRect::toString() const
{
    return QStringLiteral("DoubleRect(%1, %2, %3, %4)").arg(x).arg(y).arg(width).arg(height);
}

} // namespace Kelvane::Image
