#include "diagramgraphicalviewer.h"

#include <differs/blockdiagram/views/parts/diagramparts.h>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace Kelvane::BlockDiagram {

namespace {

/// Room around the diagram, in scene units, so that the outermost figures do not touch the
/// border.
constexpr qreal MARGIN = 20;

} // namespace

DiagramGraphicalViewer::DiagramGraphicalViewer(DiagramViewer& viewer, QWidget* parent)
    : QGraphicsView(&viewer.scene(), parent)
    , m_viewer(viewer)
{
    setBackgroundBrush(Qt::white);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing, false);
    // The figures never move: a fixed extent spares the scene a bounds update at every paint,
    // and the view scrolls by moving what it has drawn.
    setSceneRect(viewer.scene().itemsBoundingRect().adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN));
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setMouseTracking(true);
}

DiagramGraphicalViewer::~DiagramGraphicalViewer() = default;

void DiagramGraphicalViewer::mouseMoveEvent(QMouseEvent* event)
{
    m_hover = m_viewer.partAt(mapToScene(event->position().toPoint()));
    QGraphicsView::mouseMoveEvent(event);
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
        EditPart* part = m_viewer.partAt(mapToScene(help->pos()));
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
