/*
 * Draws the shapes of blocks into the rectangle each paint call is given. Positions are found in
 * three ways: as hundredths of the width and height, by handing a glyph to GlyphPainter, or by
 * scaling fixed coordinates from a box of 101 units. The painters change nothing in themselves
 * while painting, but they share the Graphics they are given, so those that move its origin move
 * it back before returning. What is drawn later lies over what came before, so the order of calls
 * matters.
 */
#include "blockpainters.h"

#include "blockglyphs.h"
#include "blocktexts.h"

#include <algorithm>

namespace Kelvane::BlockDiagram {

namespace {

// The part num / den of a length, in 64 bits: the products of a huge block would overflow.
int part(int length, int num, int den)
{
    // NOLINTNEXTLINE(bugprone-integer-division): whole pixels, truncated on purpose
    return checkedInt(double(qint64(length) * num / den));
}

// One less than the size puts the far edges on the last pixels inside the bounds: for a block 100
// wide at x 0, the right edge is at 99.
void outline(Graphics& graphics, const QRect& bounds)
{
    graphics.drawRectangle(bounds.x(), bounds.y(), bounds.width() - 1, bounds.height() - 1);
}

} // namespace

// The kind is the class name itself, turned into text by the preprocessor, so renaming a painter
// also changes its kind. The literal lives as long as the program, so the returned view stays
// valid.
#define KELVANE_PAINTER_KIND(Painter)                                                              \
    QLatin1StringView Painter::kind() const                                                        \
    {                                                                                              \
        return QLatin1StringView(#Painter);                                                        \
    }

// A painter that declares kind() needs its line in this list, or the program does not link.
KELVANE_PAINTER_KIND(OutlinedGlyphPainter)
KELVANE_PAINTER_KIND(GlyphOnlyPainter)
KELVANE_PAINTER_KIND(FilledBlockPainter)
KELVANE_PAINTER_KIND(CapsulePainter)
KELVANE_PAINTER_KIND(PanelPainter)
KELVANE_PAINTER_KIND(LabelledStaircasePainter)
KELVANE_PAINTER_KIND(ClockPainter)
KELVANE_PAINTER_KIND(TerminalDotsPainter)
KELVANE_PAINTER_KIND(CubesNumberPainter)
KELVANE_PAINTER_KIND(BandedBarPainter)
KELVANE_PAINTER_KIND(ValueFieldPainter)
KELVANE_PAINTER_KIND(ScreenOvalPainter)
KELVANE_PAINTER_KIND(ChartIconPainter)
KELVANE_PAINTER_KIND(CircleGlyphPainter)
KELVANE_PAINTER_KIND(RectangularSumPainter)

#undef KELVANE_PAINTER_KIND

void OutlinedGlyphPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    outline(graphics, bounds);
    GlyphPainter::drawGlyph(graphics, bounds, m_glyph);
}

void GlyphOnlyPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    GlyphPainter::drawGlyph(graphics, bounds, m_glyph);
}

void FilledBlockPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    // The fill uses the background colour, so the foreground is copied there first. It is set on
    // the shared Graphics and not put back here.
    graphics.setBackground(graphics.foreground());
    graphics.fillRectangle(bounds.x(), bounds.y(), bounds.width(), bounds.height());
}

void CapsulePainter::paint(Graphics& graphics, const QRect& bounds) const
{
    const int x = bounds.x();
    const int y = bounds.y();
    const int w = bounds.width();
    const int h = bounds.height();
    // The end arcs have the shorter side as diameter, and the straight lines begin one radius in
    // from each end.
    const int r = std::min(w, h) / 2;
    // A block of 100 by 40 at the origin has r = 20: the arcs fill the squares at x 0 and x 60,
    // and the lines run from x 20 to x 80.
    if (h < w) {
        graphics.drawArc(x, y, h, h, 90, 180);
        graphics.drawArc(x + w - h, y, h, h, 270, 180);
        graphics.drawLine(x + r, y, x + w - r, y);
        graphics.drawLine(x + r, y + h, x + w - r, y + h);
    } else {
        // The upright form, which also takes the square case: at 40 by 40 both arcs share one box
        // and form a circle, and the lines shrink to points.
        graphics.drawArc(x, y, w, w, 0, 180);
        graphics.drawArc(x, y + h - w, w, w, 180, 180);
        graphics.drawLine(x, y + r, x, y + h - r);
        graphics.drawLine(x + w, y + r, x + w, y + h - r);
    }
}

void PanelPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    const int x = bounds.x();
    const int y = bounds.y();
    const int w = bounds.width();
    const int h = bounds.height();
    outline(graphics, bounds);
    // Buttons and knobs share this size: a block of 100 by 50 gives 12 by 8.
    const int width = part(w, 12, 100);
    const int height = part(h, 16, 100);
    // The left edges lie at 11, 33, 55 and 77 hundredths. The last button ends at 89, which leaves
    // the same margin of 11 on both sides.
    for (int i = 0; i < 4; ++i)
        graphics.drawRectangle(x + part(w, 22 * i + 11, 100), y + part(h, 15, 100), width, height);
    graphics.drawOval(x + part(w, 22, 100), y + part(h, 45, 100), width, height);
    graphics.drawOval(x + part(w, 44, 100), y + part(h, 45, 100), width, height);
}

void LabelledStaircasePainter::paint(Graphics& graphics, const QRect& bounds) const
{
    outline(graphics, bounds);
    GlyphPainter::drawGlyph(graphics, bounds, BlockGlyphs::staircase());
    // The text position scales with the block, for example 8 right and 11 down in a block of 200
    // by 100.
    graphics.drawText(BlockTexts::STAIRCASE_TEXT, bounds.x() + part(bounds.width(), 4, 100),
                      bounds.y() + part(bounds.height(), 11, 100));
}

void ClockPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    graphics.drawOval(bounds.x(), bounds.y(), bounds.width() - 1, bounds.height() - 1);
    GlyphPainter::drawGlyph(graphics, bounds, BlockGlyphs::clock());
}

void TerminalDotsPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    // Drawn first so that the dots cover the line ends, and before the translation below because
    // it takes the full bounds itself.
    GlyphPainter::drawGlyph(graphics, bounds, m_glyph);
    const int w = bounds.width();
    const int h = bounds.height();
    const int side = std::min(w, h);
    // Sized by the shorter side, so the dots stay round in a long block. Both values are truncated
    // separately: a side of 40 gives a diameter of 5 and a radius of 2.
    const int d = part(side, 13, 100);
    const int r = part(side, 13, 200);
    graphics.translate(bounds.x(), bounds.y());
    // A glyph with fewer than three polylines gets fewer dots. An empty polyline is skipped, since
    // front() needs a point.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, m_glyph.size()); ++i) {
        if (m_glyph[i]->empty())
            continue;
        // Glyph points are hundredths of the block. In a block of 200 by 100, x = 10 lies at 20,
        // and taking off the radius of 6 puts the dot's left edge at 14.
        const QPoint p = m_glyph[i]->front();
        // Whole pixels, truncated on purpose; the double only carries the range check.
        // NOLINTNEXTLINE(bugprone-integer-division)
        const int left = checkedInt(double(qint64(w) * p.x() / 100) - r);
        // NOLINTNEXTLINE(bugprone-integer-division)
        const int top = checkedInt(double(qint64(h) * p.y() / 100) - r);
        graphics.fillOval(left, top, d, d);
        graphics.drawOval(left, top, d, d);
    }
    // Undoes the move above; otherwise whatever is drawn next on this Graphics would be shifted.
    graphics.translate(-bounds.x(), -bounds.y());
}

void CubesNumberPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    outline(graphics, bounds);
    GlyphPainter::drawGlyph(graphics, bounds, BlockGlyphs::cubes());
    // Fixed pixel offsets from the lower right corner, which do not scale: in a block of 60 by 40
    // the text is placed at 49, 22.
    graphics.drawText(m_text, bounds.x() + bounds.width() - 11, bounds.y() + bounds.height() - 18);
}

void BandedBarPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    const int x = bounds.x();
    const int y = bounds.y();
    const int w = bounds.width();
    const int h = bounds.height();
    graphics.setBackground(graphics.foreground());
    graphics.fillRectangle(x, y, w, h);
    // Only the background turns white, so the rectangle drawn over the band below still has the
    // foreground colour.
    graphics.setBackground(QColor(255, 255, 255));
    if (m_horizontal) {
        // The band is 9 pixels thick around the middle and stops one pixel short of each end,
        // which leaves a rim of the bar. At a height of 20 it covers rows 6 to 14, and the thin
        // rectangle spans 9 to 11.
        graphics.fillRectangle(x + 1, y + h / 2 - 4, w - 2, 9);
        graphics.drawRectangle(x, y + h / 2 - 1, w - 1, 2);
    } else {
        // The same band with the axes swapped.
        graphics.fillRectangle(x + w / 2 - 4, y + 1, 9, h - 2);
        graphics.drawRectangle(x + w / 2 - 1, y, 2, h - 1);
    }
}

void ValueFieldPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    outline(graphics, bounds);
    // In a block 50 wide the field is 44 wide and ends at 49, on the outline's right edge. From a
    // width of 76 on, the limit of 70 applies.
    graphics.drawRectangle(bounds.x() + 5, bounds.y() + 5, std::min(bounds.width() - 6, 70), 10);
}

// In units of the 101 box. Both shapes are centred on 50, 31, so a change to one needs a matching
// change to the other.
const QRect ScreenOvalPainter::SCREEN_RECT(8, 8, 84, 46);
const QRect ScreenOvalPainter::SCREEN_OVAL(21, 11, 58, 40);

void ScreenOvalPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    outline(graphics, bounds);
    // Divided as floats to keep the fraction; a width of 202 gives a factor of 2.
    const float sx = float(bounds.width()) / 101.0F;
    const float sy = float(bounds.height()) / 101.0F;
    const QRect screen = ScaledDrawing::scaledRectangle(SCREEN_RECT, sx, sy);
    const QRect oval = ScaledDrawing::scaledRectangle(SCREEN_OVAL, sx, sy);
    // The scaled shapes are relative to the block's corner, while the outline above has already
    // used absolute positions.
    graphics.translate(bounds.x(), bounds.y());
    graphics.drawRectangle(screen.x(), screen.y(), screen.width(), screen.height());
    graphics.drawOval(oval.x(), oval.y(), oval.width(), oval.height());
    graphics.translate(-bounds.x(), -bounds.y());
}

void ChartIconPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    // Constants in units of the 101 box, built on the first paint and shared by later ones.
    static const QRect firstState(40, 35, 10, 10);
    static const QRect secondState(50, 55, 10, 10);
    static const Polyline firstHead {{45, 45}, {47, 48}, {43, 48}};
    static const Polyline secondHead {{53, 52}, {57, 52}, {55, 55}};
    static const QRect firstArc(45, 36, 10, 24);
    static const QRect secondArc(45, 40, 10, 24);

    const int w = bounds.width();
    const int h = bounds.height();
    // The corner size follows the block: 20 by 10 for a block of 100 by 50.
    graphics.drawRoundRectangle(bounds.x(), bounds.y(), w, h, w / 5, h / 5);
    const float sx = float(w) / 101.0F;
    const float sy = float(h) / 101.0F;
    graphics.translate(bounds.x(), bounds.y());
    ScaledDrawing::roundRectangle(firstState, 3, 3, sx, sy, graphics);
    ScaledDrawing::roundRectangle(secondState, 3, 3, sx, sy, graphics);
    ScaledDrawing::polygon(firstHead, sx, sy, graphics);
    ScaledDrawing::polygon(secondHead, sx, sy, graphics);
    // The quarter from the left to the bottom of its box, from 45, 48 to 50, 60: it joins the
    // second state's left edge to the arrowhead whose tip touches the first state from below.
    ScaledDrawing::arc(firstArc, sx, sy, 180, 90, graphics);
    // The quarter from the right to the top, from 55, 52 to 50, 40: it leaves the first state's
    // right edge and ends in the arrowhead whose tip touches the second state from above.
    ScaledDrawing::arc(secondArc, sx, sy, 0, 90, graphics);
    graphics.translate(-bounds.x(), -bounds.y());
}

void CircleGlyphPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    graphics.drawOval(bounds.x(), bounds.y(), bounds.width() - 1, bounds.height() - 1);
    // Without a glyph the oval alone is the shape.
    if (m_glyph)
        GlyphPainter::drawGlyph(graphics, bounds, *m_glyph);
}

void RectangularSumPainter::paint(Graphics& graphics, const QRect& bounds) const
{
    outline(graphics, bounds);
    if (m_glyph)
        GlyphPainter::drawGlyph(graphics, bounds, *m_glyph);
}

} // namespace Kelvane::BlockDiagram
