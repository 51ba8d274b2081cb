#pragma once

#include <differs/blockdiagram/views/figures/decoration.h>
#include <differs/blockdiagram/views/figures/labelfigure.h>
#include <differs/blockdiagram/views/views_export.h>

#include <differs/blockdiagram/model/chartobjects.h>

#include <QBrush>
#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <QRect>

#include <optional>

namespace Kelvane::BlockDiagram {

class ClickListener;
class CurveRouter;

/// The colours of chart views. Plain values; any thread.
struct KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartPalette
{
    /// The background of a view whose root is a chart element.
    static QColor elementBackground() { return {215, 215, 215}; }
    /// The background of a view whose root is a chart; frame, junction and arrow tip fill.
    static QColor chartBackground() { return {255, 245, 225}; }
    /// The fill of a closed state and of the double arrow tip.
    static QColor closedFill() { return {230, 220, 200}; }
    /// A selected chart figure.
    static QColor selection() { return {255, 0, 132}; }
    static QColor junction() { return {199, 128, 0}; }
};

/// The colour a chart figure is drawn in: the colour set on it (the difference colouring),
/// shown under the selection colour while the figure is selected.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ColorState
{
public:
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour) { m_colour = colour; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    /// The selection colour while selected, else the colour.
    QColor effectiveColour() const { return m_selected ? ChartPalette::selection() : m_colour; }

private:
    QColor m_colour = Qt::black;
    bool m_selected = false;
};

/// A figure that shows its selection itself rather than by handles.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT SelectableFigure
{
public:
    virtual ~SelectableFigure();
    virtual void setSelected(bool selected) = 0;
};

/// The element a chart view shows when that is a chart element, seen as the frame drawn
/// behind the view: its title, its bounds and its outline. Made by the view, never bound.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartFrame : public DiagramElement
{
public:
    explicit ChartFrame(ChartElement& element);
    ~ChartFrame() override;

    ChartElement& element() const { return m_element; }
    /// The element's display label.
    QString title() const;
    /// The element's frame bounds. Throws when the element has none.
    QRect bounds() const;
    /// The element's kind.
    ChartElementKind outline() const;

    QString name() const override;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings&) override { }
    void afterBind() override { }

private:
    ChartElement& m_element;
};

/// A rectangle with optionally rounded corners drawn inside its bounds, as states and the
/// frame use it. Keeps its pen and brush between paints.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT RoundedShape
{
public:
    QSize size() const { return m_size; }
    void setSize(QSize size) { m_size = size; }
    /// The width and height of the corner arcs; (0, 0) for square corners.
    QSize corner() const { return m_corner; }
    void setCorner(QSize corner) { m_corner = corner; }
    int lineWidth() const { return m_pen.width(); }
    void setLineWidth(int width) { m_pen.setWidth(width); }
    Qt::PenStyle lineStyle() const { return m_pen.style(); }
    void setLineStyle(Qt::PenStyle style) { m_pen.setStyle(style); }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    QColor background() const { return m_brush.color(); }
    void setBackground(const QColor& colour) { m_brush.setColor(colour); }
    QColor foreground() const { return m_pen.color(); }
    void setForeground(const QColor& colour) { m_pen.setColor(colour); }

    /// Sets corners and line style by a chart element kind: square and solid for the first
    /// two, rounded by `cornerSize` of the bounds for the others, dotted for the third.
    /// Throws IllegalArgument naming a kind that is none of the four.
    void setOutline(ChartElementKind kind, const QRect& bounds);
    void paint(QPainter& painter) const;

    /// The corner arcs of a box: c = 2 × ⌊A × 1.93e-6 + 2 + √A × 0.0856⌋ for the area A, as
    /// (c, c). Throws IllegalArgument for a size whose c is no int.
    static QSize cornerSize(const QRect& rectangle);

private:
    QSize m_size;
    QSize m_corner;
    QPen m_pen {QBrush(Qt::black), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin};
    QBrush m_brush {Qt::white, Qt::SolidPattern};
    bool m_opaque = false;
};

/// The base of the chart figures a user can click and select: the colour state, the click
/// listener and the foreground colour through which difference colouring arrives.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartFigure : public QGraphicsItem, public SelectableFigure
{
public:
    ChartFigure();
    ~ChartFigure() override;

    const ColorState& colourState() const { return m_colourState; }
    void setSelected(bool selected) override;
    /// Keeps the colour; a selected figure shows it once it is deselected.
    void setForeground(const QColor& colour);
    void setClickListener(ClickListener* listener) { m_clickListener = listener; }

protected:
    ColorState& mutableColourState() { return m_colourState; }
    /// Gives the effective colour to the figure's shapes and labels.
    virtual void applyColour(const QColor& colour) = 0;

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ColorState m_colourState;
    ClickListener* m_clickListener = nullptr;
};

