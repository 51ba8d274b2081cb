/*
 * Watches the mouse events of attached controls through an event filter and turns them into
 * left-button drags. handleEvent() keeps the drag state in m_dragging, calls onDragStart() or
 * onDragEnd() when it changes, and then hands the event to onMouse(). All attached controls share
 * that one flag.
 */
#include "mousetracker.h"

#include "eventtarget_p.h"

#include <core/services/failures/checks.h>

#include <QMouseEvent>
#include <QWidget>

namespace Kelvane::Ui {

MouseTracker::MouseTracker(QObject* parent)
    : QObject(parent)
{ }

MouseTracker::~MouseTracker() = default;

void MouseTracker::handleEvent(QMouseEvent& event)
{
    // Qt sends a double click in place of the second press, so a drag begun with that press would
    // otherwise be missed.
    const bool press
        = event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
    if (press && event.button() == Qt::LeftButton && !m_dragging) {
        m_dragging = true;
        onDragStart(event);
    } else if (event.type() == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton
               && m_dragging) {
        m_dragging = false;
        onDragEnd(event);
    }
    // The flag is already updated here: true for the press that starts a drag, false for the
    // release that ends it.
    onMouse(m_dragging, event);
}

void MouseTracker::attach(QWidget* control)
{
    if (!control)
        throw Core::Checks::badNullArgument();
    QWidget* target = Internal::eventTarget(control);
    // Without mouse tracking Qt reports moves only while a button is held; detach() leaves it on.
    target->setMouseTracking(true);
    target->installEventFilter(this);
}

void MouseTracker::detach(QWidget* control)
{
    if (control)
        Internal::eventTarget(control)->removeEventFilter(this);
}

void MouseTracker::onDragStart(QMouseEvent&) { }

void MouseTracker::onDragEnd(QMouseEvent&) { }

bool MouseTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        handleEvent(*static_cast<QMouseEvent*>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Kelvane::Ui
