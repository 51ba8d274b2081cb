#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QColor>
#include <QFont>
#include <QLatin1StringView>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::BlockDiagram {

class BlockElement;

/// How a block's ports are arranged: along its sides, or (numbered ports only) around a
/// circle.
KELVANE_ENUM(PortLayout, SIDES, CIRCLE)

/// What a block painter draws through: the few operations of a 2-D canvas, in integer
/// coordinates. Outlines take the foreground colour, fills the background colour.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT Graphics
{
public:
    virtual ~Graphics();

    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawRectangle(int x, int y, int width, int height) = 0;
    virtual void drawRoundRectangle(int x, int y, int width, int height, int arcWidth,
                                    int arcHeight)
        = 0;
    virtual void drawOval(int x, int y, int width, int height) = 0;
    /// An arc of the oval in the rectangle, from `start` degrees over `extent` degrees,
    /// counter-clockwise from three o'clock.
    virtual void drawArc(int x, int y, int width, int height, int start, int extent) = 0;
    virtual void drawPolyline(const std::vector<QPoint>& points) = 0;
    virtual void drawPolygon(const std::vector<QPoint>& points) = 0;
    /// Moves the origin of all later drawing.
    virtual void translate(int dx, int dy) = 0;
    virtual void fillRectangle(int x, int y, int width, int height) = 0;
    virtual void fillOval(int x, int y, int width, int height) = 0;
    /// One line of text whose box has its top left corner at (x, y), in the current font.
    virtual void drawText(const QString& text, int x, int y) = 0;
    /// The font of later texts.
    virtual void setFont(const QFont& font) = 0;
    virtual QColor foreground() const = 0;
    virtual QColor background() const = 0;
    virtual void setForeground(const QColor& colour) = 0;
    virtual void setBackground(const QColor& colour) = 0;
};

/// Draws the body of a block. The plain painter draws its outline.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ShapePainter
{
public:
    virtual ~ShapePainter();
    /// The outline rectangle (x, y, width - 1, height - 1) of the bounds.
    virtual void paint(Graphics& graphics, const QRect& bounds) const;
    /// The painter's kind, its class name.
    virtual QLatin1StringView kind() const;
};

/// A text that a painter draws into part of its bounds. The views make it (they own the
/// look of texts: line splitting, measuring, centring) through the maker they install, so a
/// painter made while a document is bound on a loading thread gets the same label as the
/// figures draw; it is painted on the thread that paints.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT CaptionLabel
{
public:
    /// A plain function, so that nothing of the library that installs it is kept once it
    /// takes it back.
    using Maker = std::unique_ptr<CaptionLabel> (*)(const QString& text, const QFont& font);

    virtual ~CaptionLabel();
    virtual void setBounds(const QRect& bounds) = 0;
    /// Draws the text in the graphics' foreground colour.
    virtual void paint(Graphics& graphics) const = 0;

    /// Installs the maker of labels, replacing any before it; null takes it back. The library
    /// that installs a maker takes it back before it is unloaded. Any thread.
    static void setMaker(Maker maker);
    /// A new label from the installed maker; null while none is installed. Any thread.
    static std::unique_ptr<CaptionLabel> make(const QString& text, const QFont& font);

protected:
    CaptionLabel() = default;
    CaptionLabel(const CaptionLabel&) = default;
    CaptionLabel& operator=(const CaptionLabel&) = default;
};

/// How a block looks: its caption (null: the figure's placeholder), its painter, its port
/// layout and whether port names are shown. A value.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockAppearance
{
public:
    /// The plain appearance of a block: its type as caption, port names not shown, the plain
    /// painter, ports along the sides.
    explicit BlockAppearance(const BlockElement& block);
    /// The plain painter and ports along the sides.
    BlockAppearance(const QString& caption, bool showPortLabels);
    BlockAppearance(const QString& caption, std::shared_ptr<const ShapePainter> painter,
                    PortLayout layout, bool showPortLabels);

    QString caption() const { return m_caption; }
    const ShapePainter& painter() const { return *m_painter; }
    PortLayout layout() const { return m_layout; }
    bool showPortLabels() const { return m_showPortLabels; }

    /// The one plain painter, shared by every plain appearance.
    static std::shared_ptr<const ShapePainter> plainPainter();

private:
    QString m_caption;
    std::shared_ptr<const ShapePainter> m_painter;
    PortLayout m_layout;
    bool m_showPortLabels;
};

} // namespace Kelvane::BlockDiagram
