#pragma once

#include "decoration.h"
#include "labelfigure.h"
#include "pointanchor.h"

#include <differs/blockdiagram/views/views_export.h>

#include <QGraphicsItem>
#include <QHash>
#include <QPainterPath>
#include <QPolygon>

#include <memory>
#include <optional>

namespace Kelvane::BlockDiagram {

class ClickListener;
class ConnectionElement;
class ConnectionRouter;

/// Compass directions of label placement; combined as flags.
enum CompassDirection { NORTH = 1, SOUTH = 4, WEST = 8, EAST = 16 };

/// A line or branch: a polyline through its routed points, with its end decorations and the
/// name label. One scene item in scene coordinates. Re-routes itself when an end's anchor
/// moves.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT LineFigure : public QGraphicsItem, public AnchorListener
{
public:
    explicit LineFigure(ConnectionElement& element);
    ~LineFigure() override;

    ConnectionElement& element() const { return *m_element; }
    /// Rebuilds decorations, style and label from the element.
    void refresh(ConnectionElement& element);
    /// The anchor the line's branches start at; null for a line without branches.
    PointAnchor* branchAnchor() const { return m_branchAnchor.get(); }
    bool isConnected() const { return m_connected; }
    const std::optional<Decoration>& sourceDecoration() const { return m_sourceDecoration; }
    const std::optional<Decoration>& targetDecoration() const { return m_targetDecoration; }
    const LabelFigure& label() const { return m_label; }

    /// The routed points; never fewer than two (missing ones are (0, 0)).
    const QPolygon& points() const { return m_points; }
    /// Stores routed points, padding a short list and placing decorations and label.
    void setPoints(const QPolygon& points);

    PointAnchor* sourceAnchor() const { return m_sourceAnchor; }
    PointAnchor* targetAnchor() const { return m_targetAnchor; }
    /// Joins the line to its end anchors (either may be null) and to the router that routes it.
    void connect(PointAnchor* source, PointAnchor* target, ConnectionRouter* router);
    void anchorMoved() override;
    void anchorDestroyed(PointAnchor& anchor) override;
    void route();

    QColor foreground() const { return m_foreground; }
    void setForeground(const QColor& colour);
    void setClickListener(ClickListener* listener) { m_clickListener = listener; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// The direction of a vector, as NORTH, SOUTH, WEST or EAST.
    static int direction(QPoint vector);
    static int opposite(int direction);
    static int turn(int direction);
    /// The reference point and the compass position of the label for a locator value
    /// (x: segment index, y: side selector) on the points.
    static std::pair<QPoint, int> labelReference(const QPolygon& points, QPoint position);
    /// The label's rectangle of the size on the given side of the reference point.
    static QRect labelRectangle(QPoint reference, int position, QSize size);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void placeEnds();

    ConnectionElement* m_element;
    QPolygon m_points;
    std::unique_ptr<PointAnchor> m_branchAnchor;
    std::optional<Decoration> m_sourceDecoration;
    std::optional<Decoration> m_targetDecoration;
    LabelFigure m_label;
    std::optional<QPoint> m_labelPosition;
    bool m_connected = true;
    bool m_shortReported = false;
    QColor m_foreground = Qt::black;
    Qt::PenStyle m_style = Qt::SolidLine;
    PointAnchor* m_sourceAnchor = nullptr;
    PointAnchor* m_targetAnchor = nullptr;
    ConnectionRouter* m_router = nullptr;
    ClickListener* m_clickListener = nullptr;
    QRectF m_bounds;
    mutable std::optional<QPainterPath> m_shape;
};

/// Computes the points of the connections it is installed for.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ConnectionRouter
{
public:
    virtual ~ConnectionRouter();
    /// The element a connection was given to route by; null when none.
    ConnectionElement* constraint(const LineFigure* connection) const;
    void setConstraint(const LineFigure* connection, ConnectionElement* element);
    void remove(const LineFigure* connection);
    /// The target anchor's location; (0, 0) without one.
    QPoint endPoint(const LineFigure& connection) const;
    QPoint startPoint(const LineFigure& connection) const;
    virtual void route(LineFigure& connection) = 0;

private:
    QHash<const LineFigure*, ConnectionElement*> m_constraints;
};

/// Routes lines and branches through their stored points: offsets from their start, or for
/// a line without source port absolute first point then offsets.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT LineRouter : public ConnectionRouter
{
public:
    void route(LineFigure& connection) override;
};

} // namespace Kelvane::BlockDiagram
