/*
 * Draws the boxes, circles and connecting lines of a chart view and answers which points of them
 * take clicks. A figure copies what it draws from its model element in its refresh method, so a
 * changed element shows only after another refresh. Colour takes a separate path: selection and
 * foreground both end in applyColour, which hands the effective colour to pens and labels.
 * Transitions also depend on a router, which they ask for points and must leave before they die.
 * Geometry is cached for the scene, so each change to it is announced with prepareGeometryChange
 * before boundingRect can give a new answer.
 */
#include "chartfigures.h"

#include "curverouter.h"

#include <differs/blockdiagram/views/figures/figurecontext.h>

#include <differs/blockdiagram/model/glyphs.h>
#include <differs/blockdiagram/model/modelformat.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/services/failures/checks.h>

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace Kelvane::BlockDiagram {

namespace {

/// How far from the line a click still hits a transition.
constexpr int TRANSITION_HIT_WIDTH = 5;
/// Where a note's text starts inside its box.
constexpr int NOTE_INSET = 2;

QPolygonF dotTemplate()
{
    // An octagon around the origin, 4 units across, close enough to a circle at the size of a
    // line's end.
    return {QPointF(1, 2),   QPointF(2, 1),   QPointF(2, -1), QPointF(1, -2),
            QPointF(-1, -2), QPointF(-2, -1), QPointF(-2, 1), QPointF(-1, 2)};
}

/// A label's rectangle at (C / 4, C / 4) of its preferred size, C the corner height.
QRect cornerLabelBounds(const RoundedShape& shape, const LabelFigure& label)
{
    // Needs the outline, the label's font and its text set beforehand, since both the corner and
    // the preferred size are read here. A corner of 18 gives an inset of 18 / 4 = 4; square
    // corners give 0, so the text starts right in the corner.
    const int inset = shape.corner().height() / 4;
    return {QPoint(inset, inset), label.preferredSize()};
}

// Draws with whatever pen the painter holds, so the caller sets the pen first. Fewer than three
// points enclose no area and are drawn as an open line even for a polygon decoration.
void paintDecoration(QPainter& painter, const Decoration& decoration, const QBrush& fill)
{
    if (decoration.kind() == Decoration::Polyline || decoration.points().size() < 3) {
        painter.drawPolyline(decoration.points());
        return;
    }
    painter.setBrush(fill);
    painter.drawPolygon(decoration.points());
    // Puts the painter back to no fill, so that shapes drawn after this one are not filled by
    // accident.
    painter.setBrush(Qt::NoBrush);
}

} // namespace

SelectableFigure::~SelectableFigure() = default;

// --- ChartFrame ------------------------------------------------------------------------------

ChartFrame::ChartFrame(ChartElement& element)
    : m_element(element)
{ }

ChartFrame::~ChartFrame() = default;

QString ChartFrame::title() const
{
    return m_element.displayLabel();
}

QRect ChartFrame::bounds() const
{
    return m_element.frameBounds();
}

ChartElementKind ChartFrame::outline() const
{
    return m_element.kind();
}

QString ChartFrame::name() const
{
    return m_element.name();
}

DiagramElement* ChartFrame::parent() const
{
    // The frame counts as a child of the element it shows. It holds that element by reference and
    // so must not outlive it.
    return &m_element;
}

// --- RoundedShape ----------------------------------------------------------------------------

QSize RoundedShape::cornerSize(const QRect& rectangle)
{
    // Multiplied as doubles, because the int product could overflow for a large box. For 100 by 80
    // the area is 8000, the sum is 0.015 + 2 + 7.656 = 9.67, cut to 9, and c is 18. Doubling after
    // the cut keeps c even, so the radius c / 2 is whole.
    const double area = double(rectangle.width()) * double(rectangle.height());
    const int c = 2 * checkedInt(std::trunc(area * 1.93e-6 + 2 + std::sqrt(area) * 0.0856));
    return {c, c};
}

// Touches only the corner and the pen style; size, line width and colours stay as they were. The
// bounds matter for the two rounded kinds alone, and their corner has to be computed again
// whenever the size changes.
void RoundedShape::setOutline(ChartElementKind kind, const QRect& bounds)
{
    switch (kind) {
    case ChartElementKind::FIRST:
    case ChartElementKind::SECOND:
        m_corner = QSize(0, 0);
        m_pen.setStyle(Qt::SolidLine);
        return;
    case ChartElementKind::THIRD:
        m_corner = cornerSize(bounds);
        m_pen.setStyle(Qt::DotLine);
        return;
    case ChartElementKind::FOURTH:
        m_corner = cornerSize(bounds);
        m_pen.setStyle(Qt::SolidLine);
        return;
    }
    // Reached only by a value outside the enumerators; the shape then keeps its earlier corner and
    // style.
    throw Core::Checks::unhandledValue(kind);
}

void RoundedShape::paint(QPainter& painter) const
{
    // The outline lies inside the bounds, however wide it is.
    const double inset = std::max(1, m_pen.width()) / 2.0;
    // A pen is centred on its path, so half its width is taken off each side: 1.5 for width 3.
    // Width 0 still draws a thin line and counts as 1, which gives 0.5.
    const QRectF area
        = QRectF(QPointF(0, 0), QSizeF(m_size)).adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_pen);
    painter.setBrush(m_opaque ? m_brush : QBrush(Qt::NoBrush));
    // The corner holds the full width and height of the arcs while drawRoundedRect takes radii,
    // hence the halving.
    if (m_corner.isEmpty())
        painter.drawRect(area);
    else
        painter.drawRoundedRect(area, m_corner.width() / 2.0, m_corner.height() / 2.0);
    painter.setBrush(Qt::NoBrush);
}

