/*
 * Shows two images in one widget through three stacked mode views: two panes side by side, one
 * blending pane and one split pane that serves both split directions. Each image has one
 * ImageViewState for the life of the ImageView, and the mode views only borrow the two states.
 * ImageView::setMode lets the old view release the states by setting their pane to null, then lets
 * the new view claim them, so deactivate has to come before activate. Mouse handling in the split
 * pane moves the dividing line or picks the state that is active.
 */
#include "imageview.h"

#include "imageinfopanel.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>

#include <algorithm>
#include <cmath>

namespace Kelvane::ImageView {

using namespace Qt::StringLiterals;
using Image::toInt;

ModeView::~ModeView() = default;

// Takes the states from the ImageView while that is still being constructed, so its states must
// exist before this view is made.
SideBySideView::SideBySideView(ImageView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_paneA(new SideBySidePane(this))
    , m_paneB(new SideBySidePane(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->addWidget(m_paneA, 0, 0);
    grid->addWidget(m_paneB, 0, 1);
    m_paneA->setPartner(m_paneB);
    m_paneB->setPartner(m_paneA);
    m_paneA->addState(view.stateA());
    m_paneB->addState(view.stateB());
}

// Both panes know their state from construction; this only makes them the states' current panes,
// which deactivate undoes.
void SideBySideView::activate()
{
    m_view.stateA()->setPane(m_paneA);
    m_view.stateB()->setPane(m_paneB);
}

void SideBySideView::deactivate()
{
    m_view.stateA()->setPane(nullptr);
    m_view.stateB()->setPane(nullptr);
}

BlendPane::BlendPane(ImageView& view, QWidget* parent)
    : ImagePane(parent)
    , m_view(view)
{
    addState(view.stateA());
    addState(view.stateB());
}

void BlendPane::activate()
{
    m_view.stateA()->setPane(this);
    m_view.stateB()->setPane(this);
    // Sets the unchanged fade again to choose the active state and redraw. It throws unless the
    // view's mode is BLEND already, so setMode stores the mode before it activates a view.
    m_view.setFade(m_view.fade());
}

void BlendPane::deactivate()
{
    m_view.stateA()->setPane(nullptr);
    m_view.stateB()->setPane(nullptr);
}

void BlendPane::paintStates(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Without smoothing, enlarged pixels keep hard edges instead of being blurred together.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double fade = m_view.fade();
    // At either end one image is drawn alone at full opacity, and values outside 0 to 1 count as
    // the nearer end.
    if (fade <= 0) {
        drawState(*m_view.stateA(), painter);
    } else if (fade >= 1) {
        drawState(*m_view.stateB(), painter);
    } else {
        // A is drawn first and B over it, with the opacities in steps of 1/255. A fade of 0.25
        // gives A toInt(191.25) / 255 and B toInt(63.75) / 255.
        painter.setOpacity(toInt((1 - fade) * 255) / 255.0);
        drawState(*m_view.stateA(), painter);
        painter.setOpacity(toInt(fade * 255) / 255.0);
        drawState(*m_view.stateB(), painter);
        painter.setOpacity(1);
    }
}

SplitImagePane::SplitImagePane(QWidget* parent)
    : ImagePane(parent)
{ }

// Keeps the two states by role as well, so that painting and chooseSide can tell A from B.
void SplitImagePane::setStates(ImageViewState* a, ImageViewState* b)
{
    m_stateA = a;
    m_stateB = b;
    addState(a);
    addState(b);
}

// Accepts the two split directions only, and checks before storing, so a refused mode leaves the
// pane unchanged.
void SplitImagePane::setMode(ImageViewMode mode)
{
    if (mode != ImageViewMode::VERTICAL_SPLIT && mode != ImageViewMode::HORIZONTAL_SPLIT)
        throw Core::Checks::unhandledValue(mode);
    m_mode = mode;
    redraw();
}

void SplitImagePane::setFractionX(double fraction)
{
    m_fractionX = fraction;
    redraw();
}

void SplitImagePane::setFractionY(double fraction)
{
    m_fractionY = fraction;
    redraw();
}

// Each direction has its own fraction, so the line is where it was when the user returns to a
// direction.
double SplitImagePane::fraction() const
{
    return m_mode == ImageViewMode::VERTICAL_SPLIT ? m_fractionX : m_fractionY;
}

double SplitImagePane::extent() const
{
    const DoubleRect view = viewRect();
    return m_mode == ImageViewMode::VERTICAL_SPLIT ? view.width : view.height;
}

// The pointer's distance from the view's edge, measured across the line. With a vertical line,
// view.x = 10 and a pointer at 210 this gives 200.
double SplitImagePane::across(const QMouseEvent& event) const
{
    const DoubleRect view = viewRect();
    return m_mode == ImageViewMode::VERTICAL_SPLIT ? event.position().x() - view.x
                                                   : event.position().y() - view.y;
}

// Draws each state clipped to its own side, then the line. With a vertical line, a width of 400
// and a fraction of 0.25, A gets a clip 100 wide, B starts at 100 with a width of 300, and the
// line is at x = 99.
void SplitImagePane::paintStates(QPainter& painter)
{
    const DoubleRect view = viewRect();
    const double w = view.width;
    const double h = view.height;
    QRect clip;
    view.truncateInto(clip);
    const QRect whole = clip;
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    switch (m_mode) {
    case ImageViewMode::VERTICAL_SPLIT: {
        clip.setWidth(toInt(m_fractionX * w));
        painter.setClipRect(clip);
        if (m_stateA)
            drawState(*m_stateA, painter);
        // QRect::setX keeps the right edge and so changes the width, which is why the width is set
        // after it.
        clip.setX(toInt(w * m_fractionX));
        clip.setWidth(toInt(w * (1 - m_fractionX)));
        painter.setClipRect(clip);
        if (m_stateB)
            drawState(*m_stateB, painter);
        // Back to the full area, since the line lies just before B's clip and would be cut away.
        painter.setClipRect(whole);
        const int x = toInt(std::floor(m_fractionX * w)) - 1;
        painter.drawLine(x, 0, x, toInt(h));
        return;
    }
    case ImageViewMode::HORIZONTAL_SPLIT: {
        clip.setHeight(toInt(m_fractionY * h));
        painter.setClipRect(clip);
        if (m_stateA)
            drawState(*m_stateA, painter);
        clip.setY(toInt(h * m_fractionY));
        clip.setHeight(toInt(h * (1 - m_fractionY)));
        painter.setClipRect(clip);
        if (m_stateB)
            drawState(*m_stateB, painter);
        painter.setClipRect(whole);
        const int y = toInt(std::floor(m_fractionY * h)) - 1;
        painter.drawLine(0, y, toInt(w), y);
        return;
    }
    case ImageViewMode::SIDE_BY_SIDE:
    case ImageViewMode::BLEND:
        break;
    }
    // Reached only with a mode that has no dividing line, which setMode refuses.
    throw Core::Checks::unhandledValue(m_mode);
}

// Makes the state under the pointer active: A before the line, B on it or beyond. With a fraction
// of 0.5 and an extent of 400, position 199 picks A and 200 picks B.
void SplitImagePane::chooseSide(double position)
{
    setActiveState(fraction() > position / extent() ? m_stateA : m_stateB);
}

void SplitImagePane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_pressed) {
        m_pressed = true;
        const DoubleRect view = viewRect();
        const double origin = m_mode == ImageViewMode::VERTICAL_SPLIT ? view.x : view.y;
        const double mouse = m_mode == ImageViewMode::VERTICAL_SPLIT ? event->position().x()
                                                                     : event->position().y();
        // The line's place in widget coordinates, to compare with the pointer, which isn't
        // relative to the view here.
        const int line = toInt(origin + fraction() * extent());
        if (std::abs(line - mouse) < GRAB_DISTANCE) {
            m_draggingLine = true;
            // Neither image is active while the line is dragged; this happens before the base
            // class gets the press. The release chooses a side again.
            setActiveState(nullptr);
        }
    }
    ImagePane::mousePressEvent(event);
}

void SplitImagePane::mouseMoveEvent(QMouseEvent* event)
{
    const double position = across(*event);
    if (m_draggingLine) {
        // The limits keep the line from being dragged out of reach at either edge.
        const double fraction = std::clamp(position / extent(), MIN_FRACTION, MAX_FRACTION);
        // An empty view can give 0 / 0, and NaN passes through the clamp; the old fraction then
        // stays.
        if (std::isfinite(fraction)) {
            if (m_mode == ImageViewMode::VERTICAL_SPLIT)
                m_fractionX = fraction;
            else
                m_fractionY = fraction;
        }
        redraw();
    } else if (!m_pressed) {
        chooseSide(position);
    }
    ImagePane::mouseMoveEvent(event);
}

void SplitImagePane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (m_draggingLine) {
            // Restores the active state that the press cleared, now judged against the line's new
            // position.
            chooseSide(across(*event));
            m_draggingLine = false;
        }
    }
    ImagePane::mouseReleaseEvent(event);
}

