#pragma once

#include <differs/image/view/imageview_export.h>

#include <differs/image/doublegeometry.h>
#include <differs/image/imageviewstate.h>

#include <QColor>
#include <QList>
#include <QWidget>

class QPainter;

namespace Kelvane::ImageView {

using Image::DoublePoint;
using Image::DoubleRect;
using Image::ImageViewState;

/// A widget that draws the visible part of one or more image view states, scaled to its
/// size, and lets the mouse work on the state that is active in it: the wheel zooms by
/// 1.05 per step about the centre, a left-button drag scrolls (the image follows the mouse)
/// and moving the mouse reports the pixel under it to every state it draws. Only the visible
/// source rectangle of an image is drawn, scaled by the painter. UI thread only.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImagePane : public QWidget, public Image::ImagePaneHost
{
    Q_OBJECT
public:
    /// The zoom factor of one wheel step.
    static constexpr double WHEEL_STEP = 1.05;

    explicit ImagePane(QWidget* parent);
    ~ImagePane() override;

    /// Appends the state to the drawn ones and makes it the active one.
    void addState(ImageViewState* state);
    /// Takes the state away; no state is active afterwards.
    void removeState(ImageViewState* state);
    /// The state the wheel and the drag work on; none stops them.
    virtual void setActiveState(ImageViewState* state);
    ImageViewState* activeState() const { return m_active; }
    const QList<ImageViewState*>& states() const { return m_states; }

    DoubleRect viewRect() const override;
    void redraw() override;
    /// The colour shown where no image is.
    void setBackground(const QColor& colour);
    QColor background() const { return m_background; }

    /// Draws the visible part of the state's image.
    void drawState(ImageViewState& state, QPainter& painter);

    /// Zooms the active state by WHEEL_STEP ^ count.
    void wheelZoom(double count);

protected:
    /// Draws every state in order over the background.
    virtual void paintStates(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    /// Reports the pixel under the point to every state drawn.
    void reportPixel(const QPointF& position);
    DoubleRect ownViewRect() const;

private:
    QList<ImageViewState*> m_states;
    ImageViewState* m_active = nullptr;
    QColor m_background;
    // The drag to scroll.
    bool m_dragging = false;
    DoublePoint m_dragMouse;
    DoublePoint m_dragCentre;
};

/// A pane of the side-by-side view: its view rectangle is as wide as the narrower of it and
/// its partner, so that both show image regions of the same width.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT SideBySidePane : public ImagePane
{
    Q_OBJECT
public:
    using ImagePane::ImagePane;
    void setPartner(SideBySidePane* partner) { m_partner = partner; }
    DoubleRect viewRect() const override;

private:
    SideBySidePane* m_partner = nullptr;
};

} // namespace Kelvane::ImageView