// --- ChartFigure -----------------------------------------------------------------------------

ChartFigure::ChartFigure() = default;

ChartFigure::~ChartFigure() = default;

// The one route by which a colour change reaches the drawing: the state is updated first, so that
// the effective colour already reflects the new selection.
void ChartFigure::setSelected(bool selected)
{
    m_colourState.setSelected(selected);
    applyColour(m_colourState.effectiveColour());
    update();
}

void ChartFigure::setForeground(const QColor& colour)
{
    m_colourState.setColour(colour);
    // Runs the selection step again with the flag unchanged, which applies the effective colour
    // and asks for a repaint.
    setSelected(m_colourState.isSelected());
}

void ChartFigure::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The listener is passed on as it stands, null until setClickListener is called.
    forwardPress(m_clickListener, event);
}

void ChartFigure::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    forwardDoubleClick(m_clickListener, event);
}

// --- ChartFrameFigure ------------------------------------------------------------------------

ChartFrameFigure::ChartFrameFigure(const ChartFrame& frame)
{
    setFlag(ItemClipsToShape);
    m_shape.setOpaque(true);
    m_shape.setBackground(ChartPalette::chartBackground());
    m_shape.setForeground(Qt::black);
    m_shape.setLineWidth(3);
    m_textLabel.setFont(QGuiApplication::font());
    m_textLabel.setTextAlignment(Qt::AlignLeft);
    refresh(frame);
}

void ChartFrameFigure::refresh(const ChartFrame& frame)
{
    const QRect bounds = frame.bounds();
    // Must come before the size changes, because boundingRect is computed from the shape's size
    // and the scene has to drop the old area first.
    prepareGeometryChange();
    m_shape.setSize(bounds.size());
    m_shape.setOutline(frame.outline(), bounds);
    m_textLabel.setText(frame.title());
    // Comes after the outline and the text: the inset is taken from the corner, the size from the
    // text.
    m_textLabel.setBounds(cornerLabelBounds(m_shape, m_textLabel));
    m_clip = QPainterPath();
    m_clip.addRect(boundingRect());
    update();
}

QRectF ChartFrameFigure::boundingRect() const
{
    return {QPointF(0, 0), QSizeF(m_shape.size())};
}

QPainterPath ChartFrameFigure::shape() const
{
    return m_clip;
}

