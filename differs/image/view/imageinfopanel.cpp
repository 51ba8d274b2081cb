/*
 * Shows a thumbnail of one image with its size, visible part, zoom and the pixel under the mouse,
 * and lets the user steer the view from there. Panel and canvas each listen to the same
 * ImageViewState: the state reports a region, the panel turns it into text and the canvas into a
 * frame on the thumbnail. Control runs the other way through setCentre, setZoom and fitToView,
 * called by clicks, the wheel and the zoom pop-up. Those calls don't update the display
 * themselves; it follows from the state's report. Each listener has to deregister before it goes.
 */
#include "imageinfopanel.h"

#include "boundvalue.h"

#include <core/settings/editors/numbersettingeditor.h>

#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kelvane::ImageView {

using namespace Qt::StringLiterals;
using Image::toInt;

const QString ImageInfoPanel::NO_PIXEL = u"–"_s;

namespace {

const QString s_sizeCaption = u"Size:"_s;
const QString s_regionCaption = u"Visible:"_s;
const QString s_zoomCaption = u"Zoom:"_s;
const QString s_pixelCaption = u"Pixel:"_s;

} // namespace

ImageCanvas::ImageCanvas(QWidget* parent)
    : QWidget(parent)
{
    // Qt then skips clearing the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // As high as the width gives the thumbnail.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

// The state keeps a pointer to its listener, so it must be told before the canvas is gone.
ImageCanvas::~ImageCanvas()
{
    if (m_state)
        m_state->removeListener(this);
}

void ImageCanvas::setImage(const QImage& image)
{
    m_image = image;
    // A null image counts as 1 × 1, because preferredSize and paintEvent divide by these bounds.
    m_bounds = image.isNull() ? QSize(1, 1) : image.size();
    updateGeometry();
    rebuild();
}

// The old state is left before the new one is joined, so the canvas never listens to two. Null
// just detaches.
void ImageCanvas::setState(ImageViewState* state)
{
    if (m_state)
        m_state->removeListener(this);
    m_state = state;
    if (state)
        state->addListener(this);
}

void ImageCanvas::setFillColour(const QColor& colour)
{
    m_fillColour = colour;
    rebuild();
}

// Fits the image's proportions into the given box, enlarging small images too. For a 200 × 100
// image in 100 × 400, 200/100 is at least 100/400, so the width decides and the result is 100 ×
// 50. A 100 × 400 image in 100 × 200 is limited by height and gives 50 × 200.
QSize ImageCanvas::preferredSize(int widthHint, int heightHint) const
{
    if (widthHint < 0 && heightHint < 0)
        return m_bounds;
    int w = widthHint;
    int h = heightHint;
    // The divisor takes precedence over the fixed bound. With a divisor of 4, a window 1200 wide
    // allows at most 300.
    if (m_divisor >= 1) {
        const QSize window = this->window()->size();
        w = std::min(window.width() / m_divisor, w);
        h = std::min(window.height() / m_divisor, h);
    } else if (m_maxSize > 0) {
        w = std::min(m_maxSize, w);
        h = std::min(m_maxSize, h);
    }
    const double imageWidth = m_bounds.width();
    const double imageHeight = m_bounds.height();
    // A width of 0 is caught first and gives an empty size.
    if (w == 0 || imageWidth / w >= imageHeight / h)
        return QSize(w, toInt(w * imageHeight / imageWidth));
    return QSize(toInt(h * imageWidth / imageHeight), h);
}

int ImageCanvas::heightForWidth(int width) const
{
    // The height is bounded too (by the divisor, the bound, or else half the window's height),
    // so that a tall image never makes the column, and so the window, taller than the screen.
    const int bound = m_divisor >= 1 || m_maxSize > 0 ? std::numeric_limits<int>::max()
                                                      : window()->height() / 2;
    // For a 100 × 1000 image at width 200, proportion alone would ask for 2000. In a window 900
    // high the bound is 450, and so is the result. At least 1 is returned, even for very flat
    // images.
    return std::max(1, preferredSize(width, bound).height());
}

QSize ImageCanvas::sizeHint() const
{
    // The height follows the width the layout gave (layouts that ignore the height for the
    // width ask again after the resize).
    int width = m_divisor >= 1 ? window()->width() / m_divisor : 100;
    // A width above the minimum of 16 is taken as the layout's choice; below that the estimate
    // stands.
    if (this->width() > minimumSizeHint().width())
        width = this->width();
    return QSize(width, heightForWidth(width));
}

// Kept tiny so that the image never stops the user from making the column narrow.
QSize ImageCanvas::minimumSizeHint() const
{
    return QSize(16, 1);
}

// The size of the drawn thumbnail, which can be smaller than the widget. The mouse and frame
// calculations divide by it, so it is never below 1 × 1. The result is cached until rebuild drops
// it; the answer for a widget without area is not cached.
QSize ImageCanvas::thumbSize()
{
    if (m_thumbSize)
        return *m_thumbSize;
    if (width() <= 0 || height() <= 0)
        return QSize(1, 1);
    QSize fitted = preferredSize(width(), height());
    // A 1000 × 1 image at width 100 would come out with a height of 0, which expandedTo lifts to
    // 1.
    fitted = fitted.boundedTo(size()).expandedTo(QSize(1, 1));
    m_thumbSize = fitted;
    return fitted;
}

// Scales the image once and keeps the result, so that paintEvent only copies it. It has to run
// after a change of image, fill colour or widget size.
void ImageCanvas::rebuild()
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Dropped first, or thumbSize would return the size for the previous image or widget.
    m_thumbSize.reset();
    const QSize thumb = thumbSize();
    QImage scaled(thumb, QImage::Format_RGB32);
    // The colour shows through wherever the image is transparent.
    scaled.fill(m_fillColour);
    {
        // The block ends the painter before the picture it draws on is moved away.
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(QPoint(0, 0), thumb), m_image);
    }
    m_scaled = std::move(scaled);
    m_thumbSize = m_scaled.size();
    update();
}

void ImageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_scaled.isNull())
        painter.drawImage(0, 0, m_scaled);
    if (!m_region)
        return;
    const DoubleRect& region = *m_region;
    const double imageWidth = m_bounds.width();
    const double imageHeight = m_bounds.height();
    // With the whole image in view a frame would say nothing, so none is drawn.
    if (region.x <= 0 && region.y <= 0 && region.x + region.width >= imageWidth
        && region.y + region.height >= imageHeight)
        return;
    const QSize thumb = thumbSize();
    // For a 200 × 100 image with a 100 × 50 thumbnail both factors are 0.5. A region at (-20, 10)
    // of 100 × 40 becomes (-10, 5) of 50 × 20, and the clipping below turns it into (0, 5) of 40 ×
    // 20.
    const double sx = thumb.width() / imageWidth;
    const double sy = thumb.height() / imageHeight;
    int x = toInt(std::floor(region.x * sx));
    int y = toInt(std::floor(region.y * sy));
    int w = toInt(std::floor(region.width * sx));
    int h = toInt(std::floor(region.height * sy));
    // What sticks out on the left is taken off the width, so that the right edge stays where it
    // was.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // drawRect with a one-pixel pen covers one pixel more than the width and height, hence the -
    // 1. The lower limit of 0 handles regions that lie wholly beside the image.
    w = std::max(0, std::min(w, thumb.width() - x - 1));
    h = std::max(0, std::min(h, thumb.height() - y - 1));
    const QRect frame(x, y, w, h);
    painter.fillRect(frame, QColor(0, 0, 0, 70));
    painter.setPen(QColor(0, 0, 0, 255));
    painter.drawRect(frame);
}

void ImageCanvas::resizeEvent(QResizeEvent* event)
{
    // The wanted height depends on the width alone here, so a mere change of height doesn't ask
    // for another layout pass.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
    rebuild();
}

void ImageCanvas::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120 units and multiplies the zoom by 1.05. Finer devices send parts
    // of it: 60 units give the square root, about 1.025. Turning back by the same amount divides
    // again, so the zoom returns unless it met a bound.
    if (m_state)
        m_state->setZoom(m_state->zoom() * std::pow(1.05, event->angleDelta().y() / 120.0));
    // Accepted even without a state, so the wheel doesn't scroll a parent instead.
    event->accept();
}

// Centres the view on the image point under the mouse. With a 200-pixel-wide image and a 100-pixel
// thumbnail, x = 30 gives 60.
void ImageCanvas::scrollTo(const QPointF& position)
{
    if (!m_state || m_image.isNull())
        return;
    const QSize thumb = thumbSize();
    m_state->setCentre(Image::DoublePoint(position.x() * m_image.width() / thumb.width(),
                                          position.y() * m_image.height() / thumb.height()));
}

void ImageCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        scrollTo(event->position());
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report no single button, so the set of held buttons is tested. Mouse tracking
    // also delivers moves with none held, and those must not scroll.
    if (event->buttons() & Qt::LeftButton)
        scrollTo(event->position());
    QWidget::mouseMoveEvent(event);
}

// Required by the listener interface; the panel shows the pixel, so the canvas has nothing to do.
void ImageCanvas::pixelHovered(int, int) { }

void ImageCanvas::regionChanged(const DoubleRect& region, double)
{
    // Kept in image coordinates and converted on painting, so it stays right when the thumbnail
    // changes size.
    m_region = region;
    update();
}

