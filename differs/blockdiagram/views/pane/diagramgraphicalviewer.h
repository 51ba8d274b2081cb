#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <QGraphicsView>
#include <QHash>

class QGraphicsItem;

namespace Kelvane::BlockDiagram {

class DiagramViewer;
class EditPart;

/// The scrolling control of one diagram page over its viewer's scene. Mouse moves go to the
/// smallest figure under the pointer (a small block inside a large annotation is the block),
/// which then also answers the pointer's hover with its tool tip; presses and double clicks
/// reach the figures as the scene dispatches them. Built for cheap scrolling: the scene's
/// extent is fixed once, and a scroll moves the pixels already drawn and paints only what
/// comes into view. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DiagramGraphicalViewer : public QGraphicsView
{
    Q_OBJECT

public:
    /// Shows the viewer's scene, which must be filled already; does not own the viewer.
    DiagramGraphicalViewer(DiagramViewer& viewer, QWidget* parent);
    ~DiagramGraphicalViewer() override;

    DiagramViewer& diagramViewer() const { return m_viewer; }
    /// The part of the figure the pointer last moved over; null when none.
    EditPart* hoverPart() const { return m_hover; }
    /// The part of the smallest visible figure whose shape holds the scene point; of two of
    /// one size, the one added first. Null when none.
    EditPart* smallestPartAt(const QPointF& point) const;
    /// Scrolls the figure into view; a page not shown yet does it when it is first shown,
    /// at its real size.
    void reveal(QGraphicsItem& figure);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    DiagramViewer& m_viewer;
    QHash<const QGraphicsItem*, EditPart*> m_parts;
    EditPart* m_hover = nullptr;
    /// The figure to reveal once shown; only a figure of this page's scene.
    QGraphicsItem* m_pendingReveal = nullptr;
};

} // namespace Kelvane::BlockDiagram
