/*
 * Draws the lines and branches of a diagram and keeps them attached to their ends. refresh()
 * derives style, end shapes and label from the element; connect() registers the figure with its
 * anchors, whose moves call the router, which builds the points from the constraint element and
 * hands them to setPoints(). From there placeEnds() updates end shapes, label and bounds, and the
 * router moves the branch anchor to the line's last point. A figure without a router or a
 * constraint is not routed.
 */
#include "linefigure.h"

#include "figurecontext.h"

#include <differs/blockdiagram/views/elementlabelprovider.h>

#include <differs/blockdiagram/model/blockdiagramlogging.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/defaultselement.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include <cstdlib>

namespace Kelvane::BlockDiagram {

namespace {

/// The distance between a line label and its reference point.
constexpr int LABEL_GAP = 2;

} // namespace

ClickListener::~ClickListener() = default;

void forwardPress(ClickListener* listener, QGraphicsSceneMouseEvent* event, bool inside)
{
    // In Qt an ignored press goes on to the item beneath, while an accepted one keeps the mouse
    // with this item.
    if (!listener || event->button() != Qt::LeftButton || !inside) {
        event->ignore();
        return;
    }
    event->accept();
    listener->pressed();
}

void forwardDoubleClick(ClickListener* listener, QGraphicsSceneMouseEvent* event, bool inside)
{
    // Unlike a press, a double click counts with any button.
    if (!listener || !inside) {
        event->ignore();
        return;
    }
    event->accept();
    listener->doubleClicked();
}

LineFigure::LineFigure(ConnectionElement& element)
    : m_element(&element)
{
    m_label.setFont(element.line().system().model().tertiaryDefaults().font());
    m_label.setTextAlignment(Qt::AlignLeft);
    refresh(element);
}

LineFigure::~LineFigure()
{
    // Anchors and router were given plain pointers to this figure, which would dangle.
    for (PointAnchor* anchor : {m_sourceAnchor, m_targetAnchor}) {
        if (anchor)
            anchor->removeListener(this);
    }
    if (m_router)
        m_router->remove(this);
}

void LineFigure::refresh(ConnectionElement& element)
{
    m_element = &element;
    LineElement& line = element.line();
    m_connected = line.sourcePort() != nullptr;
    const bool isBranch = dynamic_cast<BranchElement*>(&element) != nullptr;
    if (!element.branches().empty()) {
        // An existing anchor is kept, so lines already listening to it go on following.
        if (!m_branchAnchor)
            m_branchAnchor = std::make_unique<PointAnchor>();
        m_targetDecoration.emplace(Decoration::Polygon, Decoration::squareTemplate(),
                                   QPointF(1, 1));
    } else {
        m_branchAnchor.reset();
        if (element.destinationPort()) {
            m_targetDecoration.reset();
        } else {
            m_targetDecoration.emplace(Decoration::Polyline, Decoration::tipTemplate(),
                                       QPointF(3, 3));
            m_connected = false;
        }
    }
    // A branch gets no tip at its start even when its line has no source port, but is drawn dotted
    // and red all the same.
    if (isBranch || line.sourcePort()) {
        m_sourceDecoration.reset();
    } else {
        // The negative scale makes the tip point into the line: at (0, 0) on a line towards (10,
        // 0) its arms end at (-3, -3) and (-3, 3).
        m_sourceDecoration.emplace(Decoration::Polyline, Decoration::tipTemplate(), QPointF(-3, 3));
        m_connected = false;
    }
    m_style = m_connected ? Qt::SolidLine : Qt::DotLine;
    // This also overwrites a colour given through setForeground(), which must be set again after a
    // refresh.
    m_foreground = m_connected ? QColor(0, 0, 0) : QColor(255, 0, 0);
    m_label.setForeground(m_foreground);
    // Only a name the file gives is drawn: an unnamed line's tree name is made up.
    const QString name = ElementLabelProvider::multiLine(line.ownName());
    m_labelPosition = name.isEmpty() ? std::nullopt : element.point();
    m_label.setVisible(m_labelPosition.has_value());
    if (m_labelPosition)
        m_label.setText(name);
    // New end shapes have no points until placed. The route itself is left as it is, so changed
    // bend points need route().
    placeEnds();
    update();
}

void LineFigure::setPoints(const QPolygon& points)
{
    QPolygon padded = points;
    // At least two points are needed, as the end shapes and labelReference() take the first and
    // last segments.
    if (padded.size() < 2) {
        if (!m_shortReported) {
            // Once per figure: the points are asked for at every paint.
            qCWarning(lcBlockDiagram).noquote() << m_element->path()
                    + QStringLiteral(": the line has fewer than two points; (0, 0) is added");
            m_shortReported = true;
        }
        while (padded.size() < 2)
            padded << QPoint(0, 0);
    }
    m_points = padded;
    placeEnds();
}

void LineFigure::placeEnds()
{
    if (m_points.size() >= 2) {
        const qsizetype last = m_points.size() - 1;
        if (m_sourceDecoration)
            m_sourceDecoration->place(m_points[0], m_points[1]);
        if (m_targetDecoration)
            m_targetDecoration->place(m_points[last], m_points[last - 1]);
        if (m_labelPosition && m_label.isVisible()) {
            const auto [reference, position] = labelReference(m_points, *m_labelPosition);
            m_label.setBounds(labelRectangle(reference, position, m_label.preferredSize()));
        }
    }
    prepareGeometryChange();
    // A tip's arms reach 3 along and 3 across, about 4.2 from the end, which the margin of 5
    // covers.
    QRectF bounds = QRectF(m_points.boundingRect()).adjusted(-5, -5, 5, 5);
    if (m_label.isVisible())
        bounds |= QRectF(m_label.bounds());
    m_bounds = bounds;
    // The hit area was built from the old points and label; shape() makes it anew when next asked.
    m_shape.reset();
}

// Leaves the old anchors before following the new ones; either may be null. No route is made here:
// call route() or wait for an anchor to move.
void LineFigure::connect(PointAnchor* source, PointAnchor* target, ConnectionRouter* router)
{
    for (PointAnchor* anchor : {m_sourceAnchor, m_targetAnchor}) {
        if (anchor)
            anchor->removeListener(this);
    }
    m_sourceAnchor = source;
    m_targetAnchor = target;
    m_router = router;
    for (PointAnchor* anchor : {m_sourceAnchor, m_targetAnchor}) {
        if (anchor)
            anchor->addListener(this);
    }
}

void LineFigure::anchorMoved()
{
    route();
}

void LineFigure::anchorDestroyed(PointAnchor& anchor)
{
    // The line keeps its points; it only stops following an end that is gone.
    if (m_sourceAnchor == &anchor)
        m_sourceAnchor = nullptr;
    if (m_targetAnchor == &anchor)
        m_targetAnchor = nullptr;
}

void LineFigure::route()
{
    if (m_router)
        m_router->route(*this);
}

void LineFigure::setForeground(const QColor& colour)
{
    m_foreground = colour;
    m_label.setForeground(colour);
    update();
}

QRectF LineFigure::boundingRect() const
{
    return m_bounds;
}

QPainterPath LineFigure::shape() const
{
    if (!m_shape) {
        QPainterPath path;
        path.addPolygon(QPolygonF(m_points));
        QPainterPathStroker stroker;
        // Gives the thin line a hit area reaching 2.5 to each side.
        stroker.setWidth(5);
        m_shape = stroker.createStroke(path);
        if (m_label.isVisible())
            m_shape->addRect(QRectF(m_label.bounds()));
    }
    return *m_shape;
}

void LineFigure::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen pen(m_foreground, 0, m_style);
    painter->setPen(pen);
    painter->drawPolyline(m_points);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    if (m_sourceDecoration)
        m_sourceDecoration->paint(*painter);
    if (m_targetDecoration)
        m_targetDecoration->paint(*painter);
    m_label.paint(*painter);
}

