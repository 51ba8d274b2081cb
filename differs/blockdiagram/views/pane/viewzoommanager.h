#pragma once

#include <differs/blockdiagram/views/parts/diagramparts.h>
#include <differs/blockdiagram/views/views_export.h>

#include <QObject>
#include <QPointer>

#include <vector>

class QGraphicsView;

namespace Kelvane::BlockDiagram {

/// The zoom of one diagram page: the zoom levels and page fitting of a ZoomManager, applied
/// to the page's graphics view as its scale. The view keeps its centre when the zoom changes.
/// UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ViewZoomManager : public QObject
{
    Q_OBJECT

public:
    /// Acts on `view`, which it does not own; a child of `parent`.
    ViewZoomManager(QGraphicsView& view, QObject* parent);
    ~ViewZoomManager() override;

    /// The levels every zoom step lands on, ascending.
    static const std::vector<double>& levels();

    double zoom() const { return m_manager.zoom(); }
    /// Sets the zoom, limited to the levels' range. Throws IllegalArgument for a zoom that is
    /// not finite or not above 0, and nothing changes then.
    void setZoom(double zoom);
    /// The largest zoom at which the whole diagram fits the view's visible area, limited to
    /// the largest level but not to the smallest; an empty diagram keeps the zoom.
    void fitPage();

Q_SIGNALS:
    void zoomChanged(double zoom);

private:
    void apply(double previous);

    QPointer<QGraphicsView> m_view;
    ZoomManager m_manager;
};

} // namespace Kelvane::BlockDiagram
