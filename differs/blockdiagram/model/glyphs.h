#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QPoint>
#include <QRect>

#include <initializer_list>
#include <memory>
#include <vector>

namespace Kelvane::BlockDiagram {

class Graphics;

/// Points joined by straight lines.
using Polyline = std::vector<QPoint>;
/// A block icon: polylines whose points lie in a 0..100 box, x to the right, y downwards.
/// Polylines are immutable and may be shared between glyphs; turning, mirroring and scaling
/// make copies.
using Glyph = std::vector<std::shared_ptr<const Polyline>>;

/// Quarter turns, clockwise on screen.
KELVANE_ENUM(Orientation, R0, R90, R180, R270)

/// Makes a glyph of the polylines given as point lists.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT Glyph
makeGlyph(std::initializer_list<std::initializer_list<QPoint>> polylines);

/// The whole number of a scaled or turned coordinate. Throws IllegalArgument quoting the
/// value when it is not finite or lies outside the int range.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT int checkedInt(double value);

/// Operations on glyphs. Stateless; any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT GlyphPainter
{
public:
    GlyphPainter() = delete;

    /// Draws the glyph's polylines into the bounds less a one-pixel margin: scaled by
    /// ((width - 2) / 100, (height - 2) / 100) in single precision, truncated, shifted by one
    /// pixel right and down.
    static void drawGlyph(Graphics& graphics, const QRect& bounds, const Glyph& glyph);
    /// The quarter turn of an angle in degrees (any multiple of 90, negative ones too).
    /// Throws IllegalArgument quoting the angle reduced to 0..359 otherwise.
    static Orientation orientationOf(int angle);
    /// Turns the points in the box, in place: R90 makes (x, y) (100 - y, x).
    static void rotate(Polyline& points, Orientation orientation);
    static Glyph rotateAll(const Glyph& glyph, int angle);
    /// Copies with x made 100 - x.
    static Glyph mirrorAll(const Glyph& glyph);
    /// Multiplies x by sx and y by sy in single precision, truncated, in place.
    static void scale(Polyline& points, float sx, float sy);
    static Glyph scaleAll(const Glyph& glyph, float sx, float sy);
    /// Copies shifted by (dx, dy).
    static Glyph translateAll(const Glyph& glyph, int dx, int dy);
};

/// Shapes drawn scaled by two factors. Stateless; any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ScaledDrawing
{
public:
    ScaledDrawing() = delete;

    static void arc(const QRect& rect, float sx, float sy, int start, int extent,
                    Graphics& graphics);
    static void oval(const QRect& rect, float sx, float sy, Graphics& graphics);
    static void rectangle(const QRect& rect, float sx, float sy, Graphics& graphics);
    static void roundRectangle(const QRect& rect, int arcWidth, int arcHeight, float sx, float sy,
                               Graphics& graphics);
    static void polygon(const Polyline& points, float sx, float sy, Graphics& graphics);
    static void polyline(const Polyline& points, float sx, float sy, Graphics& graphics);
    /// x times sx and y times sy, in single precision, truncated.
    static Polyline scaledPoints(const Polyline& points, float sx, float sy);
    /// The rectangle with its corners scaled and rounded down.
    static QRect scaledRectangle(const QRect& rect, float sx, float sy);
};

} // namespace Kelvane::BlockDiagram
