#include "viewzoommanager.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTransform>

namespace Kelvane::BlockDiagram {

ViewZoomManager::ViewZoomManager(QGraphicsView& view, QObject* parent)
    : QObject(parent)
    , m_view(&view)
{ }

ViewZoomManager::~ViewZoomManager() = default;

const std::vector<double>& ViewZoomManager::levels()
{
    return ZoomManager::levels();
}

void ViewZoomManager::setZoom(double zoom)
{
    const double previous = m_manager.zoom();
    m_manager.setZoom(zoom);
    apply(previous);
}

void ViewZoomManager::fitPage()
{
    if (!m_view || !m_view->scene())
        return;
    const double previous = m_manager.zoom();
    const QRectF figures = m_view->scene()->itemsBoundingRect();
    if (figures.isEmpty())
        return;
    // The size the viewport has without scroll bars: a fitting page needs none. The view's
    // extent holds the figures and the room around them, all of which must fit.
    m_manager.fitPage(m_view->maximumViewportSize(), m_view->sceneRect().united(figures));
    apply(previous);
}

void ViewZoomManager::apply(double previous)
{
    const double zoom = m_manager.zoom();
    if (zoom == previous)
        return;
    if (m_view) {
        const QPointF centre = m_view->mapToScene(m_view->viewport()->rect().center());
        m_view->setTransform(QTransform::fromScale(zoom, zoom));
        m_view->centerOn(centre);
    }
    Q_EMIT zoomChanged(zoom);
}

} // namespace Kelvane::BlockDiagram