SplitView::SplitView(ImageView& view, QWidget* parent)
    : SplitImagePane(parent)
    , m_view(view)
{
    setStates(view.stateA(), view.stateB());
}

void SplitView::activate()
{
    m_view.stateA()->setPane(this);
    m_view.stateB()->setPane(this);
}

void SplitView::deactivate()
{
    m_view.stateA()->setPane(nullptr);
    m_view.stateB()->setPane(nullptr);
}

// Also marks the matching info panel. The null test clears both marks while the line is dragged,
// and keeps a null state from matching a side that has none.
void SplitView::setActiveState(ImageViewState* state)
{
    SplitImagePane::setActiveState(state);
    if (m_indicatorA)
        m_indicatorA->setActive(state && state == stateA());
    if (m_indicatorB)
        m_indicatorB->setActive(state && state == stateB());
}

void SplitView::setIndicators(ImageInfoPanel* a, ImageInfoPanel* b)
{
    m_indicatorA = a;
    m_indicatorB = b;
}

ImageView::ImageView(QWidget* parent)
    : QWidget(parent)
    , m_stateA(new ImageViewState(this))
    , m_stateB(new ImageViewState(this))
    , m_linkAB(std::make_unique<Image::ViewStateLink>(m_link, *m_stateA, *m_stateB))
    , m_linkBA(std::make_unique<Image::ViewStateLink>(m_link, *m_stateB, *m_stateA))
    , m_stack(new QStackedLayout(this))
    , m_sideBySide(new SideBySideView(*this, this))
    , m_blend(new BlendPane(*this, this))
    , m_split(new SplitView(*this, this))
{
    m_stateA->setObjectName(u"A"_s);
    m_stateB->setObjectName(u"B"_s);
    m_stack->addWidget(m_sideBySide);
    m_stack->addWidget(m_blend);
    m_stack->addWidget(m_split);
    setMode(ImageViewMode::SIDE_BY_SIDE);
}