ZoomPopup::ZoomPopup(ImageInfoPanel& panel)
    : QFrame(&panel, Qt::Tool | Qt::FramelessWindowHint)
    , m_panel(panel)
    , m_fit(new QPushButton(QIcon(u":/kelvane/imageview/fit.svg"_s), u"Fit"_s))
    , m_actualSize(new QPushButton(QIcon(u":/kelvane/imageview/actualsize.svg"_s), u"100 %"_s))
{
    // Hovering opens the pop-up, so it must not take the keyboard focus from the window being
    // used.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    m_fit->setToolTip(u"Show the whole image"_s);
    m_actualSize->setToolTip(u"One screen pixel per image pixel"_s);
    auto* grid = new QGridLayout(this);
    auto* buttons = new QWidget(this);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_fit);
    column->addWidget(m_actualSize);
    grid->addWidget(buttons, 0, 0);
    m_editor = std::make_unique<SettingsUi::NumberSettingEditor>(
        std::make_unique<Internal::BoundValue>(
            [this] { return m_panel.state() ? m_panel.state()->zoom() : 1.0; },
            [this](double zoom) {
                if (m_panel.state())
                    m_panel.state()->setZoom(zoom);
            }),
        2, MIN_ZOOM, MAX_ZOOM, u"Zoom"_s, u"x"_s, SettingsUi::NumberEditorStyle::LOGARITHMIC);
    QWidget* editor = m_editor->createControl(this);
    editor->setMinimumWidth(220);
    grid->addWidget(editor, 0, 1);
    connect(m_fit, &QPushButton::clicked, this, [this] {
        if (m_panel.state())
            m_panel.state()->fitToView();
        // The button changed the zoom behind the editor's back, so the editor has to read it
        // again.
        m_editor->refresh();
    });
    connect(m_actualSize, &QPushButton::clicked, this, [this] {
        if (m_panel.state())
            m_panel.state()->setZoom(1.0);
        m_editor->refresh();
    });
    adjustSize();
    hide();
}

ZoomPopup::~ZoomPopup() = default;

void ZoomPopup::showBelow(QWidget* caption)
{
    move(caption->mapToGlobal(QPoint(0, caption->height())));
    show();
    raise();
    // The zoom may have changed by wheel or link while the pop-up was hidden.
    m_editor->refresh();
}

void ZoomPopup::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    // A leave event can come while the pointer is still within the frame; the pop-up then stays.
    if (!frameGeometry().contains(QCursor::pos()))
        hide();
}