/// The frame behind a view of a chart element: the element's outline at its frame bounds,
/// with its title in the top left corner. Local coordinates start at the frame's corner.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartFrameFigure : public QGraphicsItem
{
public:
    explicit ChartFrameFigure(const ChartFrame& frame);

    void refresh(const ChartFrame& frame);
    QSize preferredSize() const { return m_shape.size(); }
    const RoundedShape& roundedShape() const { return m_shape; }
    const LabelFigure& textLabel() const { return m_textLabel; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    RoundedShape m_shape;
    LabelFigure m_textLabel;
    /// The bounds as a path, kept: the scene clips every paint to it.
    QPainterPath m_clip;
};

/// A state: a box in the element's outline, closed ones filled with their name centred, open
/// ones a thin outline with the whole label in the top left corner. Local coordinates start
/// at the element's corner.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT StateFigure : public ChartFigure
{
public:
    /// Throws IllegalArgument for a kind or mode the figure does not know.
    explicit StateFigure(const ChartElement& element);

    void refresh(const ChartElement& element);
    QSize preferredSize() const { return m_shape.size(); }
    const RoundedShape& roundedShape() const { return m_shape; }
    /// Whether the element is a note of the chart ("isNoteBox"): its text alone is drawn,
    /// whole, without a box.
    static bool isNote(const ChartElement& element);
    bool drawsNote() const { return m_note; }
    const LabelFigure& textLabel() const { return m_textLabel; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void applyColour(const QColor& colour) override;

private:
    RoundedShape m_shape;
    LabelFigure m_textLabel;
    /// The bounds as a path, kept: the scene clips every paint to it.
    QPainterPath m_clip;
    bool m_note = false;
};

/// A junction: a small circle centred on the node's position.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT JunctionFigure : public ChartFigure
{
public:
    static constexpr int DIAMETER = 14;

    explicit JunctionFigure(const ChartPointNode& node);

    void refresh(const ChartPointNode& node);
    QSize preferredSize() const { return {DIAMETER, DIAMETER}; }
    QColor outlineColour() const { return m_pen.color(); }
    QColor fillColour() const { return m_brush.color(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void applyColour(const QColor& colour) override;

private:
    QPen m_pen;
    QBrush m_brush;
    QPainterPath m_outline;
};

/// The chart element's mode as shown: a mode that fails to parse (a problem of the document)
/// shows as open, its contents drawn in the chart that holds it.
KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartElementMode drawnMode(const ChartElement& element);

/// A transition: the polyline its router computes, its end decorations and its label at the
/// transition's stored rectangle. One scene item in scene coordinates.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT TransitionFigure : public ChartFigure
{
public:
    explicit TransitionFigure(const TransitionElement& element);
    ~TransitionFigure() override;

    /// Rebuilds the label and the decorations: a dot at the start of a transition without a
    /// source, an arrow tip at its end.
    void refresh(const TransitionElement& element);
    const LabelFigure& textLabel() const { return m_textLabel; }
    const std::optional<Decoration>& sourceDecoration() const { return m_sourceDecoration; }
    const std::optional<Decoration>& targetDecoration() const { return m_targetDecoration; }
    QColor lineColour() const { return m_pen.color(); }

    /// The router that computes the points, and the element it computes them from; the
    /// router keeps the element as this figure's routing constraint.
    void setRouter(CurveRouter* router);
    void setRoutingConstraint(const TransitionElement* element);
    /// Asks the router for the points; without a router nothing changes.
    void route();
    const QPolygon& points() const { return m_points; }
    void setPoints(const QPolygon& points);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void applyColour(const QColor& colour) override;

private:
    void placeEnds();

    LabelFigure m_textLabel;
    QPolygon m_points;
    std::optional<Decoration> m_sourceDecoration;
    std::optional<Decoration> m_targetDecoration;
    QPen m_pen;
    QBrush m_dotFill;
    QBrush m_tipFill;
    CurveRouter* m_router = nullptr;
    QRectF m_bounds;
    mutable std::optional<QPainterPath> m_shape;
};

} // namespace Kelvane::BlockDiagram
