#pragma once

#include "glyphs.h"

#include <differs/blockdiagram/model/model_export.h>

namespace Kelvane::BlockDiagram {

/// The catalogue's icons in the 0..100 box. Each is built once, on first use, and never
/// changed; any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockGlyphs
{
public:
    BlockGlyphs() = delete;

    // Sources.
    static const Glyph& noise1();
    /// The axes of noise1 (the same polylines) and a trace of its own.
    static const Glyph& noise2();
    static const Glyph& ground();
    static const Glyph& step();
    static const Glyph& stairNoise();
    static const Glyph& ramp();
    /// One polyline of 51 points: a sine of t squared for t from 0 in steps of 0.1.
    static const Glyph& chirp();
    static const Glyph& staircase();
    static const Glyph& sawtooth();
    static const Glyph& interpolatedSequence();
    static const Glyph& heldSequence();
    static const Glyph& sine();
    static const Glyph& clock();
    // Switches, tags and buses.
    static const Glyph& twoWaySwitch();
    static const Glyph& thresholdSwitch();
    static const Glyph& tag();
    static const Glyph& bars();
    static const Glyph& cubes();
    // Sinks.
    static const Glyph& openBox();
    static const Glyph& octagon();
    static const Glyph& screen();
    // Port blocks; also drawn beside ports labelled with an edge or pulse text.
    static const Glyph& falling();
    /// falling turned upside down.
    static const Glyph& rising();
    /// rising and falling squeezed into the upper and the lower half.
    static const Glyph& either();
    static const Glyph& pulse();
    /// pulse (the same polyline) with its base and a mark in the middle.
    static const Glyph& markedPulse();
    // Gains, products and sums.
    static const Glyph& triangle();
    static const Glyph& capitalPi();
    static const Glyph& reciprocalPi();
    static const Glyph& sigma();
    /// sigma (the same polyline) with a minus before it.
    static const Glyph& negatedSigma();
    // Resettable states.
    /// One polyline: a saturation curve in the right half.
    static const Glyph& saturation();
};

} // namespace Kelvane::BlockDiagram
