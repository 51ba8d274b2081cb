#pragma once

#include "blockappearance.h"
#include "glyphs.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QString>

#include <optional>

namespace Kelvane::BlockDiagram {

// The block painters of the catalogue. Each is a value made for one appearance (or shared
// when it has no state): it keeps what it draws, never the handler that made it.

/// The outline, then the glyph inside it.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT OutlinedGlyphPainter : public ShapePainter
{
public:
    explicit OutlinedGlyphPainter(Glyph glyph)
        : m_glyph(std::move(glyph))
    { }
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
    const Glyph& glyph() const { return m_glyph; }

private:
    Glyph m_glyph;
};

/// The glyph alone: it is the block's shape.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT GlyphOnlyPainter : public ShapePainter
{
public:
    explicit GlyphOnlyPainter(Glyph glyph)
        : m_glyph(std::move(glyph))
    { }
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
    const Glyph& glyph() const { return m_glyph; }

private:
    Glyph m_glyph;
};

/// A solid bar in the foreground colour.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT FilledBlockPainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// An outline with semicircular ends.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT CapsulePainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// A small control panel: four buttons and two knobs.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PanelPainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// The staircase glyph with a text in its upper left corner.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT LabelledStaircasePainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// A clock face: an oval outline and two hands.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ClockPainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// A switch glyph without outline, with filled dots at the first points of its first three
/// polylines (the contacts and the pivot).
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TerminalDotsPainter : public ShapePainter
{
public:
    explicit TerminalDotsPainter(Glyph glyph)
        : m_glyph(std::move(glyph))
    { }
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
    const Glyph& glyph() const { return m_glyph; }

private:
    Glyph m_glyph;
};

/// The outline, three cubes and a number in the lower right corner.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT CubesNumberPainter : public ShapePainter
{
public:
    explicit CubesNumberPainter(QString text)
        : m_text(std::move(text))
    { }
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;

private:
    QString m_text;
};

/// A solid bar with a white band along its middle, horizontal or vertical.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BandedBarPainter : public ShapePainter
{
public:
    explicit BandedBarPainter(bool horizontal)
        : m_horizontal(horizontal)
    { }
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
    bool isHorizontal() const { return m_horizontal; }

private:
    bool m_horizontal;
};

/// The outline and a value field at the top left, at most 70 pixels wide.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ValueFieldPainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// The outline, a screen and an oval on it, scaled from a 101 box.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ScreenOvalPainter : public ShapePainter
{
public:
    static const QRect SCREEN_RECT;
    static const QRect SCREEN_OVAL;

    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// A rounded outline with two states joined by two transitions.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartIconPainter : public ShapePainter
{
public:
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
};

/// An oval instead of the outline rectangle, then the glyph when there is one.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT CircleGlyphPainter : public ShapePainter
{
public:
    explicit CircleGlyphPainter(std::optional<Glyph> glyph)
        : m_glyph(std::move(glyph))
    { }
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
    const std::optional<Glyph>& glyph() const { return m_glyph; }

private:
    std::optional<Glyph> m_glyph;
};

/// The outline, then the glyph when there is one.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT RectangularSumPainter : public ShapePainter
{
public:
    explicit RectangularSumPainter(std::optional<Glyph> glyph)
        : m_glyph(std::move(glyph))
    { }
    void paint(Graphics& graphics, const QRect& bounds) const override;
    QLatin1StringView kind() const override;
    const std::optional<Glyph>& glyph() const { return m_glyph; }

private:
    std::optional<Glyph> m_glyph;
};

} // namespace Kelvane::BlockDiagram