void LineFigure::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    forwardPress(m_clickListener, event);
}

void LineFigure::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    forwardDoubleClick(m_clickListener, event);
}

int LineFigure::direction(QPoint vector)
{
    // The longer axis decides and a tie counts as vertical; y grows downwards, so (10, -3) is EAST
    // and (3, 3) is SOUTH. A null vector gives NORTH.
    if (std::abs(vector.y()) < std::abs(vector.x()))
        return vector.x() <= 0 ? WEST : EAST;
    return vector.y() <= 0 ? NORTH : SOUTH;
}

int LineFigure::opposite(int direction)
{
    switch (direction) {
    case NORTH:
        return SOUTH;
    case SOUTH:
        return NORTH;
    case WEST:
        return EAST;
    default:
        return WEST;
    }
}

// A quarter turn clockwise on the screen, for a single direction, not a combined one.
int LineFigure::turn(int direction)
{
    switch (direction) {
    case NORTH:
        return EAST;
    case EAST:
        return SOUTH;
    case SOUTH:
        return WEST;
    default:
        return NORTH;
    }
}

// The x of the position picks the place: 0 the start, 1 to the last index the middle of the
// segment ending at that point, anything else the end; the y picks the side. For points (0, 0),
// (100, 0) and position (1, 1) the segment runs EAST, so the result is (50, 0) with SOUTH.
std::pair<QPoint, int> LineFigure::labelReference(const QPolygon& points, QPoint position)
{
    const int index = position.x();
    const bool sideOne = position.y() == 1;
    const qsizetype last = points.size() - 1;
    if (index == 0) {
        const int d = direction(points[1] - points[0]);
        return {points[0], d | (sideOne ? turn(opposite(d)) : turn(d))};
    }
    if (index == -1 || index > last || index < -1) {
        // Reversed, so that the label lies back along the line instead of beyond its end.
        const int d = opposite(direction(points[last] - points[last - 1]));
        return {points[last], d | (sideOne ? turn(d) : turn(opposite(d)))};
    }
    const QPoint from = points[index - 1];
    const QPoint to = points[index];
    int d = direction(to - from);
    if (!sideOne)
        d = opposite(d);
    return {(from + to) / 2, turn(d)};
}

