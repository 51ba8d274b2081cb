#pragma once

#include <differs/blockdiagram/views/figures/figurecontext.h>
#include <differs/blockdiagram/views/views_export.h>

#include <QGraphicsItem>
#include <QHash>
#include <QObject>
#include <QPointF>

#include <memory>
#include <vector>

class QGraphicsScene;

namespace Kelvane::BlockDiagram {

class AnnotationElement;
class AnnotationFigure;
class BlockElement;
class BlockFigure;
class ConnectionElement;
class DiagramElement;
class DiagramViewer;
class LineFigure;
class LineRouter;
class PointAnchor;
class SystemElement;

/// The controller of one element in a viewer: makes the element's figure once, lists its
/// children and connections, answers anchor questions and places the figure. Never changes
/// the model.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT EditPart : public ClickListener
{
public:
    explicit EditPart(DiagramElement& element)
        : m_element(element)
    { }
    ~EditPart() override;
    DiagramElement& element() const { return m_element; }
    DiagramViewer* viewer() const { return m_viewer; }
    void setViewer(DiagramViewer* viewer) { m_viewer = viewer; }
    /// The figure, made on first request; null for a part without an own figure.
    QGraphicsItem* figure();
    virtual std::vector<DiagramElement*> modelChildren() const { return {}; }
    virtual std::vector<ConnectionElement*> sourceConnections() const { return {}; }
    virtual std::vector<ConnectionElement*> targetConnections() const { return {}; }
    /// The anchor a connection part starts at; null for none.
    virtual PointAnchor* sourceAnchor(EditPart& connection);
    virtual PointAnchor* targetAnchor(EditPart& connection);
    virtual void refreshVisuals() { }
    /// The centres of the selection handles in scene coordinates. Throws IllegalArgument for
    /// a part that shows no handles.
    virtual std::vector<QPointF> handlePoints();
    /// Whether selection shows handles (else the figure shows it itself).
    virtual bool hasHandles() const { return true; }
    virtual void setSelectedFigure(bool) { }
    /// The figure's foreground colour; difference colouring comes only through it.
    virtual void setForeground(const QColor&) { }

    void pressed() override;
    void doubleClicked() override;

protected:
    virtual std::unique_ptr<QGraphicsItem> createFigure() { return nullptr; }

private:
    DiagramElement& m_element;
    DiagramViewer* m_viewer = nullptr;
    std::unique_ptr<QGraphicsItem> m_figure;
    bool m_figureMade = false;
};

/// A diagram level: the free-form layer its blocks and annotations are placed on.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT SystemPart : public EditPart
{
public:
    explicit SystemPart(SystemElement& system);
    std::vector<DiagramElement*> modelChildren() const override;
    /// Its lines without a source port, drawn from their own points.
    std::vector<ConnectionElement*> sourceConnections() const override;
    std::vector<QPointF> handlePoints() override;

private:
    SystemElement& m_system;
};

class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT BlockPart : public EditPart
{
public:
    explicit BlockPart(BlockElement& block);
    BlockFigure& blockFigure();
    std::vector<ConnectionElement*> sourceConnections() const override;
    std::vector<ConnectionElement*> targetConnections() const override;
    PointAnchor* sourceAnchor(EditPart& connection) override;
    PointAnchor* targetAnchor(EditPart& connection) override;
    void refreshVisuals() override;
    /// The corners of the body: north-east, north-west, south-east, south-west.
    std::vector<QPointF> handlePoints() override;
    void setForeground(const QColor& colour) override;

protected:
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    BlockElement& m_block;
};

class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT LinePart : public EditPart
{
public:
    explicit LinePart(ConnectionElement& connection);
    LineFigure& lineFigure();
    ConnectionElement& connection() const { return m_connection; }
    /// Its branches.
    std::vector<ConnectionElement*> sourceConnections() const override;
    /// For a branch, the line or branch it leaves from.
    std::vector<ConnectionElement*> targetConnections() const override;
    /// The branch point.
    PointAnchor* sourceAnchor(EditPart& connection) override;
    void refreshVisuals() override;
    /// One per routed point.
    std::vector<QPointF> handlePoints() override;
    void setForeground(const QColor& colour) override;