void ChartFrameFigure::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    m_shape.paint(*painter);
    m_textLabel.paint(*painter);
}

// --- StateFigure -----------------------------------------------------------------------------

StateFigure::StateFigure(const ChartElement& element)
{
    setFlag(ItemClipsToShape);
    // The colour is copied by hand here because applyColour runs only when the selection or the
    // foreground is set.
    m_shape.setForeground(colourState().effectiveColour());
    m_textLabel.setForeground(colourState().effectiveColour());
    refresh(element);
}

// Looks for the flag among the children of the element's node. No node, no such child or a child
// that is not a leaf all mean the element is no note.
bool StateFigure::isNote(const ChartElement& element)
{
    const Core::TreeNode* node = element.node();
    const auto* flag = node
        ? dynamic_cast<const Core::KeyValueLeaf*>(node->child(QString(ModelFormat::NOTE_FLAG_KEY)))
        : nullptr;
    if (!flag)
        return false;
    // Accepts the value bare or in one pair of quotes: 1 and "1" both count. The size check stops
    // a lone quote from serving as both the opening and the closing one.
    QString text = flag->value().trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text == QLatin1String("1");
}

// Sets the font before any preferred size is read, and the outline before the corner label is
// placed. The outline is set for notes too, so an unknown kind throws even where no box is drawn.
void StateFigure::refresh(const ChartElement& element)
{
    const QRect bounds = element.bounds();
    prepareGeometryChange();
    m_shape.setSize(bounds.size());
    m_textLabel.setFont(element.font());
    m_shape.setOutline(element.kind(), bounds);
    // Has to be settled before the clip path is built, since boundingRect answers differently for
    // a note.
    m_note = isNote(element);
    // A note's box is only where the text starts: the text is drawn whole, past it.
    setFlag(ItemClipsToShape, !m_note);
    if (m_note) {
        m_shape.setOpaque(false);
        m_textLabel.setText(element.labelLines());
        m_textLabel.setTextAlignment(Qt::AlignLeft);
        m_textLabel.setVerticallyCentred(false);
        // Placed before the clip path is taken, because a note's bounding rectangle includes the
        // label's. The element's mode plays no part for a note.
        m_textLabel.setBounds(QRect(QPoint(NOTE_INSET, NOTE_INSET), m_textLabel.preferredSize()));
        m_clip = QPainterPath();
        m_clip.addRect(boundingRect());
        update();
        return;
    }
    m_clip = QPainterPath();
    m_clip.addRect(boundingRect());
    // Taken through drawnMode, so a mode that cannot be read gives an open box instead of an
    // exception out of refresh.
    const ChartElementMode mode = drawnMode(element);
    switch (mode) {
    case ChartElementMode::CLOSED:
        m_shape.setOpaque(true);
        m_shape.setBackground(ChartPalette::closedFill());
        m_shape.setLineWidth(3);
        m_textLabel.setText(element.label());
        m_textLabel.setTextAlignment(Qt::AlignHCenter);
        m_textLabel.setVerticallyCentred(true);
        m_textLabel.setBounds(QRect(QPoint(0, 0), bounds.size()));
        update();
        return;
    case ChartElementMode::OPEN:
    case ChartElementMode::GROUPED:
        m_shape.setOpaque(false);
        m_shape.setBackground(ChartPalette::chartBackground());
        // Width 0 is Qt's cosmetic pen, one pixel wide at any zoom.
        m_shape.setLineWidth(0);
        // The name over its actions, line by line, as the file writes them.
        m_textLabel.setText(element.labelLines());
        m_textLabel.setTextAlignment(Qt::AlignLeft);
        m_textLabel.setVerticallyCentred(false);
        m_textLabel.setBounds(cornerLabelBounds(m_shape, m_textLabel));
        update();
        return;
    }
    throw Core::Checks::unhandledValue(mode);
}

void StateFigure::applyColour(const QColor& colour)
{
    m_shape.setForeground(colour);
    m_textLabel.setForeground(colour);
}