ImageView::~ImageView()
{
    // The states let go of their pane, and the links, which refer to both states, go while the
    // states still exist.
    m_stateA->setPane(nullptr);
    m_stateB->setPane(nullptr);
    m_linkAB.reset();
    m_linkBA.reset();
    // The panes go before the states they draw (children go in the order they were made).
    delete m_sideBySide;
    delete m_blend;
    delete m_split;
}

// Side 0 is A and any other value is B.
void ImageView::setImage(int side, const QImage& image)
{
    (side == 0 ? m_stateA : m_stateB)->setImage(image);
    m_link.guard = nullptr;
}

void ImageView::setImages(const QImage& a, const QImage& b)
{
    setImage(0, a);
    setImage(1, b);
}

void ImageView::setLinked(bool linked)
{
    m_link.linked = linked;
    m_link.guard = nullptr;
}

// Switches the mode even if it is the current one, which releases and claims the states again.
void ImageView::setMode(ImageViewMode mode)
{
    // Null on the constructor's call, when no view has been activated yet.
    if (m_current)
        m_current->deactivate();
    m_mode = mode;
    switch (mode) {
    case ImageViewMode::SIDE_BY_SIDE:
        m_current = m_sideBySide;
        break;
    case ImageViewMode::BLEND:
        m_current = m_blend;
        break;
    case ImageViewMode::VERTICAL_SPLIT:
    case ImageViewMode::HORIZONTAL_SPLIT:
        // The split pane learns its direction before it is activated and shown.
        m_split->setMode(mode);
        m_current = m_split;
        break;
    default:
        throw Core::Checks::unhandledValue(mode);
    }
    m_current->activate();
    m_stack->setCurrentWidget(m_current->widget());
    // Applies the layout now, not on a later event, so the pane has its size when the caller goes
    // on.
    layout()->activate();
}

void ImageView::setFade(double fade)
{
    if (m_mode != ImageViewMode::BLEND)
        throw Core::UncheckedFailure(u"The fade applies to the blend mode only"_s);
    m_fade = fade;
    // Makes the stronger image active. At exactly 0.5 the active state stays as it was.
    if (fade < 0.5)
        m_blend->setActiveState(m_stateA);
    else if (fade > 0.5)
        m_blend->setActiveState(m_stateB);
    m_blend->redraw();
}

// Only the split view marks the panels itself, following the pointer.
void ImageView::setIndicators(ImageInfoPanel* a, ImageInfoPanel* b)
{
    m_split->setIndicators(a, b);
}

// Sets all four panes, hidden ones included, so a change of mode keeps the colour.
void ImageView::setBackground(const QColor& colour)
{
    m_sideBySide->paneA()->setBackground(colour);
    m_sideBySide->paneB()->setBackground(colour);
    m_blend->setBackground(colour);
    m_split->setBackground(colour);
}

} // namespace Kelvane::ImageView
