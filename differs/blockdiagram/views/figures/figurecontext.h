#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <QColor>

#include <optional>

class QGraphicsSceneMouseEvent;

namespace Kelvane::BlockDiagram {

class ConnectionElement;

/// What a figure may ask of the viewer that shows it: the colour the figure of another
/// element is drawn in.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT FigureContext
{
public:
    virtual ~FigureContext();
    /// The foreground colour of the connection's line figure; none when no line part shows it.
    virtual std::optional<QColor> lineColour(const ConnectionElement& connection) const = 0;
};

} // namespace Kelvane::BlockDiagram

namespace Kelvane::BlockDiagram {

/// Told of the mouse on a figure (or on the part of it that forwards clicks).
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ClickListener
{
public:
    virtual ~ClickListener();
    virtual void pressed() = 0;
    virtual void doubleClicked() = 0;
};

/// Accepts a left-button press where `inside` and tells the listener of it; ignores the
/// event when there is no listener, another button or a press outside.
KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT void
forwardPress(ClickListener* listener, QGraphicsSceneMouseEvent* event, bool inside = true);
/// Accepts a double click where `inside` and tells the listener of it; ignores the event
/// when there is no listener or a click outside.
KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT void
forwardDoubleClick(ClickListener* listener, QGraphicsSceneMouseEvent* event, bool inside = true);

} // namespace Kelvane::BlockDiagram