QRectF StateFigure::boundingRect() const
{
    const QRectF box(QPointF(0, 0), QSizeF(m_shape.size()));
    // A note grows to hold its text: a 20 by 10 box with a 60 by 14 label at (2, 2) gives 62 by
    // 16. Other states keep to the box, and longer text is clipped.
    return m_note ? box.united(QRectF(m_textLabel.bounds())) : box;
}

QPainterPath StateFigure::shape() const
{
    // The whole box takes clicks, also an open one that is not filled.
    return m_clip;
}

void StateFigure::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_note)
        m_shape.paint(*painter);
    m_textLabel.paint(*painter);
}

// --- JunctionFigure --------------------------------------------------------------------------

JunctionFigure::JunctionFigure(const ChartPointNode& node)
    : m_pen(ChartPalette::junction(), 1)
    , m_brush(ChartPalette::chartBackground())
{
    // The state starts out black; storing the junction colour in it makes deselecting return to
    // that colour.
    mutableColourState().setColour(ChartPalette::junction());
    m_pen.setColor(colourState().effectiveColour());
    m_outline.addEllipse(boundingRect());
    refresh(node);
}

void JunctionFigure::refresh(const ChartPointNode&)
{
    // The circle's size is fixed; the part places it on the node's position.
    update();
}

void JunctionFigure::applyColour(const QColor& colour)
{
    m_pen.setColor(colour);
}

QRectF JunctionFigure::boundingRect() const
{
    return {0, 0, DIAMETER, DIAMETER};
}

QPainterPath JunctionFigure::shape() const
{
    return m_outline;
}

void JunctionFigure::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(m_pen);
    painter->setBrush(m_brush);
    // Half a unit in on each side, so the pen of width 1 ends exactly at the edges of the 14 by 14
    // bounds.
    painter->drawEllipse(QRectF(0.5, 0.5, DIAMETER - 1, DIAMETER - 1));
    painter->setBrush(Qt::NoBrush);
}

// --- TransitionFigure ------------------------------------------------------------------------

TransitionFigure::TransitionFigure(const TransitionElement& element)
    : m_pen(colourState().effectiveColour(), 1)
    , m_dotFill(Qt::black)
    , m_tipFill(ChartPalette::chartBackground())
{
    m_textLabel.setForeground(Qt::black);
    m_textLabel.setTextAlignment(Qt::AlignLeft);
    refresh(element);
}

TransitionFigure::~TransitionFigure()
{
    // The router must not keep a pointer to a dead figure. This also means the router has to be
    // alive here, or have been taken off earlier with setRouter(nullptr) while it still existed.
    if (m_router)
        m_router->remove(this);
}

ChartElementMode drawnMode(const ChartElement& element)
{
    try {
        return element.mode();
    } catch (const std::exception&) {
        return ChartElementMode::OPEN;
    }
}

// Leaves the points alone: new routes come from route, not from here. The decorations are made
// afresh, so placeEnds has to follow to set them on the current line and to take in the new label.
void TransitionFigure::refresh(const TransitionElement& element)
{
    m_textLabel.setFont(element.font());
    m_textLabel.setText(element.displayLabel());
    m_textLabel.setBounds(element.bounds());
    m_textLabel.invalidate();
    if (!element.sourceNode())
        m_sourceDecoration.emplace(Decoration::Polygon, dotTemplate(), QPointF(1, 1));
    else
        m_sourceDecoration.reset();
    m_targetDecoration.emplace(Decoration::Polygon, Decoration::tipTemplate(), QPointF(9, 3));
    placeEnds();
    update();
}

void TransitionFigure::setRouter(CurveRouter* router)
{
    // Leaves the old router only when it really changes; setting the same one again keeps what it
    // holds for this figure. A new router gets no constraint here, so setRoutingConstraint comes
    // after this call and does nothing without a router.
    if (m_router && m_router != router)
        m_router->remove(this);
    m_router = router;
}

void TransitionFigure::setRoutingConstraint(const TransitionElement* element)
{
    if (m_router)
        m_router->setConstraint(this, element);
}

