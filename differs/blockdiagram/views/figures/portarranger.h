#pragma once

#include "pointanchor.h"

#include <differs/blockdiagram/views/views_export.h>

#include <differs/blockdiagram/model/blocktexts.h>
#include <differs/blockdiagram/model/glyphs.h>

#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace Kelvane::BlockDiagram {

class BlockFigure;
class ConnectionElement;
class Port;

/// The first character of a port name that is drawn as a glyph (the rest names the glyph).
inline constexpr QChar GLYPH_NAME_MARK = BlockTexts::GLYPH_LABEL_MARK;
/// The first character of a port name drawn a little further in (the rest is the text).
inline constexpr QChar INSET_NAME_MARK(u'^');
/// The first character of a port name drawn along the side on the left and right.
inline constexpr QChar TURNED_NAME_MARK(u'|');

/// The stub of one port beside a block body, with the anchor its connection ends at.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT PortMarker
{
public:
    /// `angle`: the side of the body the stub stands on (0 below, 90 left, 180 above, 270
    /// right; any angle on a circle); `point` in figure coordinates.
    PortMarker(BlockFigure& figure, Port& port, QPoint point, int angle);
    PortMarker(const PortMarker&) = delete;
    PortMarker& operator=(const PortMarker&) = delete;

    Port& port() const { return m_port; }
    QPoint point() const { return m_point; }
    int angle() const { return m_angle; }
    PointAnchor& anchor() const { return *m_anchor; }
    /// In marker coordinates.
    const QPolygon& stub() const { return m_stub; }
    /// How far the stub stands off the body: 15 for an input, else 5.
    int offset() const;

    /// Moves the anchor to the point in scene coordinates.
    void relocate();
    void buildStub();
    void refresh()
    {
        relocate();
        buildStub();
    }
    /// Paints in figure coordinates with the colour of the port's connection.
    void paint(QPainter& painter) const;
    /// The glyph drawn for the port's name; null when the name is no glyph name (or shows
    /// as text, or not at all).
    const Glyph* nameGlyph() const { return m_name.glyph; }
    /// The box the name's glyph or text is drawn in, in marker coordinates (for a turned text,
    /// the box it is turned into); empty when no name shows.
    QRect nameBox() const { return m_name.box; }

    /// The glyph drawn beside a port labelled with one of the edge and level texts; null for
    /// another text.
    static const Glyph* glyphOfName(const QString& name);

private:
    /// How the port's name is drawn: worked out when the marker is made, in the model's port
    /// font, so painting measures and splits nothing.
    struct NameLayout
    {
        const Glyph* glyph = nullptr;
        /// The glyph scaled into its box, in figure coordinates.
        std::vector<QPolygon> glyphLines;
        QString text;
        QRect box;
        bool turned = false;
        int ascent = 0;
    };

    void layoutName();
    void paintName(QPainter& painter) const;
    QPoint boxPlace(const Rotation& rotation, int distance, int width, int height) const;

    BlockFigure& m_figure;
    Port& m_port;
    QPoint m_point;
    int m_angle;
    std::unique_ptr<PointAnchor> m_anchor;
    QPolygon m_stub;
    /// The stub in figure coordinates.
    QPolygon m_placedStub;
    NameLayout m_name;
};

/// Decides where the stubs of a block's ports go.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT PortArranger
{
public:
    explicit PortArranger(BlockFigure& figure);
    virtual ~PortArranger();
    PortArranger(const PortArranger&) = delete;
    PortArranger& operator=(const PortArranger&) = delete;

    /// The anchor of the connection's source port. Throws IllegalArgument for a port
    /// without a marker.
    PointAnchor& sourceAnchor(const ConnectionElement& connection) const;
    PointAnchor& targetAnchor(const ConnectionElement& connection) const;
    /// The anchor of the port's marker: a numbered port by its number among the inputs (or
    /// outputs), a named one by its first name among the side ports. Throws IllegalArgument
    /// quoting the number or name when there is none.
    PointAnchor& anchorOf(const Port* port, bool input) const;
    /// Recreates every marker.
    virtual void layout() = 0;
    void paint(QPainter& painter) const;
    /// Moves the anchors with the figure and rebuilds the stubs.
    void refresh();

    const std::vector<std::unique_ptr<PortMarker>>& inputs() const { return m_inputs; }
    const std::vector<std::unique_ptr<PortMarker>>& outputs() const { return m_outputs; }
    const std::vector<std::unique_ptr<PortMarker>>& sides() const { return m_sides; }

protected:
    PointAnchor& lookup(const Port* port,
                        const std::vector<std::unique_ptr<PortMarker>>& numbered) const;
    /// The output side: the block's angle turned right, or left when the block is mirrored.
    int outputSide() const;

    BlockFigure& m_figure;
    std::vector<std::unique_ptr<PortMarker>> m_inputs;
    std::vector<std::unique_ptr<PortMarker>> m_outputs;
    std::vector<std::unique_ptr<PortMarker>> m_sides;
};

/// Ports along the sides: outputs opposite the inputs, named side ports across.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT SidePortArranger : public PortArranger
{
public:
    using PortArranger::PortArranger;
    /// Throws IllegalArgument for a block with both input and output side ports.
    void layout() override;

private:
    void place(const std::vector<Port*>& ports, int side,
               std::vector<std::unique_ptr<PortMarker>>& markers);
};

/// Numbered ports around an ellipse inside the body bounds.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT CirclePortArranger : public PortArranger
{
public:
    using PortArranger::PortArranger;
    /// Throws IllegalArgument for a block with side ports.
    void layout() override;

private:
    void place(const std::vector<Port*>& ports, int side,
               std::vector<std::unique_ptr<PortMarker>>& markers);
};

} // namespace Kelvane::BlockDiagram
