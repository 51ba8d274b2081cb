/*
 * Draws one block as a single scene item that leaves a margin around the body for the name and the
 * port stubs. refresh() reads the block, sets the labels, computes the geometry and has a new port
 * arranger lay out the ports; validate() then moves the item so that the body covers the block's
 * model rectangle. Painting and hit testing use the bounds of the last refresh(), so a changed
 * block needs refresh() first and validate() after it.
 */
#include "blockfigure.h"

#include "figurecontext.h"

#include <differs/blockdiagram/views/elementlabelprovider.h>

#include <differs/blockdiagram/model/blockappearance.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/defaultselement.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/paintergraphics.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/services/failures/checks.h>

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Kelvane::BlockDiagram {

namespace {

/// The body's text when the appearance has no caption: the painter alone shows the block.
const QString NO_CAPTION_TEXT = QStringLiteral("");

} // namespace

FigureContext::~FigureContext() = default;

BlockFigure::BlockFigure(BlockElement& block, const FigureContext* context)
    : m_block(block)
    , m_context(context)
{
    const QFont& font = block.system().model().primaryDefaults().font();
    for (LabelFigure* label : {&m_body, &m_nameLabel}) {
        label->setForeground(Qt::black);
        label->setFont(font);
    }
    m_body.setVerticallyCentred(true);
    // Last, because the margins are measured from the name in the font set above.
    refresh(block);
}

BlockFigure::~BlockFigure() = default;

void BlockFigure::refresh(BlockElement& block)
{
    const std::optional<BlockAppearance>& stored = block.appearance();
    const BlockAppearance appearance = stored ? *stored : BlockAppearance(block);
    // A new arranger is made on every refresh, so a reference obtained from arranger() must not be
    // kept across one.
    switch (appearance.layout()) {
    case PortLayout::SIDES:
        m_arranger = std::make_unique<SidePortArranger>(*this);
        break;
    case PortLayout::CIRCLE:
        m_arranger = std::make_unique<CirclePortArranger>(*this);
        break;
    default:
        throw Core::Checks::unhandledValue(appearance.layout());
    }
    const QRect position = block.position();
    const int w = position.width();
    const int h = position.height();
    m_body.setText(appearance.caption().isNull() ? NO_CAPTION_TEXT : appearance.caption());
    // Names drawn on their lines, however the file writes the breaks.
    m_nameLabel.setText(ElementLabelProvider::multiLine(block.name()));
    m_nameLabel.setVisible(block.nameDrawn());
    // A hidden name still takes part in the margins, since preferredSize() does not look at
    // visibility.
    const BlockGeometry layout
        = geometry(QSize(w, h), m_nameLabel.preferredSize(), block.nameAngle());
    prepareGeometryChange();
    m_padX = layout.padX;
    m_padY = layout.padY;
    m_size = layout.size;
    m_bodyBounds = layout.body;
    m_body.setBounds(m_bodyBounds);
    m_nameLabel.setBounds(layout.name);
    m_arranger->layout();
}

// Each margin is the name's extent plus 2, at least 15, so the name fits on whichever side the
// angle puts it, 2 or more away from the body. For a 30 by 20 model rectangle, a 40 by 12 name and
// angle 0, padX is 42 and padY 15; the size is 115 by 51, the body (42, 15, 31, 21) and the name
// starts at (37, 38).
BlockGeometry BlockFigure::geometry(QSize modelSize, QSize nameSize, int nameAngle)
{
    const int w = modelSize.width();
    const int h = modelSize.height();
    const int nw = nameSize.width();
    const int nh = nameSize.height();
    BlockGeometry result;
    result.padX = std::max(nw + 2, 15);
    result.padY = std::max(nh + 2, 15);
    const int W = w + 1 + 2 * result.padX;
    const int H = h + 1 + 2 * result.padY;
    result.size = QSize(W, H);
    result.body = QRect(result.padX, result.padY, w + 1, h + 1);
    QPoint place;
    switch (nameAngle) {
    case 0:
        place = {(W - nw) / 2, result.padY + h + 1 + 2};
        break;
    case 90:
        place = {0, (H - nh) / 2};
        break;
    case 180:
        place = {(W - nw) / 2, 0};
        break;
    case 270:
        place = {W - nw, (H - nh) / 2};
        break;
    default:
        throw Core::Checks::badIndex(nameAngle);
    }
    result.name = QRect(place, nameSize);
    return result;
}

// Subtracting the margins cancels the body's local offset: a block at (100, 50) with margins 42
// and 15 puts the item at (58, 35), and its body lands on (100, 50).
QRect BlockFigure::placement() const
{
    const QRect position = m_block.position();
    return {position.topLeft() - QPoint(m_padX, m_padY), m_size};
}

void BlockFigure::validate()
{
    setPos(placement().topLeft());
    m_arranger->refresh();
}

void BlockFigure::setForeground(const QColor& colour)
{
    // The block's painter takes this at the next paint; the labels hold colours of their own and
    // need it passed on.
    m_foreground = colour;
    m_body.setForeground(colour);
    m_nameLabel.setForeground(colour);
    update();
}

QRectF BlockFigure::boundingRect() const
{
    // Stubs stand inside the margins; names of wide ports may reach a little beyond.
    return QRectF(QPointF(0, 0), QSizeF(m_size)).adjusted(-2, -2, 2, 2);
}

void BlockFigure::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    {
        PainterGraphics graphics(*painter);
        graphics.setForeground(m_foreground);
        graphics.setBackground(Qt::white);
        const std::optional<BlockAppearance>& appearance = m_block.appearance();
        if (appearance)
            appearance->painter().paint(graphics, m_bodyBounds);
        else
            BlockAppearance::plainPainter()->paint(graphics, m_bodyBounds);
    }
    m_arranger->paint(*painter);
    m_body.paint(*painter);
    m_nameLabel.paint(*painter);
}

void BlockFigure::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The margins belong to the item too, so a press there also arrives and is left to what lies
    // beneath.
    forwardPress(m_clickListener, event, m_bodyBounds.contains(event->pos().toPoint()));
}

void BlockFigure::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    forwardDoubleClick(m_clickListener, event, m_bodyBounds.contains(event->pos().toPoint()));
}

} // namespace Kelvane::BlockDiagram
