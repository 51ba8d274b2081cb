#pragma once

#include <differs/image/image_export.h>

#include <QRect>
#include <QString>

namespace Kelvane::Image {

class DoubleRect;

/// A point of image or screen coordinates in floating point.
class KELVANE_DIFFERS_IMAGE_EXPORT DoublePoint
{
public:
    DoublePoint() = default;
    DoublePoint(double px, double py)
        : x(px)
        , y(py)
    { }

    DoublePoint& add(const DoublePoint& p);
    DoublePoint copy() const { return *this; }
    DoublePoint& subtract(const DoublePoint& p);
    DoublePoint& scale(double factor);
    DoublePoint& set(double newX, double newY);
    DoublePoint& setFrom(const DoublePoint& p) { return set(p.x, p.y); }
    /// Moves the point from its place in `from` to the same place in `to`.
    DoublePoint& mapBetween(const DoubleRect& from, const DoubleRect& to);
    /// Both coordinates are finite.
    bool isFinite() const;
    QString toString() const;

    friend bool operator==(const DoublePoint& a, const DoublePoint& b)
    {
        return a.x == b.x && a.y == b.y;
    }
    friend bool operator!=(const DoublePoint& a, const DoublePoint& b) { return !(a == b); }

    double x = 0;
    double y = 0;
};

/// A rectangle of image or screen coordinates in floating point.
class KELVANE_DIFFERS_IMAGE_EXPORT DoubleRect
{
public:
    DoubleRect() = default;
    DoubleRect(double rx, double ry, double rwidth, double rheight)
        : x(rx)
        , y(ry)
        , width(rwidth)
        , height(rheight)
    { }

    DoublePoint bottomRight() const { return {x + width, y + height}; }
    DoublePoint centre() const { return {x + width / 2, y + height / 2}; }
    DoubleRect copy() const { return *this; }
    DoubleRect intersection(const DoubleRect& r) const;
    /// floor of each value.
    QRect toRectangle() const;
    DoublePoint topLeft() const { return {x, y}; }
    /// In place; a rectangle without overlap becomes (0, 0, 0, 0). NaN stays NaN.
    DoubleRect& intersect(const DoubleRect& r);
    /// Moves the rectangle so that `p` is its centre; the size stays.
    DoubleRect& setCentre(const DoublePoint& p);
    /// Width and height times the factor; the corner stays.
    DoubleRect& scaleSize(double factor);
    /// Each value truncated toward zero into `r`.
    void truncateInto(QRect& r) const;
    DoubleRect& set(double newX, double newY, double newWidth, double newHeight);
    DoubleRect& copyFrom(const DoubleRect& r) { return *this = r; }
    DoubleRect& fromRectangle(const QRect& r);
    /// Maps both corners from `from` to `to`.
    DoubleRect& mapBetween(const DoubleRect& from, const DoubleRect& to);
    /// All four values are finite.
    bool isFinite() const;
    /// Width or height is not above 0 (or NaN).
    bool isEmpty() const { return !(width > 0 && height > 0); }
    QString toString() const;

    friend bool operator==(const DoubleRect& a, const DoubleRect& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const DoubleRect& a, const DoubleRect& b) { return !(a == b); }

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

/// Truncates toward zero into an int; NaN gives 0 and values beyond the int range its
/// nearest end, so that no value from floating point becomes an undefined conversion.
KELVANE_DIFFERS_IMAGE_EXPORT int toInt(double value);

} // namespace Kelvane::Image