void TransitionFigure::route()
{
    if (m_router)
        m_router->route(*this);
}

// The only place that writes the points, so a router's result has to arrive through it for the
// ends, bounds and click shape to follow.
void TransitionFigure::setPoints(const QPolygon& points)
{
    m_points = points;
    placeEnds();
    update();
}

void TransitionFigure::placeEnds()
{
    // Each decoration is placed by its end point and the neighbouring point, which gives the
    // direction. With fewer than two points there is none, and the decorations stay out of the
    // bounds as well.
    if (m_points.size() >= 2) {
        const qsizetype last = m_points.size() - 1;
        if (m_sourceDecoration)
            m_sourceDecoration->place(m_points[0], m_points[1]);
        if (m_targetDecoration)
            m_targetDecoration->place(m_points[last], m_points[last - 1]);
    }
    // Still in time although the decorations have moved, because boundingRect returns m_bounds,
    // which is assigned further down.
    prepareGeometryChange();
    QRectF bounds = QRectF(m_points.boundingRect());
    if (m_points.size() >= 2) {
        if (m_sourceDecoration)
            bounds |= QRectF(m_sourceDecoration->points().boundingRect());
        if (m_targetDecoration)
            bounds |= QRectF(m_targetDecoration->points().boundingRect());
    }
    // Widens the box so that a straight line keeps room for its pen and click area. A line from
    // (10, 10) to (50, 10) has a box 41 by 1, which becomes 51 by 11.
    bounds = bounds.adjusted(-TRANSITION_HIT_WIDTH, -TRANSITION_HIT_WIDTH, TRANSITION_HIT_WIDTH,
                             TRANSITION_HIT_WIDTH);
    // The text may run past its stored rectangle.
    const QRect label = m_textLabel.bounds();
    bounds |= QRectF(label) | QRectF(QRect(label.topLeft(), m_textLabel.preferredSize()));
    m_bounds = bounds;
    // Drops the cached click shape, which shape() builds again on the next request. Whatever
    // changes the points, the ends or the label's rectangle must therefore pass through here.
    m_shape.reset();
}

void TransitionFigure::applyColour(const QColor& colour)
{
    m_pen.setColor(colour);
    m_textLabel.setForeground(colour);
}

QRectF TransitionFigure::boundingRect() const
{
    return m_bounds;
}

QPainterPath TransitionFigure::shape() const
{
    if (!m_shape) {
        QPainterPath path;
        // The polygon is added as an open path, so the stroke does not run from the last point
        // back to the first. The stroke is 5 wide in all, 2.5 to each side of the line.
        path.addPolygon(QPolygonF(m_points));
        QPainterPathStroker stroker;
        stroker.setWidth(TRANSITION_HIT_WIDTH);
        m_shape = stroker.createStroke(path);
        m_shape->addRect(QRectF(m_textLabel.bounds()));
        // The tips take clicks as the line does.
        if (m_points.size() >= 2) {
            for (const std::optional<Decoration>* end :
                 {&m_sourceDecoration, &m_targetDecoration}) {
                if (*end && (*end)->points().size() >= 3)
                    m_shape->addPolygon(QPolygonF((*end)->points()));
            }
        }
        // The stroke, the label and the tips may overlap; under the default odd-even rule the
        // overlaps could become holes that take no clicks.
        m_shape->setFillRule(Qt::WindingFill);
    }
    return *m_shape;
}

void TransitionFigure::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_points.size() < 2) {
        m_textLabel.paint(*painter);
        return;
    }
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    // The line goes first, so that the filled ends cover it where they overlap, and the text comes
    // last, on top of both.
    painter->drawPolyline(m_points);
    if (m_sourceDecoration)
        paintDecoration(*painter, *m_sourceDecoration, m_dotFill);
    if (m_targetDecoration)
        paintDecoration(*painter, *m_targetDecoration, m_tipFill);
    m_textLabel.paint(*painter);
}

} // namespace Kelvane::BlockDiagram