    EditPart* sourcePart() const { return m_source; }
    EditPart* targetPart() const { return m_target; }
    void setSourcePart(EditPart* part) { m_source = part; }
    void setTargetPart(EditPart* part) { m_target = part; }

protected:
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    ConnectionElement& m_connection;
    EditPart* m_source = nullptr;
    EditPart* m_target = nullptr;
};

class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT AnnotationPart : public EditPart
{
public:
    explicit AnnotationPart(AnnotationElement& annotation);
    AnnotationFigure& annotationFigure();
    /// The text centred on the stored x, its top at the stored y.
    void refreshVisuals() override;
    /// The figure's rectangle for the stored position and the text's size.
    static QRect placement(QPoint position, QSize size);
    bool hasHandles() const override { return false; }
    void setSelectedFigure(bool selected) override;
    void setForeground(const QColor& colour) override;

protected:
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    AnnotationElement& m_annotation;
};

/// Makes the part of each element of a block diagram.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DiagramPartFactory
{
public:
    /// Throws IllegalArgument quoting the element for one it does not handle.
    std::unique_ptr<EditPart> createPart(DiagramElement* element) const;
};

/// The zoom levels of a diagram and the fitting of a page.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ZoomManager
{
public:
    static const std::vector<double>& levels();
    double zoom() const { return m_zoom; }
    /// Throws IllegalArgument for a zoom that is not finite or not above 0.
    void setZoom(double zoom);
    /// The next level above (below) the zoom; the last (first) level stays, and a zoom below
    /// the first level (a fitted page) stays when zooming out.
    void zoomIn();
    void zoomOut();
    /// The zoom at which the content fits the viewport, limited to the largest level but not
    /// to the smallest (a wide diagram fits below it); an empty content keeps the zoom.
    void fitPage(const QSizeF& viewport, const QRectF& content);

private:
    double m_zoom = 1.0;
};

/// Shows one diagram level on a graphics scene through its edit parts: the registry from
/// element to part, the connection layer's router, selection with handles and clicks passed
/// on as events (13: selection, 14: default selection) carrying the element.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DiagramViewer : public QObject, public FigureContext
{
    Q_OBJECT

public:
    static constexpr int SELECTION_EVENT = 13;
    static constexpr int DEFAULT_SELECTION_EVENT = 14;

    explicit DiagramViewer(QObject* parent = nullptr);
    ~DiagramViewer() override;

    QGraphicsScene& scene() const { return *m_scene; }
    /// Makes the parts and figures of the system's level and routes its lines.
    void setContents(SystemElement& system);
    EditPart* part(const DiagramElement* element) const { return m_registry.value(element); }
    EditPart* contents() const { return m_root; }
    const std::vector<EditPart*>& parts() const { return m_order; }
    std::optional<QColor> lineColour(const ConnectionElement& connection) const override;

    EditPart* selection() const { return m_selected; }
    void select(EditPart* part);
    /// The selection handles shown, in scene coordinates.
    std::vector<QRectF> handleRectangles() const;
    /// The part of the smallest figure under the scene point; null when none.
    EditPart* partAt(const QPointF& point) const;

    void notify(int type, EditPart& part);

Q_SIGNALS:
    /// A click on a part: `type` is 13 (press) or 14 (double click).
    void elementEvent(int type, Kelvane::BlockDiagram::DiagramElement* element);

protected:
    /// For viewers of other diagram kinds: files a part made by their own factory (viewer,
    /// element, order; the viewer keeps it), puts a part's figure on the scene for the search
    /// under a point, and names the contents' part.
    EditPart* add(std::unique_ptr<EditPart> part);
    void addFigure(EditPart& part);
    /// Makes the part's figure and refreshes it, then files the part and puts the figure on
    /// the scene. A part whose element cannot be drawn (a value that fails to parse, a
    /// required one missing: problems of the document already) is dropped: null then.
    EditPart* addDrawn(std::unique_ptr<EditPart> part);
    void setRoot(EditPart* root) { m_root = root; }

private:
    LinePart* linePart(ConnectionElement* connection);
    void clearHandles();

    std::unique_ptr<QGraphicsScene> m_scene;
    std::unique_ptr<LineRouter> m_router;
    DiagramPartFactory m_factory;
    std::vector<std::unique_ptr<EditPart>> m_parts;
    std::vector<EditPart*> m_order;
    QHash<const DiagramElement*, EditPart*> m_registry;
    QHash<const QGraphicsItem*, EditPart*> m_byFigure;
    EditPart* m_root = nullptr;
    EditPart* m_selected = nullptr;
    std::vector<QGraphicsItem*> m_handles;
};

} // namespace Kelvane::BlockDiagram
