/*
 * Holds what a pane shows of an image and passes changes on. A setter stores its value, and
 * fireChanged() recomputes the visible region and tells the listeners at once, while painting
 * after a zoom or a move waits for the ticker's repaintStep(). ViewStateLink is such a listener:
 * it applies a change of its source to its target, whose own fireChanged() runs inside that call.
 * With a link in each direction on one LinkContext, the guard stops the change from coming back.
 */
#include "imageviewstate.h"

#include <core/services/failures/checks.h>

#include <QEvent>
#include <QTimer>
#include <QVariant>

#include <cmath>

namespace Kelvane::Image {

ImagePaneHost::~ImagePaneHost() = default;

ViewStateListener::~ViewStateListener() = default;

ImageViewState::ImageViewState(QObject* control)
    : QObject(control)
    , m_control(control)
    , m_ticker(new QTimer(this))
{
    // 1000 / 20 gives a step of 50 ms.
    m_ticker->setInterval(1000 / TICKS_PER_SECOND);
    connect(m_ticker, &QTimer::timeout, this, &ImageViewState::repaintStep);
    if (m_control) {
        m_control->installEventFilter(this);
        // A control that is already visible never sends a show event.
        if (m_control->property("visible").toBool())
            m_ticker->start();
    }
}

ImageViewState::~ImageViewState()
{
    m_ticker->stop();
}

bool ImageViewState::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        if (event->type() == QEvent::Show)
            m_ticker->start();
        else if (event->type() == QEvent::Hide)
            m_ticker->stop();
    }
    // False lets the control handle the event itself.
    return false;
}

bool ImageViewState::isTicking() const
{
    return m_ticker->isActive();
}

void ImageViewState::addListener(ViewStateListener* listener)
{
    m_listeners.append(listener);
}

void ImageViewState::removeListener(ViewStateListener* listener)
{
    m_listeners.removeAll(listener);
}

void ImageViewState::fireChanged()
{
    if (m_pane)
        visibleRegion(m_pane->viewRect());
    else
        m_region.setCentre(m_centre); // links read the centre of the region
    // A listener may remove itself (or another) while it is told.
    const QList<ViewStateListener*> listeners = m_listeners;
    for (ViewStateListener* listener : listeners) {
        if (m_listeners.contains(listener))
            listener->regionChanged(m_region, m_zoom);
    }
}

const DoubleRect& ImageViewState::visibleRegion(const DoubleRect& viewRect)
{
    // The size is scaled before the centring because setCentre() uses half of it. A view of 800 ×
    // 600 at zoom 2 around (500, 400) shows (300, 250, 400, 300).
    m_region.copyFrom(viewRect).scaleSize(1 / m_zoom).setCentre(m_centre);
    return m_region;
}

void ImageViewState::firePixel(int x, int y)
{
    const QList<ViewStateListener*> listeners = m_listeners;
    for (ViewStateListener* listener : listeners) {
        if (m_listeners.contains(listener))
            listener->pixelHovered(x, y);
    }
}

void ImageViewState::setPane(ImagePaneHost* pane)
{
    m_pane = pane;
    if (m_pane) {
        m_pane->redraw();
        fireChanged();
    }
}

void ImageViewState::setCentre(const DoublePoint& centre)
{
    if (centre == m_centre || !centre.isFinite())
        return;
    m_centre.setFrom(centre);
    m_dirty = true;
    fireChanged();
}

void ImageViewState::setImage(const QImage& image)
{
    m_image = image;
    if (m_pane)
        m_pane->redraw();
    fireChanged();
}

void ImageViewState::setZoom(double zoom)
{
    // std::clamp would let NaN through, and visibleRegion() divides by the zoom.
    if (!std::isfinite(zoom) || !(zoom > 0))
        return;
    zoom = std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
    if (zoom == m_zoom)
        return;
    // A zoom from outside fitToView(), a linked image's included, ends the following of the pane's
    // size.
    if (!m_fitting)
        m_followsPaneSize = false;
    m_zoom = zoom;
    m_dirty = true;
    fireChanged();
}

DoubleRect ImageViewState::imageBounds() const
{
    return DoubleRect(0, 0, m_image.width(), m_image.height());
}

void ImageViewState::fitToView()
{
    if (!m_pane)
        return;
    const DoubleRect view = m_pane->viewRect();
    const DoubleRect bounds = imageBounds();
    if (view.isEmpty() || bounds.isEmpty())
        return;
    m_fitting = true;
    // The smaller ratio shows the whole image: 1600 × 600 in a view of 800 × 600 gives min(0.5, 1)
    // = 0.5. setZoom() returns early when the zoom already fits, so the following is switched on
    // separately below.
    setZoom(std::min(view.width / bounds.width, view.height / bounds.height));
    m_fitting = false;
    m_followsPaneSize = true;
    setCentre(DoublePoint(bounds.width / 2, bounds.height / 2));
}

void ImageViewState::paneResized()
{
    if (!m_followsPaneSize || m_refitPending)
        return;
    // Later, not now: the panes of a view are resized one after the other, and a view
    // rectangle may depend on its neighbour's size.
    m_refitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first so that a resize during the fit can queue another. The zoom may have
            // changed since this was queued, hence the second test of m_followsPaneSize.
            m_refitPending = false;
            if (!m_followsPaneSize)
                return;
            m_refitting = true;
            fitToView();
            m_refitting = false;
        },
        Qt::QueuedConnection);
}

void ImageViewState::repaintStep()
{
    if (m_dirty && m_pane) {
        m_pane->redraw();
        m_dirty = false;
    }
}

ViewStateLink::ViewStateLink(LinkContext& context, ImageViewState& source, ImageViewState& target)
    : m_context(context)
    , m_source(source)
    , m_target(target)
    , m_last(source.centre())
    , m_lastZoom(source.zoom())
{
    m_source.addListener(this);
}

ViewStateLink::~ViewStateLink()
{
    m_source.removeListener(this);
}

void ViewStateLink::pixelHovered(int, int) { }

void ViewStateLink::regionChanged(const DoubleRect& region, double zoom)
{
    // Nothing is passed on while unlinked, for the echo of a change that came from the target, or
    // for a refit. The values are still recorded, so that the next change is measured from here
    // and not from an old position.
    if (!m_context.linked || m_context.guard == &m_target || m_source.isRefitting()) {
        m_context.guard = nullptr;
        m_last = region.centre();
        m_lastZoom = zoom;
        return;
    }
    if (m_context.guard && m_context.guard != &m_source)
        throw Core::Checks::badObject(m_context.guard->objectName());
    m_context.guard = &m_source;
    if (zoom != m_lastZoom) {
        // A source going from 1 to 2 takes a target at 0.5 to 1.0. setZoom() leaves the centre
        // alone, so m_last stays valid.
        m_target.setZoom(m_target.zoom() * zoom / m_lastZoom);
        m_lastZoom = zoom;
    } else {
        const DoublePoint centre = region.centre();
        DoublePoint shift = centre;
        // Image distance times zoom is screen distance: 10 image pixels at source zoom 2 are 20 on
        // screen, hence 40 image pixels at target zoom 0.5.
        shift.subtract(m_last).scale(m_source.zoom() / m_target.zoom());
        m_target.setCentre(DoublePoint(m_target.centre()).add(shift));
        m_last = centre;
    }
    // A target that did not change (its zoom at a bound, the same centre) sends nothing
    // back, so the guard would stay and swallow the next change of the other side.
    if (m_context.guard == &m_source)
        m_context.guard = nullptr;
}

} // namespace Kelvane::Image
