#pragma once

#include "labelfigure.h"
#include "portarranger.h"

#include <differs/blockdiagram/views/views_export.h>

#include <QColor>
#include <QGraphicsItem>
#include <QRect>

#include <memory>

namespace Kelvane::BlockDiagram {

class BlockElement;
class ClickListener;
class FigureContext;

/// Where the parts of a block figure go, in figure coordinates.
struct BlockGeometry
{
    int padX = 0;
    int padY = 0;
    QSize size;
    QRect body;
    QRect name;
};

/// A block: its body with the caption, its name label and its port stubs. One scene item;
/// local coordinates are figure coordinates, the body at (padX, padY).
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT BlockFigure : public QGraphicsItem
{
public:
    /// Builds the figure from the block. Throws IllegalArgument for an unknown port layout,
    /// a name angle other than a quarter turn, or side ports the layout cannot place.
    BlockFigure(BlockElement& block, const FigureContext* context);
    ~BlockFigure() override;

    BlockElement& block() const { return m_block; }
    const FigureContext* context() const { return m_context; }
    const LabelFigure& body() const { return m_body; }
    const LabelFigure& nameLabel() const { return m_nameLabel; }
    int padX() const { return m_padX; }
    int padY() const { return m_padY; }
    /// The body in figure coordinates: (padX, padY, w + 1, h + 1).
    QRect bodyBounds() const { return m_bodyBounds; }
    /// The figure's size (w + 1 + 2 padX, h + 1 + 2 padY).
    QSize size() const { return m_size; }
    PortArranger& arranger() const { return *m_arranger; }

    PointAnchor& sourceAnchor(const ConnectionElement& connection) const
    {
        return m_arranger->sourceAnchor(connection);
    }
    PointAnchor& targetAnchor(const ConnectionElement& connection) const
    {
        return m_arranger->targetAnchor(connection);
    }
    /// The geometry of a block figure whose model rectangle has the size and whose name label
    /// has the preferred size, the name placed for the angle (the block's angle, turned by 180
    /// for opposite placement). Throws IllegalArgument for an angle that is no quarter turn.
    static BlockGeometry geometry(QSize modelSize, QSize nameSize, int nameAngle);
    /// Where the figure goes in its diagram: the body on the block's model rectangle.
    QRect placement() const;
    /// Rebuilds labels, sizes and port markers from the block.
    void refresh(BlockElement& block);
    /// Moves the figure to its placement and the anchors with it.
    void validate();

    QColor foreground() const { return m_foreground; }
    /// Also colours the labels.
    void setForeground(const QColor& colour);

    void setClickListener(ClickListener* listener) { m_clickListener = listener; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    /// Only presses on the body are clicks on the block.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    BlockElement& m_block;
    const FigureContext* m_context;
    LabelFigure m_body;
    LabelFigure m_nameLabel;
    int m_padX = 15;
    int m_padY = 15;
    QRect m_bodyBounds;
    QSize m_size;
    std::unique_ptr<PortArranger> m_arranger;
    QColor m_foreground = Qt::black;
    ClickListener* m_clickListener = nullptr;
};

} // namespace Kelvane::BlockDiagram
