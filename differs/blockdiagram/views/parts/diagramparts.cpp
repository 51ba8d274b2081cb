/*
 * Builds the picture of one diagram level and handles selection in it. setContents has the factory
 * make parts for the level and its children, follows the parts' connection lists to find the
 * lines, then refreshes, joins and routes those lines in separate passes. The viewer owns the
 * parts and a part owns its figure, while the registry and the figure map hold plain pointers to
 * them. Clicks travel the other way: a figure calls its part as click listener, and the part has
 * the viewer select it and emit the event. The zoom levels stand apart and touch no scene.
 */
#include "diagramparts.h"

#include <differs/blockdiagram/views/figures/annotationfigure.h>
#include <differs/blockdiagram/views/figures/blockfigure.h>
#include <differs/blockdiagram/views/figures/linefigure.h>

#include <differs/blockdiagram/model/annotationelement.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/port.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <deque>

namespace Kelvane::BlockDiagram {

namespace {

constexpr int HANDLE_SIZE = 9;

// Skips null ports and ports without a connection. A connection shared by two ports appears twice,
// which setContents tolerates because it queues a line only once.
std::vector<ConnectionElement*> connectionsOf(const std::vector<Port*>& ports)
{
    std::vector<ConnectionElement*> connections;
    for (const Port* port : ports) {
        if (port && port->connection())
            connections.push_back(port->connection());
    }
    return connections;
}

} // namespace

// --- EditPart --------------------------------------------------------------------------------

EditPart::~EditPart() = default;

QGraphicsItem* EditPart::figure()
{
    // The flag, not the pointer, records that the figure was made: SystemPart makes none, and a
    // null test would call createFigure again on every request. If createFigure throws, the flag
    // stays false and the next call tries again.
    if (!m_figureMade) {
        m_figure = createFigure();
        m_figureMade = true;
    }
    return m_figure.get();
}

PointAnchor* EditPart::sourceAnchor(EditPart&)
{
    return nullptr;
}

PointAnchor* EditPart::targetAnchor(EditPart&)
{
    return nullptr;
}

std::vector<QPointF> EditPart::handlePoints()
{
    throw Core::Checks::badArgument(this);
}

void EditPart::pressed()
{
    if (m_viewer) {
        // Selected before the event goes out, so a listener that asks for selection() already
        // finds this part.
        m_viewer->select(this);
        m_viewer->notify(DiagramViewer::SELECTION_EVENT, *this);
    }
}

void EditPart::doubleClicked()
{
    // No part opens anything; the viewer's listeners decide what a double click does.
    if (m_viewer)
        m_viewer->notify(DiagramViewer::DEFAULT_SELECTION_EVENT, *this);
}

// --- SystemPart ------------------------------------------------------------------------------

SystemPart::SystemPart(SystemElement& system)
    : EditPart(system)
    , m_system(system)
{ }

std::vector<DiagramElement*> SystemPart::modelChildren() const
{
    std::vector<DiagramElement*> children;
    for (const auto& block : m_system.blocks())
        children.push_back(block.get());
    for (const auto& annotation : m_system.annotations())
        children.push_back(annotation.get());
    return children;
}

// Such a line cannot be found through a block's output ports, so the level reports it and becomes
// its source part. The inherited sourceAnchor then gives null, and the line is connected without a
// source anchor.
std::vector<ConnectionElement*> SystemPart::sourceConnections() const
{
    std::vector<ConnectionElement*> connections;
    for (const auto& line : m_system.lines()) {
        if (!line->sourcePort())
            connections.push_back(line.get());
    }
    return connections;
}

std::vector<QPointF> SystemPart::handlePoints()
{
    throw Core::Checks::badArgument(this);
}

// --- BlockPart -------------------------------------------------------------------------------

BlockPart::BlockPart(BlockElement& block)
    : EditPart(block)
    , m_block(block)
{ }

std::unique_ptr<QGraphicsItem> BlockPart::createFigure()
{
    // The figure is given the viewer, so setViewer must come before the first figure() call;
    // addDrawn keeps that order.
    auto figure = std::make_unique<BlockFigure>(m_block, viewer());
    figure->setClickListener(this);
    return figure;
}

BlockFigure& BlockPart::blockFigure()
{
    return static_cast<BlockFigure&>(*figure());
}

std::vector<ConnectionElement*> BlockPart::sourceConnections() const
{
    return connectionsOf(m_block.outputPorts());
}

std::vector<ConnectionElement*> BlockPart::targetConnections() const
{
    return connectionsOf(m_block.inputPorts());
}

// The figure looks up the anchor by the line's connection, so a part that is not a LinePart is
// refused with an exception.
PointAnchor* BlockPart::sourceAnchor(EditPart& connection)
{
    auto* line = dynamic_cast<LinePart*>(&connection);
    if (!line)
        throw Core::Checks::badArgument(&connection);
    return &blockFigure().sourceAnchor(line->connection());
}

PointAnchor* BlockPart::targetAnchor(EditPart& connection)
{
    auto* line = dynamic_cast<LinePart*>(&connection);
    if (!line)
        throw Core::Checks::badArgument(&connection);
    return &blockFigure().targetAnchor(line->connection());
}

void BlockPart::refreshVisuals()
{
    blockFigure().validate();
}

std::vector<QPointF> BlockPart::handlePoints()
{
    BlockFigure& figure = blockFigure();
    // The body is relative to the figure, hence the shift by its position. QRect puts its right
    // edge at x + width - 1, QRectF at x + width, so the conversion comes first: a body at x 5, 30
    // wide, in a figure at x 100 has its right handles at 135, not 134.
    const QRectF body = QRectF(figure.bodyBounds()).translated(figure.pos());
    return {body.topRight(), body.topLeft(), body.bottomRight(), body.bottomLeft()};
}

void BlockPart::setForeground(const QColor& colour)
{
    blockFigure().setForeground(colour);
}

// --- LinePart --------------------------------------------------------------------------------

LinePart::LinePart(ConnectionElement& connection)
    : EditPart(connection)
    , m_connection(connection)
{ }

std::unique_ptr<QGraphicsItem> LinePart::createFigure()
{
    auto figure = std::make_unique<LineFigure>(m_connection);
    figure->setClickListener(this);
    return figure;
}

LineFigure& LinePart::lineFigure()
{
    return static_cast<LineFigure&>(*figure());
}

std::vector<ConnectionElement*> LinePart::sourceConnections() const
{
    std::vector<ConnectionElement*> connections;
    for (const auto& branch : m_connection.branches())
        connections.push_back(branch.get());
    return connections;
}

// Through this list setContents makes the branch the target part of its owner. LinePart keeps the
// inherited targetAnchor, so an owner whose target part is a branch is connected with a null
// target anchor.
std::vector<ConnectionElement*> LinePart::targetConnections() const
{
    if (auto* branch = dynamic_cast<BranchElement*>(&m_connection))
        return {&branch->owner()};
    return {};
}

PointAnchor* LinePart::sourceAnchor(EditPart&)
{
    return lineFigure().branchAnchor();
}

void LinePart::refreshVisuals()
{
    lineFigure().refresh(m_connection);
}

// The points are taken as scene coordinates without the shift BlockPart makes, so this relies on
// the line figure staying at position (0, 0).
std::vector<QPointF> LinePart::handlePoints()
{
    std::vector<QPointF> points;
    for (const QPoint& point : lineFigure().points())
        points.emplace_back(point);
    return points;
}

void LinePart::setForeground(const QColor& colour)
{
    lineFigure().setForeground(colour);
}

// --- AnnotationPart --------------------------------------------------------------------------

AnnotationPart::AnnotationPart(AnnotationElement& annotation)
    : EditPart(annotation)
    , m_annotation(annotation)
{ }

std::unique_ptr<QGraphicsItem> AnnotationPart::createFigure()
{
    auto figure = std::make_unique<AnnotationFigure>(m_annotation);
    figure->setClickListener(this);
    return figure;
}

AnnotationFigure& AnnotationPart::annotationFigure()
{
    return static_cast<AnnotationFigure&>(*figure());
}

void AnnotationPart::refreshVisuals()
{
    AnnotationFigure& figure = annotationFigure();
    // Refreshed before it is placed, because the placement depends on the preferred size of the
    // current text.
    figure.refresh(m_annotation);
    figure.setPos(placement(m_annotation.position(), figure.preferredSize()).topLeft());
}

// Integer division rounds half the width down: for x 100 and width 41 the left edge is 100 - 20 =
// 80, half a unit right of the exact centre.
QRect AnnotationPart::placement(QPoint position, QSize size)
{
    return {QPoint(position.x() - size.width() / 2, position.y()), size};
}

void AnnotationPart::setSelectedFigure(bool selected)
{
    annotationFigure().setSelected(selected);
}

void AnnotationPart::setForeground(const QColor& colour)
{
    annotationFigure().setForeground(colour);
}

// --- DiagramPartFactory ----------------------------------------------------------------------

std::unique_ptr<EditPart> DiagramPartFactory::createPart(DiagramElement* element) const
{
    // A null element passes none of these casts and ends in the throw. A BranchElement is a
    // ConnectionElement and so gets a LinePart, which the cast in linePart relies on.
    if (auto* system = dynamic_cast<SystemElement*>(element))
        return std::make_unique<SystemPart>(*system);
    if (auto* annotation = dynamic_cast<AnnotationElement*>(element))
        return std::make_unique<AnnotationPart>(*annotation);
    if (auto* block = dynamic_cast<BlockElement*>(element))
        return std::make_unique<BlockPart>(*block);
    if (auto* connection = dynamic_cast<ConnectionElement*>(element))
        return std::make_unique<LinePart>(*connection);
    throw Core::Checks::badArgument(element);
}

// --- ZoomManager -----------------------------------------------------------------------------

const std::vector<double>& ZoomManager::levels()
{
    // Must stay in ascending order: both zoom steps take the first match in their direction, and
    // the limits are read from the two ends.
    static const std::vector<double> values = {0.5, 0.75, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0};
    return values;
}

void ZoomManager::setZoom(double zoom)
{
    // Checked before clamping, since std::clamp would let NaN through. Valid values outside the
    // levels are pulled in: 0.1 becomes 0.5 and 10 becomes 4.
    if (!std::isfinite(zoom) || zoom <= 0)
        throw Core::IllegalArgument(QStringLiteral("Not a zoom: %1").arg(zoom));
    m_zoom = std::clamp(zoom, levels().front(), levels().back());
}

void ZoomManager::zoomIn()
{
    for (const double level : levels()) {
        // The margin keeps a rounding error from counting as a step, so a zoom a hair below 1.0
        // goes to 1.5. From 1.2 the result is also 1.5.
        if (level > m_zoom + 1e-9) {
            m_zoom = level;
            return;
        }
    }
}

void ZoomManager::zoomOut()
{
    // Searched from the largest level down, so the first match is the nearest one below: 1.2 goes
    // to 1.0. A fitted zoom of 0.3 matches nothing and stays.
    for (auto level = levels().rbegin(); level != levels().rend(); ++level) {
        if (*level < m_zoom - 1e-9) {
            m_zoom = *level;
            return;
        }
    }
}

void ZoomManager::fitPage(const QSizeF& viewport, const QRectF& content)
{
    // Also rules out a division by zero, as a rectangle with no width or no height counts as
    // empty.
    if (content.isEmpty() || viewport.isEmpty())
        return;
    // The tighter direction decides: a viewport of 800 x 600 and a content of 4000 x 1000 give
    // min(0.2, 0.6) = 0.2. A content of 100 x 100 would give 6 and is limited to 4.
    const double zoom
        = std::min(viewport.width() / content.width(), viewport.height() / content.height());
    // Below the smallest level too: fitting shows the whole diagram however wide it is.
    if (std::isfinite(zoom) && zoom > 0)
        m_zoom = std::min(zoom, levels().back());
}

// --- DiagramViewer ---------------------------------------------------------------------------

DiagramViewer::DiagramViewer(QObject* parent)
    : QObject(parent)
    , m_scene(std::make_unique<QGraphicsScene>())
    , m_router(std::make_unique<LineRouter>())
{ }

// Handles and parts go while the scene still exists. Deleting a graphics item takes it off its
// scene; were the scene destroyed first, it would delete the figures that the parts also own.
DiagramViewer::~DiagramViewer()
{
    clearHandles();
    // In any order: an anchor that goes tells the lines still joined to it.
    m_parts.clear();
}

EditPart* DiagramViewer::add(std::unique_ptr<EditPart> part)
{
    // Taken before the move below empties `part`. The pointer stays valid as m_parts grows,
    // because only the owning pointers move.
    EditPart* raw = part.get();
    raw->setViewer(this);
    m_registry.insert(&raw->element(), raw);
    m_order.push_back(raw);
    m_parts.push_back(std::move(part));
    return raw;
}

void DiagramViewer::addFigure(EditPart& part)
{
    if (QGraphicsItem* figure = part.figure()) {
        m_scene->addItem(figure);
        m_byFigure.insert(figure, &part);
    }
}

// Files a new line part without making its figure; setContents does that later, once the lines are
// collected.
LinePart* DiagramViewer::linePart(ConnectionElement* connection)
{
    if (EditPart* known = m_registry.value(connection))
        return static_cast<LinePart*>(known);
    return static_cast<LinePart*>(add(m_factory.createPart(connection)));
}

void DiagramViewer::setContents(SystemElement& system)
{
    // Clears nothing filed earlier, so a second call would add to the first level's parts. The
    // root goes through add, not addDrawn, as it has no figure.
    m_root = add(m_factory.createPart(&system));
    std::vector<EditPart*> nodes = {m_root};
    for (DiagramElement* child : m_root->modelChildren()) {
        // An element whose values cannot be read is one of its document's problems; the
        // page shows the others.
        EditPart* part = addDrawn(m_factory.createPart(child));
        if (part)
            nodes.push_back(part);
    }
    // Connections: every part's source and target lists, lines' own lists included.
    std::vector<LinePart*> lines;
    std::deque<EditPart*> pending(nodes.begin(), nodes.end());
    QSet<EditPart*> visited;
    while (!pending.empty()) {
        EditPart* part = pending.front();
        pending.pop_front();
        if (visited.contains(part))
            continue;
        visited.insert(part);
        for (ConnectionElement* connection : part->sourceConnections()) {
            // Read before linePart, which files the connection and would make this true every
            // time. For a line from block A to block B, visiting A creates and queues it and sets
            // its source; visiting B finds it known and only sets its target.
            const bool known = m_registry.contains(connection);
            LinePart* line = linePart(connection);
            line->setSourcePart(part);
            if (!known) {
                lines.push_back(line);
                pending.push_back(line);
            }
        }
        for (ConnectionElement* connection : part->targetConnections()) {
            const bool known = m_registry.contains(connection);
            LinePart* line = linePart(connection);
            line->setTargetPart(part);
            if (!known) {
                lines.push_back(line);
                pending.push_back(line);
            }
        }
    }
    // A line whose points or ends cannot be read is left out; its branches keep what they
    // can show.
    const auto guarded = [this](LinePart* line, const auto& step) {
        // A line that failed an earlier step is no longer in the map, so its later steps are
        // skipped.
        if (!m_byFigure.contains(&line->lineFigure()))
            return;
        try {
            step();
        } catch (const std::exception&) {
            // Hidden rather than deleted, because branches may still use its anchor. Its part
            // stays in the registry, but partAt no longer finds it.
            line->lineFigure().setVisible(false);
            m_byFigure.remove(&line->lineFigure());
        }
    };
    // Three passes, because a branch can precede its owner in the list, as when a block's input
    // port leads to it first, and its source anchor comes from the owner's figure. The map entry
    // must precede the first guarded call, which skips unmapped lines.
    for (LinePart* line : lines) {
        LineFigure& figure = line->lineFigure();
        m_scene->addItem(&figure);
        m_byFigure.insert(&figure, line);
        guarded(line, [&] {
            line->refreshVisuals();
            m_router->setConstraint(&figure, &line->connection());
        });
    }
    for (LinePart* line : lines) {
        guarded(line, [&] {
            PointAnchor* source
                = line->sourcePart() ? line->sourcePart()->sourceAnchor(*line) : nullptr;
            PointAnchor* target
                = line->targetPart() ? line->targetPart()->targetAnchor(*line) : nullptr;
            line->lineFigure().connect(source, target, m_router.get());
        });
    }
    for (LinePart* line : lines) {
        guarded(line, [&] {
            line->lineFigure().route();
            // Routed never (an end whose block is left out): nothing to draw.
            if (line->lineFigure().points().size() < 2)
                throw Core::IllegalArgument(line->connection().path());
        });
    }
}

EditPart* DiagramViewer::addDrawn(std::unique_ptr<EditPart> part)
{
    part->setViewer(this);
    try {
        // Done before filing, so a part that throws here is destroyed on return and leaves no
        // trace in the registry, the order or the scene.
        part->figure();
        part->refreshVisuals();
    } catch (const std::exception&) {
        return nullptr;
    }
    EditPart* added = add(std::move(part));
    addFigure(*added);
    return added;
}

std::optional<QColor> DiagramViewer::lineColour(const ConnectionElement& connection) const
{
    // An unknown element and a part of another kind both fail the cast and give no colour. The
    // colour is read from the figure at the time of the call, so earlier setForeground calls show.
    if (auto* line = dynamic_cast<LinePart*>(m_registry.value(&connection)))
        return line->lineFigure().foreground();
    return std::nullopt;
}

void DiagramViewer::clearHandles()
{
    for (QGraphicsItem* handle : m_handles)
        delete handle;
    m_handles.clear();
}

void DiagramViewer::select(EditPart* part)
{
    // The old selection is undone first. Only a part without handles must be told; for the others,
    // removing the handles is enough. A null part therefore just clears the selection.
    if (m_selected && !m_selected->hasHandles())
        m_selected->setSelectedFigure(false);
    clearHandles();
    m_selected = part;
    if (!part)
        return;
    if (!part->hasHandles()) {
        part->setSelectedFigure(true);
        return;
    }
    for (const QPointF& centre : part->handlePoints()) {
        // Dividing by 2.0 keeps the half unit of the odd size: a centre at x 100 gives a handle
        // from 95.5 to 104.5. The pen of width 0 stays one pixel wide at any zoom and adds nothing
        // to handleRectangles.
        auto* handle
            = new QGraphicsRectItem(centre.x() - HANDLE_SIZE / 2.0, centre.y() - HANDLE_SIZE / 2.0,
                                    HANDLE_SIZE, HANDLE_SIZE);
        handle->setPen(QPen(Qt::white, 0));
        handle->setBrush(QColor(0, 0, 0));
        handle->setZValue(10);
        m_scene->addItem(handle);
        m_handles.push_back(handle);
    }
}

std::vector<QRectF> DiagramViewer::handleRectangles() const
{
    std::vector<QRectF> rectangles;
    for (const QGraphicsItem* handle : m_handles)
        rectangles.push_back(handle->sceneBoundingRect());
    return rectangles;
}

EditPart* DiagramViewer::partAt(const QPointF& point) const
{
    EditPart* best = nullptr;
    double bestArea = 0;
    for (QGraphicsItem* item : m_scene->items(point)) {
        // Items without an entry, such as selection handles, are passed over, so a point on a
        // handle still finds the part beneath.
        EditPart* part = m_byFigure.value(item);
        if (!part)
            continue;
        const QRectF bounds = item->boundingRect();
        const double area = bounds.width() * bounds.height();
        // The scene lists the topmost item first, and the strict comparison keeps it when areas
        // are equal. An annotation of 40 x 10 wins over a block of 100 x 60 even when it lies
        // below.
        if (!best || area < bestArea) {
            best = part;
            bestArea = area;
        }
    }
    return best;
}

void DiagramViewer::notify(int type, EditPart& part)
{
    Q_EMIT elementEvent(type, &part.element());
}

} // namespace Kelvane::BlockDiagram
