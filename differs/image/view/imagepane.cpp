/*
 * Draws the visible part of each added state and turns wheel and mouse input into zoom and centre
 * changes of the active one. Painting and pixel reports both start from viewRect() and the state's
 * visibleRegion(), so an override of viewRect() shifts both together. The pane keeps plain
 * pointers and does not delete the states in its own code.
 */
#include "imagepane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Kelvane::ImageView {

using Image::toInt;

ImagePane::ImagePane(QWidget* parent)
    : QWidget(parent)
    , m_background(palette().color(QPalette::Window))
{
    // Without tracking, moves would arrive only while a button is down and the pixel under the
    // mouse would not be reported.
    setMouseTracking(true);
    // Qt no longer erases the background, so paintEvent() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

ImagePane::~ImagePane()
{
    // A state may outlive the pane or be hosted by another one, so only links to this pane are
    // cut.
    for (ImageViewState* state : std::as_const(m_states)) {
        if (state->pane() == this)
            state->setPane(nullptr);
    }
}

void ImagePane::addState(ImageViewState* state)
{
    m_states.append(state);
    m_active = state;
}

void ImagePane::removeState(ImageViewState* state)
{
    // The active state is cleared even if a different one was removed; call setActiveState() to go
    // on with one of the rest.
    m_states.removeAll(state);
    m_active = nullptr;
}

void ImagePane::setActiveState(ImageViewState* state)
{
    m_active = state;
}

DoubleRect ImagePane::ownViewRect() const
{
    return DoubleRect(0, 0, width(), height());
}

DoubleRect ImagePane::viewRect() const
{
    return ownViewRect();
}

void ImagePane::redraw()
{
    update();
}

void ImagePane::setBackground(const QColor& colour)
{
    m_background = colour;
    update();
}

void ImagePane::drawState(ImageViewState& state, QPainter& painter)
{
    const QImage& image = state.image();
    if (image.isNull())
        return;
    const DoubleRect view = viewRect();
    const DoubleRect visible = state.visibleRegion(view);
    if (!visible.isFinite() || visible.isEmpty())
        return;
    const DoubleRect bounds = state.imageBounds();
    DoubleRect source = bounds.intersection(visible);
    if (source.isEmpty())
        return;
    // The source must be whole pixels. With 10.6 to 15.6 visible, x becomes 10 and the width 5 + 1
    // = 6, so columns 10 to 15 are drawn.
    source.x = std::floor(source.x);
    source.y = std::floor(source.y);
    // One more pixel keeps a partly visible last column and row.
    source.width = std::min(std::ceil(source.width + 1), bounds.width - source.x);
    source.height = std::min(std::ceil(source.height + 1), bounds.height - source.y);
    // In that example at zoom 2, column 10 maps to -1.2: it starts outside the widget and is cut
    // off there.
    DoubleRect target = source;
    target.mapBetween(visible, view);
    if (!target.isFinite())
        return;
    const QRect from(toInt(source.x), toInt(source.y), toInt(source.width), toInt(source.height));
    const QRectF to(toInt(target.x), toInt(target.y), std::ceil(target.width),
                    std::ceil(target.height));
    painter.drawImage(to, image, from);
}

void ImagePane::paintStates(QPainter& painter)
{
    for (ImageViewState* state : std::as_const(m_states))
        drawState(*state, painter);
}

void ImagePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    paintStates(painter);
}

void ImagePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (ImageViewState* state : std::as_const(m_states)) {
        // A state can be drawn here while another pane hosts it; only the host's size matters to
        // it.
        if (state->pane() == this) {
            state->fireChanged();
            state->paneResized();
        }
    }
}

void ImagePane::wheelZoom(double count)
{
    // Two steps give 1.1025, and a negative count divides, so one step back undoes one forward.
    if (m_active)
        m_active->setZoom(m_active->zoom() * std::pow(WHEEL_STEP, count));
}

void ImagePane::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 eighths of a degree; finer wheels give fractions of a step.
    wheelZoom(event->angleDelta().y() / 120.0);
    event->accept();
}

void ImagePane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_dragging) {
        m_dragging = true;
        if (m_active) {
            m_dragMouse.set(event->position().x(), event->position().y());
            m_dragCentre = m_active->centre();
        }
    }
}

void ImagePane::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && m_active) {
        // Measured from the press, not from the previous move, so errors don't add up. At zoom 2,
        // 30 pixels to the right move the centre 15 image pixels to the left.
        DoublePoint moved(event->position().x(), event->position().y());
        moved.subtract(m_dragMouse).scale(1 / m_active->zoom());
        m_active->setCentre(DoublePoint(m_dragCentre).subtract(moved));
    }
    reportPixel(event->position());
}

void ImagePane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void ImagePane::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    for (ImageViewState* state : std::as_const(m_states))
        state->firePixel(-1, -1);
}

void ImagePane::reportPixel(const QPointF& position)
{
    const DoubleRect view = viewRect();
    for (ImageViewState* state : std::as_const(m_states)) {
        if (state->pane() != this)
            continue;
        const DoubleRect region = state->visibleRegion(view);
        DoublePoint pixel(position.x(), position.y());
        pixel.mapBetween(view, region);
        // Rounding down turns -0.4 into -1, so a point just left of the image is not taken for
        // column 0.
        state->firePixel(toInt(std::floor(pixel.x)), toInt(std::floor(pixel.y)));
    }
}

DoubleRect SideBySidePane::viewRect() const
{
    DoubleRect own = ownViewRect();
    // Only the width is matched: panes of 400 and 380 that are each other's partner both use 380.
    if (m_partner)
        own.width = std::min<double>(own.width, m_partner->width());
    return own;
}

} // namespace Kelvane::ImageView
