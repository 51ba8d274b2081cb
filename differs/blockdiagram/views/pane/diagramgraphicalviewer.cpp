#include "diagramgraphicalviewer.h"

#include <differs/blockdiagram/views/parts/diagramparts.h>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <utility>

namespace Kelvane::BlockDiagram {

namespace {

/// Room around the diagram, in scene units, so that the outermost figures do not touch the
/// border.
constexpr qreal MARGIN = 20;

} // namespace

EditPart* DiagramGraphicalViewer::smallestPartAt(const QPointF& point) const
{
    EditPart* best = nullptr;
    qreal bestArea = 0;
    // In the order the figures were added, so that of two figures of one size the first one
    // met wins, as in a walk of the figure tree.
    const QList<QGraphicsItem*> items
        = scene()->items(point, Qt::IntersectsItemShape, Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        EditPart* part = m_parts.value(item);
        if (!part || !item->isVisible())
            continue;
        const QRectF bounds = item->boundingRect();
        const qreal area = bounds.width() * bounds.height();
        if (!best || area < bestArea) {
            best = part;
            bestArea = area;
        }
    }
    return best;
}

DiagramGraphicalViewer::DiagramGraphicalViewer(DiagramViewer& viewer, QWidget* parent)
    : QGraphicsView(&viewer.scene(), parent)
    , m_viewer(viewer)
{
    // A chart's scene brings its own background; a system's is white.
    if (viewer.scene().backgroundBrush().style() == Qt::NoBrush)
        setBackgroundBrush(Qt::white);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing, false);
    // The figures never move: a fixed extent spares the scene a bounds update at every paint,
    // and the view scrolls by moving what it has drawn.
    setSceneRect(viewer.scene().itemsBoundingRect().adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN));
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setMouseTracking(true);
    for (EditPart* part : viewer.parts()) {
        if (QGraphicsItem* figure = part->figure())
            m_parts.insert(figure, part);
    }
}

DiagramGraphicalViewer::~DiagramGraphicalViewer() = default;

void DiagramGraphicalViewer::mouseMoveEvent(QMouseEvent* event)
{
    m_hover = smallestPartAt(mapToScene(event->position().toPoint()));
    QGraphicsView::mouseMoveEvent(event);
}

void DiagramGraphicalViewer::reveal(QGraphicsItem& figure)
{
    if (!isVisible()) {
        m_pendingReveal = &figure;
        return;
    }
    m_pendingReveal = nullptr;
    ensureVisible(&figure);
}

void DiagramGraphicalViewer::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    if (QGraphicsItem* figure = std::exchange(m_pendingReveal, nullptr))
        ensureVisible(figure);
}

void DiagramGraphicalViewer::leaveEvent(QEvent* event)
{
    m_hover = nullptr;
    QGraphicsView::leaveEvent(event);
}

bool DiagramGraphicalViewer::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        EditPart* part = smallestPartAt(mapToScene(help->pos()));
        m_hover = part;
        QGraphicsItem* figure = part ? part->figure() : nullptr;
        if (figure && !figure->toolTip().isEmpty())
            QToolTip::showText(help->globalPos(), figure->toolTip(), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

} // namespace Kelvane::BlockDiagram
