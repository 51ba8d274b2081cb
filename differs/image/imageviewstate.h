#pragma once

#include "doublegeometry.h"

#include <differs/image/image_export.h>

#include <QImage>
#include <QList>
#include <QObject>

class QTimer;

namespace Kelvane::Image {

class ImageViewState;

/// What a state needs of the pane that shows it.
class KELVANE_DIFFERS_IMAGE_EXPORT ImagePaneHost
{
public:
    virtual ~ImagePaneHost();
    /// The pane's client area.
    virtual DoubleRect viewRect() const = 0;
    /// Repaints the pane (later, through the event loop).
    virtual void redraw() = 0;
};

/// Hears of the changes of an ImageViewState.
class KELVANE_DIFFERS_IMAGE_EXPORT ViewStateListener
{
public:
    virtual ~ViewStateListener();
    /// The image pixel under the mouse in a pane that shows the state; (-1, -1) when the
    /// mouse has left the pane.
    virtual void pixelHovered(int x, int y) = 0;
    /// The visible part of the image (image coordinates; the state's own rectangle, which
    /// later changes overwrite) and the zoom.
    virtual void regionChanged(const DoubleRect& region, double zoom) = 0;
};

/// One image on screen: the image, its zoom (screen pixels per image pixel) and the image
/// point in the middle of the pane that shows it. Changes never paint at once: they mark the
/// state dirty, and a ticker repaints its pane at most 20 times a second while the state's
/// control is shown. UI thread only.
class KELVANE_DIFFERS_IMAGE_EXPORT ImageViewState : public QObject
{
    Q_OBJECT
public:
    /// How often the ticker repaints a changed state.
    static constexpr int TICKS_PER_SECOND = 20;
    /// The zoom is kept within these bounds.
    static constexpr double MIN_ZOOM = 0.01;
    static constexpr double MAX_ZOOM = 100.0;

    /// A state whose ticker follows the control's showing and hiding; the control owns it.
    explicit ImageViewState(QObject* control);
    ~ImageViewState() override;

    /// Listeners are not owned; one that goes first removes itself.
    void addListener(ViewStateListener* listener);
    void removeListener(ViewStateListener* listener);
    /// Recomputes the visible region (when a pane is attached) and tells every listener.
    void fireChanged();
    const DoublePoint& centre() const { return m_centre; }
    const QImage& image() const { return m_image; }
    /// The image rectangle that a view of that size shows: the state's one rectangle.
    const DoubleRect& visibleRegion(const DoubleRect& viewRect);
    double zoom() const { return m_zoom; }
    void firePixel(int x, int y);
    ImagePaneHost* pane() const { return m_pane; }
    /// Attaches the pane (or none); an attached pane redraws and the listeners hear of it.
    void setPane(ImagePaneHost* pane);
    /// Nothing happens for the current centre or a point that is not finite.
    void setCentre(const DoublePoint& centre);
    void setImage(const QImage& image);
    /// Clamped to MIN_ZOOM..MAX_ZOOM; nothing happens for the current zoom or a value that
    /// is not finite or not above 0.
    void setZoom(double zoom);
    /// Shows the whole image centred in the attached pane. Nothing happens without a pane,
    /// for an empty pane or an empty image. The fit then follows the pane's size until the
    /// zoom is changed in another way.
    void fitToView();
    /// Whether the last zoom came from a fit, so that a new pane size fits the image again.
    bool followsPaneSize() const { return m_followsPaneSize; }
    /// After the pane's size changed: fits the image again, once the layout has settled,
    /// when it still follows the pane's size.
    void paneResized();
    /// True while a fit that follows the pane's size runs: it is this image's own, and a
    /// linked image follows its own pane instead.
    bool isRefitting() const { return m_refitting; }
    /// The image's bounds as doubles.
    DoubleRect imageBounds() const;

    bool isDirty() const { return m_dirty; }
    bool isTicking() const;
    /// The ticker's step: repaints the pane when a change has not been painted.
    void repaintStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* m_control;
    QImage m_image;
    ImagePaneHost* m_pane = nullptr;
    double m_zoom = 1.0;
    DoublePoint m_centre;
    DoubleRect m_region;
    QList<ViewStateListener*> m_listeners;
    bool m_dirty = false;
    bool m_fitting = false;
    bool m_followsPaneSize = false;
    bool m_refitPending = false;
    bool m_refitting = false;
    QTimer* m_ticker;
};

/// Whether two states are linked, and which one's change a link is passing on.
struct KELVANE_DIFFERS_IMAGE_EXPORT LinkContext
{
    bool linked = false;
    ImageViewState* guard = nullptr;
};

/// Passes the changes of one state to another inside a view: zoom as a ratio, so that two
/// images that started at different zooms keep it, and scrolling by the same distance on
/// screen. Listens to the source while it exists.
class KELVANE_DIFFERS_IMAGE_EXPORT ViewStateLink : public ViewStateListener
{
public:
    ViewStateLink(LinkContext& context, ImageViewState& source, ImageViewState& target);
    ~ViewStateLink() override;
    ViewStateLink(const ViewStateLink&) = delete;
    ViewStateLink& operator=(const ViewStateLink&) = delete;

    void pixelHovered(int x, int y) override;
    /// Throws IllegalArgument when the context's guard is a third state.
    void regionChanged(const DoubleRect& region, double zoom) override;

private:
    LinkContext& m_context;
    ImageViewState& m_source;
    ImageViewState& m_target;
    DoublePoint m_last;
    double m_lastZoom;
};

} // namespace Kelvane::Image