ImageInfoPanel::ImageInfoPanel(QWidget* parent)
    : QFrame(parent)
    , m_canvas(new ImageCanvas(this))
    , m_sizeText(new QLabel(this))
    , m_positionText(new QLabel(this))
    , m_regionSizeText(new QLabel(this))
    , m_zoomCaption(new QLabel(s_zoomCaption, this))
    , m_zoomText(new QLabel(this))
    , m_pixelText(new QLabel(NO_PIXEL, this))
    , m_popup(nullptr)
{
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(0);
    // The margin leaves room for the selection frame that paintEvent draws along the edge.
    grid->setContentsMargins(FRAME_WIDTH + 2, FRAME_WIDTH + 2, FRAME_WIDTH + 2, FRAME_WIDTH + 2);
    grid->addWidget(m_canvas, 0, 0, 1, 2);
    const auto row = [grid](int index, QLabel* caption, QLabel* value) {
        grid->addWidget(caption, index, 0);
        grid->addWidget(value, index, 1);
        // Ignoring the text's width keeps a long value from widening the column, and with it the
        // thumbnail.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    };
    row(1, new QLabel(s_sizeCaption, this), m_sizeText);
    row(2, new QLabel(s_regionCaption, this), m_positionText);
    row(3, new QLabel(this), m_regionSizeText);
    row(4, m_zoomCaption, m_zoomText);
    row(5, new QLabel(s_pixelCaption, this), m_pixelText);
    grid->setColumnStretch(1, 1);
    // The rows stay together at the top of a tall panel.
    grid->setRowStretch(6, 1);
    m_zoomText->setToolTip(u"Point here for fit, 100 % and a zoom editor"_s);
    m_popup = new ZoomPopup(*this);
    // Without tracking, Qt sends moves only while a button is held, and the pixel display would
    // not follow the pointer.
    m_canvas->setMouseTracking(true);
    m_canvas->installEventFilter(this);
    m_zoomCaption->installEventFilter(this);
    m_zoomText->installEventFilter(this);
}

// Removes the panel's own registration; the canvas, a child widget, removes its own in its
// destructor.
ImageInfoPanel::~ImageInfoPanel()
{
    if (m_state)
        m_state->removeListener(this);
}

// An unreadable input still has a picture, which the thumbnail shows, but its size would mislead
// and is replaced by a word.
void ImageInfoPanel::setImage(const QImage& image, bool readable)
{
    m_image = image;
    m_canvas->setImage(image);
    m_sizeText->setText(readable ? u"%1 × %2"_s.arg(image.width()).arg(image.height())
                                 : u"Unreadable"_s);
}

void ImageInfoPanel::setState(ImageViewState* state)
{
    if (m_state)
        m_state->removeListener(this);
    m_state = state;
    m_canvas->setState(state);
    if (state)
        state->addListener(this);
}

void ImageInfoPanel::setActive(bool active)
{
    m_active = active;
    update();
}

void ImageInfoPanel::setThumbnailBackground(const QColor& colour)
{
    m_canvas->setFillColour(colour);
}

void ImageInfoPanel::setThumbnailDivisor(int divisor)
{
    m_canvas->setDivisor(divisor);
}

QString ImageInfoPanel::zoomText(double zoom) const
{
    return m_locale.toString(zoom, 'f', 2) + u" x"_s;
}

void ImageInfoPanel::showRegion(int x, int y, int width, int height, double zoom)
{
    m_positionText->setText(u"at %1, %2"_s.arg(x).arg(y));
    m_regionSizeText->setText(u"%1 × %2"_s.arg(width).arg(height));
    m_zoomText->setText(zoomText(zoom));
}

// Valid columns run from 0 to width - 1, so 200 is already outside a 200-pixel-wide image. A null
// image has width 0 and always gives the dash.
void ImageInfoPanel::showPixel(int x, int y)
{
    if (x >= 0 && x < m_image.width() && y >= 0 && y < m_image.height())
        m_pixelText->setText(u"%1, %2"_s.arg(x).arg(y));
    else
        m_pixelText->setText(NO_PIXEL);
}

void ImageInfoPanel::pixelHovered(int x, int y)
{
    showPixel(x, y);
}

void ImageInfoPanel::regionChanged(const DoubleRect& region, double zoom)
{
    // The state's region is the pane's view in image coordinates, which reaches past the image
    // wherever the pane is larger than the zoomed image; what the user reads is the part of the
    // image that is shown.
    const DoubleRect shown = region.intersection(DoubleRect(
        0, 0, static_cast<double>(m_image.width()), static_cast<double>(m_image.height())));
    showRegion(toInt(shown.x), toInt(shown.y), toInt(shown.width), toInt(shown.height), zoom);
}

void ImageInfoPanel::paintEvent(QPaintEvent* event)
{
    {
        // This painter has to end with the block, because QFrame::paintEvent below opens its own
        // on the same widget.
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        if (m_active) {
            const QColor selection = palette().color(QPalette::Highlight);
            const int w = width();
            const int h = height();
            painter.fillRect(0, 0, FRAME_WIDTH, h, selection);
            painter.fillRect(w - FRAME_WIDTH, 0, FRAME_WIDTH, h, selection);
            // Top and bottom strips stop short of the side strips, so no corner is painted twice.
            painter.fillRect(FRAME_WIDTH, 0, w - 2 * FRAME_WIDTH, FRAME_WIDTH, selection);
            painter.fillRect(FRAME_WIDTH, h - FRAME_WIDTH, w - 2 * FRAME_WIDTH, FRAME_WIDTH,
                             selection);
        }
    }
    // The selection frame takes the place of the normal one; drawing both would put lines over it.
    if (!m_active)
        QFrame::paintEvent(event);
}

// Watches the canvas for the pixel display and both zoom labels for the pop-up. Events are passed
// to the base class and not consumed, so clicking and dragging on the canvas still work.
bool ImageInfoPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas) {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const int w = std::max(1, m_canvas->thumbSize().width());
            const int h = std::max(1, m_canvas->thumbSize().height());
            const QPoint p = move->position().toPoint();
            // Scales from thumbnail to image: at half size, x = 30 shows 60. Beyond the
            // thumbnail's edge x = 100 gives 200, which showPixel turns into the dash.
            showPixel(toInt(double(p.x()) * m_image.width() / w),
                      toInt(double(p.y()) * m_image.height() / h));
        } else if (event->type() == QEvent::Leave) {
            // A position outside any image clears the display.
            showPixel(-1, -1);
        }
    } else if (watched == m_zoomCaption || watched == m_zoomText) {
        // On a label 20 high, leaving sideways at y = 10 hides the pop-up, while leaving at y = 20
        // or more keeps it open; from there its own leaveEvent closes it.
        auto* label = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Enter) {
            m_popup->showBelow(m_zoomCaption);
        } else if (event->type() == QEvent::Leave) {
            // Leaving downwards goes into the pop-up, which stays.
            if (label->mapFromGlobal(QCursor::pos()).y() < label->height())
                m_popup->hide();
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace Kelvane::ImageView