// The direction bits push the label off the point by the gap; an axis without a bit stays centred.
// For (50, 0), SOUTH and a size of 40 by 12 the corner is (30, 2).
QRect LineFigure::labelRectangle(QPoint reference, int position, QSize size)
{
    int x = reference.x() - size.width() / 2;
    int y = reference.y() - size.height() / 2;
    if (position & EAST)
        x = reference.x() + LABEL_GAP;
    else if (position & WEST)
        x = reference.x() - LABEL_GAP - size.width();
    if (position & SOUTH)
        y = reference.y() + LABEL_GAP;
    else if (position & NORTH)
        y = reference.y() - LABEL_GAP - size.height();
    return {QPoint(x, y), size};
}

// --- ConnectionRouter ------------------------------------------------------------------------

ConnectionRouter::~ConnectionRouter() = default;

ConnectionElement* ConnectionRouter::constraint(const LineFigure* connection) const
{
    return m_constraints.value(connection);
}

void ConnectionRouter::setConstraint(const LineFigure* connection, ConnectionElement* element)
{
    m_constraints.insert(connection, element);
}

void ConnectionRouter::remove(const LineFigure* connection)
{
    // Keyed by address, so a later figure at the same address would otherwise inherit the element.
    m_constraints.remove(connection);
}

QPoint ConnectionRouter::endPoint(const LineFigure& connection) const
{
    return connection.targetAnchor() ? connection.targetAnchor()->location() : QPoint();
}

QPoint ConnectionRouter::startPoint(const LineFigure& connection) const
{
    return connection.sourceAnchor() ? connection.sourceAnchor()->location() : QPoint();
}

void LineRouter::route(LineFigure& connection)
{
    ConnectionElement* element = constraint(&connection);
    if (!element)
        return;
    auto* line = dynamic_cast<LineElement*>(element);
    const bool needsSource = !line || line->sourcePort();
    // While an anchor it needs is missing, the line keeps its former points. This also keeps the
    // (0, 0) fallback of startPoint() and endPoint() out of the route.
    if ((needsSource && !connection.sourceAnchor())
        || (element->destinationPort() && !connection.targetAnchor()))
        return;
    // A connection without bend points stores none.
    const std::vector<QPoint> stored = element->pointsParameter().isUnbound()
        ? std::vector<QPoint>()
        : element->pointsParameter().value();
    QPolygon points;
    // Without a source port the first stored point is absolute; otherwise each is an offset from
    // the point before. A start at (100, 50) with (20, 0) and (0, 30) gives (120, 50) and (120,
    // 80).
    if (line && !line->sourcePort()) {
        for (const QPoint& point : stored)
            points << (points.isEmpty() ? point : points.last() + point);
    } else {
        points << startPoint(connection);
        for (const QPoint& point : stored)
            points << points.last() + point;
    }
    if (element->destinationPort())
        points << endPoint(connection);
    connection.setPoints(points);
    // Read back from the figure, as setPoints() may have added points; done last so that branches
    // follow the new end.
    if (PointAnchor* anchor = connection.branchAnchor()) {
        const QPoint last = connection.points().last();
        anchor->setLocation(last.x(), last.y());
    }
}

} // namespace Kelvane::BlockDiagram
