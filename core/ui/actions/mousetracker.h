#pragma once

#include <core/ui/ui_export.h>

#include <QObject>

class QMouseEvent;
class QWidget;

namespace Kelvane::Ui {

/// The base of listeners that follow the mouse over controls and track drags with the left
/// button. Every press, move and release over an attached control reaches onMouse with
/// whether a drag is on: it starts with a left-button press (onDragStart runs first, and
/// onMouse already sees true) and ends with the next left-button release (onDragEnd runs
/// first, and onMouse already sees false). Other buttons never start or end a drag, and a
/// second left press during a drag starts none. A double click's second press counts as a
/// press. Attaching turns on the control's mouse tracking, so that moves without a button
/// arrive too; the tracker never consumes an event. UI thread only.
class KELVANE_CORE_UI_EXPORT MouseTracker : public QObject
{
    Q_OBJECT

public:
    explicit MouseTracker(QObject* parent = nullptr);
    ~MouseTracker() override;

    /// Updates the drag state from the event, then calls onMouse.
    void handleEvent(QMouseEvent& event);
    /// Follows the mouse over the control.
    void attach(QWidget* control);
    /// Stops following the control.
    void detach(QWidget* control);
    bool isDragging() const { return m_dragging; }

protected:
    /// Each press, move and release, with the drag state after the event.
    virtual void onMouse(bool dragging, QMouseEvent& event) = 0;
    /// A drag with the left button starts; nothing by default.
    virtual void onDragStart(QMouseEvent& event);
    /// The drag ends; nothing by default.
    virtual void onDragEnd(QMouseEvent& event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_dragging = false;
};

} // namespace Kelvane::Ui
