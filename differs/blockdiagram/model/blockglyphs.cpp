/*
 * Builds line drawings as lists of polylines whose points lie between 0 and 100 on both axes, with
 * y growing downwards. An accessor creates its glyph in a function-local static on the first call,
 * which C++ initialises exactly once even when threads race, and later calls return a reference to
 * that same object. Glyphs made from other glyphs fetch them through their accessors, so the parts
 * are ready whichever is asked for first. Such calls must not form a cycle: re-entering a static
 * during its own initialisation is undefined behaviour.
 */
#include "blockglyphs.h"

#include <cmath>

namespace Kelvane::BlockDiagram {

namespace {

// Works on a copy of `first`, so neither argument changes. A glyph holds shared pointers to
// constant polylines, so the result shares the points of both parts, with the lines of `first`
// ahead of those of `second`.
Glyph joined(const Glyph& first, const Glyph& second)
{
    Glyph glyph = first;
    glyph.insert(glyph.end(), second.begin(), second.end());
    return glyph;
}

Glyph computeChirp()
{
    // The step is added up, not recomputed from a counter: the sum's rounding decides that
    // the last point falls just before t = 5.
    Polyline points;
    // The sine of t squared swings faster as t grows; it is subtracted because y grows downwards,
    // which keeps y within 3 to 97. Near t = 1 the values 21.8 and 10.45 are truncated to (21,
    // 10). The 51 points run from (3, 50) to (96, 56); if t reached exactly 5, the loop would end
    // one point sooner, at x = 95.
    for (double t = 0.0; t < 5; t += 0.1)
        points.emplace_back(int(std::trunc(t * 94 / 5 + 3)),
                            int(std::trunc(50 - 47 * std::sin(t * t))));
    return Glyph {std::make_shared<const Polyline>(std::move(points))};
}

// The axes cross at (10, 90). Both noise traces start at x = 12, just right of the vertical axis,
// so moving it means checking both.
const Glyph& noiseAxes()
{
    static const Glyph glyph = makeGlyph({{{10, 5}, {10, 95}}, {{5, 90}, {95, 90}}});
    return glyph;
}

} // namespace

const Glyph& BlockGlyphs::noise1()
{
    static const Glyph glyph = joined(noiseAxes(),
                                      makeGlyph({{{12, 54},
                                                  {21, 58},
                                                  {30, 78},
                                                  {38, 6},
                                                  {54, 17},
                                                  {62, 72},
                                                  {70, 8},
                                                  {78, 85},
                                                  {85, 89}}}));
    return glyph;
}

// Shares its axes with noise1, but this trace touches the horizontal one at (14, 90) and peaks at
// (78, 3), above the vertical one's end at y = 5.
const Glyph& BlockGlyphs::noise2()
{
    static const Glyph glyph = joined(noiseAxes(),
                                      makeGlyph({{{12, 78},
                                                  {14, 90},
                                                  {22, 10},
                                                  {30, 73},
                                                  {38, 64},
                                                  {46, 31},
                                                  {54, 65},
                                                  {62, 48},
                                                  {70, 85},
                                                  {78, 3},
                                                  {86, 38}}}));
    return glyph;
}

// The lead comes in from the right edge at y = 25 and drops to the first of three centred bars,
// which shrink downwards: 80, 40 and 20 wide.
const Glyph& BlockGlyphs::ground()
{
    static const Glyph glyph = makeGlyph({{{100, 25}, {50, 25}, {50, 50}},
                                          {{10, 50}, {90, 50}},
                                          {{30, 70}, {70, 70}},
                                          {{40, 90}, {60, 90}}});
    return glyph;
}

const Glyph& BlockGlyphs::step()
{
    static const Glyph glyph = makeGlyph({{{5, 95}, {50, 95}, {50, 5}, {95, 5}}});
    return glyph;
}

// Twelve levels, each 7 or 8 wide, joined by vertical jumps. The doubled point (51, 4) is where
// two neighbouring levels are equal, a jump of no height; the doubled first and last points
// likewise add no length.
const Glyph& BlockGlyphs::stairNoise()
{
    static const Glyph glyph = makeGlyph(
        {{{4, 57},  {4, 57},  {12, 57}, {12, 97}, {20, 97}, {20, 39}, {27, 39}, {27, 33}, {35, 33},
          {35, 80}, {43, 80}, {43, 4},  {51, 4},  {51, 4},  {58, 4},  {58, 44}, {66, 44}, {66, 32},
          {74, 32}, {74, 37}, {82, 37}, {82, 49}, {89, 49}, {89, 19}, {97, 19}, {97, 19}}});
    return glyph;
}

const Glyph& BlockGlyphs::ramp()
{
    static const Glyph glyph = makeGlyph({{{4, 96}, {31, 96}, {96, 4}}});
    return glyph;
}

const Glyph& BlockGlyphs::chirp()
{
    static const Glyph glyph = computeChirp();
    return glyph;
}

// Two runs through the same four levels, 69, 48, 28 and 8. The first falls back to 69 at x = 55,
// where the second begins, and the line ends on the base at (92, 69).
const Glyph& BlockGlyphs::staircase()
{
    static const Glyph glyph = makeGlyph({{{17, 69},
                                           {27, 69},
                                           {27, 48},
                                           {36, 48},
                                           {36, 28},
                                           {45, 28},
                                           {45, 8},
                                           {55, 8},
                                           {55, 69},
                                           {64, 69},
                                           {64, 48},
                                           {74, 48},
                                           {74, 28},
                                           {83, 28},
                                           {83, 8},
                                           {92, 8},
                                           {92, 69}}});
    return glyph;
}

const Glyph& BlockGlyphs::sawtooth()
{
    static const Glyph glyph
        = makeGlyph({{{3, 97}, {34, 3}, {34, 97}, {66, 3}, {66, 97}, {97, 3}, {97, 97}}});
    return glyph;
}

// Passes through the heights 27, 68, 6, 47 and 68, the same five in the same order as
// heldSequence, and has the same vertical axis. A change to the values in one has to be made in
// the other for the two to keep showing one sequence.
const Glyph& BlockGlyphs::interpolatedSequence()
{
    static const Glyph glyph
        = makeGlyph({{{5, 6}, {5, 68}}, {{5, 27}, {14, 68}, {50, 6}, {59, 47}, {95, 68}}});
    return glyph;
}

// Each of the five heights is held for 18 units, the first from x = 5 to 23, and then jumps
// straight to the next, where interpolatedSequence draws slopes.
const Glyph& BlockGlyphs::heldSequence()
{
    static const Glyph glyph = makeGlyph({{{5, 6}, {5, 68}},
                                          {{5, 27},
                                           {23, 27},
                                           {23, 68},
                                           {41, 68},
                                           {41, 6},
                                           {59, 6},
                                           {59, 47},
                                           {77, 47},
                                           {77, 68},
                                           {95, 68}}});
    return glyph;
}

// One full period from x = 12 to 90, approximated by straight pieces: it crosses the horizontal
// axis again at 51, exactly halfway, with the crest at y = 10 and the trough at 89.
const Glyph& BlockGlyphs::sine()
{
    static const Glyph glyph = makeGlyph({{{12, 6}, {12, 94}},
                                          {{7, 50}, {95, 50}},
                                          {{12, 50},
                                           {20, 24},
                                           {25, 14},
                                           {29, 10},
                                           {34, 10},
                                           {37, 13},
                                           {44, 27},
                                           {51, 50},
                                           {59, 75},
                                           {64, 85},
                                           {68, 89},
                                           {73, 89},
                                           {76, 86},
                                           {83, 72},
                                           {90, 50}}});
    return glyph;
}

const Glyph& BlockGlyphs::clock()
{
    static const Glyph glyph = makeGlyph({{{50, 5}, {50, 50}, {95, 50}}});
    return glyph;
}

// The lever starts where the right-hand line ends, at (87, 50), and stops at (5, 30), just below
// the upper left line at y = 25 without touching it.
const Glyph& BlockGlyphs::twoWaySwitch()
{
    static const Glyph glyph = makeGlyph(
        {{{13, 25}, {0, 25}}, {{13, 75}, {0, 75}}, {{87, 50}, {100, 50}}, {{87, 50}, {5, 30}}});
    return glyph;
}

// The lever ends at (43, 15), the centre of the upper 6 by 6 contact box, so moving that box means
// moving the lever's end too. The middle line stops at a short upright bar at x = 15, clear of the
// lever.
const Glyph& BlockGlyphs::thresholdSwitch()
{
    static const Glyph glyph = makeGlyph({{{100, 50}, {80, 50}, {43, 15}},
                                          {{15, 40}, {15, 60}},
                                          {{15, 50}, {0, 50}},
                                          {{46, 12}, {40, 12}, {40, 18}, {46, 18}, {46, 12}},
                                          {{40, 15}, {0, 15}},
                                          {{46, 82}, {40, 82}, {40, 88}, {46, 88}, {46, 82}},
                                          {{40, 85}, {0, 85}}});
    return glyph;
}

// The first point is repeated at the end because a polyline does not close itself; without it the
// left edge would be missing.
const Glyph& BlockGlyphs::tag()
{
    static const Glyph glyph
        = makeGlyph({{{0, 0}, {75, 0}, {100, 50}, {75, 100}, {0, 100}, {0, 0}}});
    return glyph;
}

const Glyph& BlockGlyphs::bars()
{
    static const Glyph glyph = makeGlyph({{{10, 10}, {90, 10}}, {{10, 90}, {90, 90}}});
    return glyph;
}

// Two cubes of side 45, the second shifted by (31, -32). Hidden edges are left out: the rear front
// face starts at (36, 36) on the near cube's top edge and ends at (63, 63) on its right edge. The
// last nine strokes are three dashed lines in steps of (6, -6), such as from (18, 36) towards (36,
// 18), linking matching corners of the cubes.
const Glyph& BlockGlyphs::cubes()
{
    static const Glyph glyph = makeGlyph({{{5, 95}, {50, 95}, {50, 50}, {5, 50}, {5, 95}},
                                          {{5, 50}, {18, 36}, {63, 36}, {63, 81}, {50, 95}},
                                          {{50, 50}, {63, 36}},
                                          {{36, 36}, {36, 18}, {81, 18}, {81, 63}, {63, 63}},
                                          {{36, 18}, {50, 5}, {95, 5}, {95, 50}, {81, 63}},
                                          {{81, 18}, {95, 5}},
                                          {{18, 36}, {20, 34}},
                                          {{24, 30}, {26, 28}},
                                          {{30, 24}, {32, 22}},
                                          {{63, 36}, {65, 34}},
                                          {{69, 30}, {71, 28}},
                                          {{75, 24}, {77, 22}},
                                          {{63, 81}, {65, 79}},
                                          {{69, 75}, {71, 73}},
                                          {{75, 69}, {77, 67}}});
    return glyph;
}

// The box is left open at x = 33 on purpose of its outline: the line from (10, 50) enters through
// that side and runs on to the right edge.
const Glyph& BlockGlyphs::openBox()
{
    static const Glyph glyph
        = makeGlyph({{{33, 25}, {83, 25}, {83, 75}, {33, 75}}, {{10, 50}, {83, 50}}});
    return glyph;
}

// Cutting 29 off each corner leaves straight sides of 42 and slanted ones of about 41, so the
// shape looks regular.
const Glyph& BlockGlyphs::octagon()
{
    static const Glyph glyph = makeGlyph({{{29, 0},
                                           {71, 0},
                                           {100, 29},
                                           {100, 71},
                                           {71, 100},
                                           {29, 100},
                                           {0, 71},
                                           {0, 29},
                                           {29, 0}}});
    return glyph;
}

const Glyph& BlockGlyphs::screen()
{
    static const Glyph glyph = makeGlyph({{{15, 15}, {85, 15}, {85, 50}, {15, 50}, {15, 15}}});
    return glyph;
}

const Glyph& BlockGlyphs::falling()
{
    static const Glyph glyph
        = makeGlyph({{{25, 25}, {50, 25}, {50, 75}, {75, 75}}, {{35, 40}, {50, 60}, {65, 40}}});
    return glyph;
}

// Mirrors falling top to bottom. Negating y puts it between -75 and -25, and adding 100 brings it
// back to 25 to 75; the arrow tip goes from y = 60 to 40. Shifting before scaling would leave the
// glyph at negative coordinates.
const Glyph& BlockGlyphs::rising()
{
    static const Glyph glyph
        = GlyphPainter::translateAll(GlyphPainter::scaleAll(falling(), 1.0F, -1.0F), 0, 100);
    return glyph;
}

// Stacks both edges, each squeezed to 0.68 of its height. The range 25 to 75 becomes about 17 to
// 51, so the shifts put rising at 11 to 45 and falling at 55 to 89, with equal margins and a gap
// of 10 around the middle.
const Glyph& BlockGlyphs::either()
{
    static const Glyph glyph
        = joined(GlyphPainter::translateAll(GlyphPainter::scaleAll(rising(), 1.0F, 0.68F), 0, -6),
                 GlyphPainter::translateAll(GlyphPainter::scaleAll(falling(), 1.0F, 0.68F), 0, 38));
    return glyph;
}

const Glyph& BlockGlyphs::pulse()
{
    static const Glyph glyph
        = makeGlyph({{{20, 75}, {35, 75}, {35, 25}, {65, 25}, {65, 75}, {80, 75}}});
    return glyph;
}

// Adds the base that pulse leaves open between x = 35 and 65 and a line down the middle. Both are
// fitted to pulse's coordinates, so a change there must be followed here.
const Glyph& BlockGlyphs::markedPulse()
{
    static const Glyph glyph
        = joined(pulse(), makeGlyph({{{35, 75}, {65, 75}}, {{50, 25}, {50, 75}}}));
    return glyph;
}

const Glyph& BlockGlyphs::triangle()
{
    static const Glyph glyph = makeGlyph({{{0, 0}, {100, 50}, {0, 100}, {0, 0}}});
    return glyph;
}

const Glyph& BlockGlyphs::capitalPi()
{
    static const Glyph glyph = makeGlyph({{{20, 20}, {80, 20}},
                                          {{30, 20}, {30, 80}},
                                          {{70, 20}, {70, 80}},
                                          {{27, 80}, {33, 80}},
                                          {{67, 80}, {73, 80}}});
    return glyph;
}

// The bar at y = 50 divides a single upright stroke above from a smaller pi below, which is drawn
// afresh with its own proportions and not scaled from capitalPi.
const Glyph& BlockGlyphs::reciprocalPi()
{
    static const Glyph glyph = makeGlyph({{{32, 60}, {68, 60}},
                                          {{38, 60}, {38, 90}},
                                          {{62, 60}, {62, 90}},
                                          {{36, 90}, {40, 90}},
                                          {{60, 90}, {64, 90}},
                                          {{20, 50}, {80, 50}},
                                          {{50, 10}, {50, 40}}});
    return glyph;
}

const Glyph& BlockGlyphs::sigma()
{
    static const Glyph glyph
        = makeGlyph({{{75, 33}, {75, 16}, {25, 16}, {50, 50}, {25, 83}, {75, 83}, {75, 66}}});
    return glyph;
}

// The minus stroke ends at x = 25, level with the sigma's middle vertex at (50, 50), which leaves
// a gap of 25 between them.
const Glyph& BlockGlyphs::negatedSigma()
{
    static const Glyph glyph = joined(sigma(), makeGlyph({{{10, 50}, {25, 50}}}));
    return glyph;
}

// A low level, a steep rise and a high level, all kept at x = 50 or beyond, so the left half stays
// empty.
const Glyph& BlockGlyphs::saturation()
{
    static const Glyph glyph = makeGlyph({{{50, 80}, {60, 80}, {75, 20}, {85, 20}}});
    return glyph;
}

} // namespace Kelvane::BlockDiagram
