/*
 * Drives the image view, its split pane, the info panels and the toolbar with solid-coloured
 * images set directly, and reads results from states, labels or grabbed pixels. One fixture holds
 * a lone split pane; the other wires info panels, toolbar and view together in a shown window, so
 * that a click on the toolbar passes through an overlay mode to the view's mode and fade and on to
 * the marks of the info panels. Several tests fetch overlay modes by position in the chooser (1
 * blink, 2 fade, 3 split), so they depend on that order. The thumbnail canvas and the state's
 * ticker are tested on bare widgets.
 */
#include <core/settings/editors/numbersettingeditor.h>
#include <differs/image/view/imageinfopanel.h>
#include <differs/image/view/imagetoolbar.h>
#include <differs/image/view/imageview.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace Kelvane::ImageView {
namespace {

// The format has no alpha, so the image is opaque and covers whatever is behind it.
QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// A mouse move delivered to the widget itself, with the buttons held.
void moveMouse(QWidget* widget, QPoint position, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(widget->mapToGlobal(position)),
                     Qt::NoButton, buttons, Qt::NoModifier);
    // Delivered at once and without the real cursor, so the widget has handled the move when this
    // returns.
    QApplication::sendEvent(widget, &move);
}

/// Two states of solid images, each centred at 100 % in one pane.
class SplitFixture : public ::testing::Test
{
protected:
    SplitFixture()
    {
        pane.resize(400, 300);
        pane.setBackground(Qt::black);
        a->setImage(solid(400, 300, Qt::red));
        b->setImage(solid(400, 300, Qt::blue));
        for (ImageViewState* state : {a, b}) {
            // The middle of a 400 × 300 image in a pane of the same size: at zoom 1 each pane
            // pixel shows the image pixel with the same coordinates.
            state->setCentre(Image::DoublePoint(200, 150));
            state->setPane(&pane);
        }
        pane.setStates(a, b);
    }

    // Declared before a and b, whose constructors get a pointer to it.
    SplitImagePane pane {nullptr};
    ImageViewState* a = new ImageViewState(&pane);
    ImageViewState* b = new ImageViewState(&pane);
};

// At fraction 0.5 of 400 columns the line takes column 199 alone: A ends at 198 and B starts at
// 200.
TEST_F(SplitFixture, verticalSplitAtHalfPutsAOnTheLeftAndTheLineAtColumn199)
{
    const QImage shot = pane.grab().toImage();
    // The line is drawn in the palette's text colour, so the expected value is read from the pane
    // and not fixed here.
    const QRgb line = pane.palette().color(QPalette::WindowText).rgb();
    for (int x : {0, 100, 198})
        EXPECT_EQ(QColor(Qt::red).rgb(), shot.pixel(x, 150) | 0xff000000) << x;
    EXPECT_EQ(line, shot.pixel(199, 150) | 0xff000000);
    for (int x : {200, 300, 399})
        EXPECT_EQ(QColor(Qt::blue).rgb(), shot.pixel(x, 150) | 0xff000000) << x;
}

TEST_F(SplitFixture, horizontalSplitPutsAAboveTheLine)
{
    pane.setMode(ImageViewMode::HORIZONTAL_SPLIT);
    const QImage shot = pane.grab().toImage();
    EXPECT_EQ(QColor(Qt::red).rgb(), shot.pixel(200, 0) | 0xff000000);
    // The line's row would be 149, by the same count as for columns: 300 × 0.5 - 1. Rows 148 and
    // 150 are its neighbours.
    EXPECT_EQ(QColor(Qt::red).rgb(), shot.pixel(200, 148) | 0xff000000);
    EXPECT_EQ(QColor(Qt::blue).rgb(), shot.pixel(200, 150) | 0xff000000);
    // Changing the direction leaves the fraction of the other one alone.
    EXPECT_EQ(0.5, pane.fractionX());
}

TEST_F(SplitFixture, draggingTheLineStopsAtItsBoundsAndNeedsAPressNearIt)
{
    struct Case
    {
        const char* name;
        int press;
        int to;
        double fraction;
    };
    // The line starts at 200. Presses at 200 and 195 take hold of it, and targets of -50 and 900,
    // which would be fractions of -0.125 and 2.25, end at the bounds. A press at 210 is too far
    // away, so the line stays.
    for (const Case& c : {Case {"far left", 200, -50, 0.01}, Case {"far right", 195, 900, 0.99},
                          Case {"ten pixels away", 210, 50, 0.5}}) {
        SCOPED_TRACE(c.name);
        // Each case needs the line back in the middle, as the one before may have moved it.
        pane.setFractionX(0.5);
        QTest::mousePress(&pane, Qt::LeftButton, Qt::NoModifier, QPoint(c.press, 100));
        moveMouse(&pane, QPoint(c.to, 100), Qt::LeftButton);
        QTest::mouseRelease(&pane, Qt::LeftButton, Qt::NoModifier, QPoint(c.to, 100));
        EXPECT_DOUBLE_EQ(c.fraction, pane.fractionX());
    }
}

TEST_F(SplitFixture, theSideUnderTheMouseIsTheOneTheWheelZooms)
{
    // No button is held: hovering alone picks the side, A left of the line at 200 and B right of
    // it.
    moveMouse(&pane, QPoint(50, 100));
    EXPECT_EQ(a, pane.activeState());
    moveMouse(&pane, QPoint(350, 100));
    EXPECT_EQ(b, pane.activeState());
    pane.wheelZoom(3);
    // Each wheel step multiplies the zoom by 1.05, so three give 1.157625. The tolerance covers
    // rounding; A must not change at all.
    EXPECT_NEAR(std::pow(1.05, 3), b->zoom(), 1e-12);
    EXPECT_DOUBLE_EQ(1.0, a->zoom());
}

/// A window with the control panel, the image view and a text field, as a panel holds them.
class ViewFixture : public ::testing::Test
{
protected:
    ViewFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        infoA = new ImageInfoPanel(&window);
        infoB = new ImageInfoPanel(&window);
        toolbar = new ImageToolbar(&window, infoA, infoB);
        view = new ImageView(&window);
        field = new QLineEdit(&window);
        for (QWidget* child : std::initializer_list<QWidget*> {infoA, infoB, toolbar, field})
            layout->addWidget(child);
        // Only the view has a stretch, so it gets the height the other widgets leave.
        layout->addWidget(view, 1);
        view->setIndicators(infoA, infoB);
        view->setBackground(Qt::black);
        infoA->setThumbnailDivisor(3);
        infoB->setThumbnailDivisor(3);
        infoA->setState(view->stateA());
        infoB->setState(view->stateB());
        toolbar->setView(view);
        toolbar->setKeyScope(&window);
        toolbar->setLinked(true);
        // Sizes and shapes differ on purpose of the checks: a mix-up of the sides shows in the
        // pixel limits and in the fitted zooms.
        view->setImages(solid(200, 100, Qt::red), solid(50, 400, Qt::blue));
        infoA->setImage(view->stateA()->image());
        infoB->setImage(view->stateB()->image());
        window.resize(700, 1200);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus takes effect only in an active window, and the key tests depend on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Parent of the widgets below, which the layout also places in it; they are deleted with it.
    QWidget window;
    ImageInfoPanel* infoA;
    ImageInfoPanel* infoB;
    ImageToolbar* toolbar;
    ImageView* view;
    QLineEdit* field;
};

TEST_F(ViewFixture, startsSideBySideWithAOnTheLeft)
{
    EXPECT_EQ(ImageViewMode::SIDE_BY_SIDE, view->mode());
    EXPECT_EQ(0.0, view->fade());
    EXPECT_EQ(view->sideBySideView()->paneA(), view->stateA()->pane());
    EXPECT_EQ(view->sideBySideView()->paneB(), view->stateB()->pane());
    EXPECT_TRUE(view->isLinked());
    // A fade has a meaning only in blend mode, so the view refuses it in the side by side mode it
    // starts in.
    EXPECT_THROW(view->setFade(0.5), std::logic_error);
    EXPECT_FALSE(toolbar->chooser()->isVisible());
}

TEST_F(ViewFixture, blendDrawsAAndBWithTheFadesWeights)
{
    view->setMode(ImageViewMode::BLEND);
    struct Case
    {
        double fade;
        int red;
        int blue;
    };
    // Over black: A at alpha 191 gives red 191; B at alpha 63 over it leaves 191 × 192 / 255.
    for (const Case& c :
         {Case {0.0, 255, 0}, Case {1.0, 0, 255}, Case {0.25, 144, 63}, Case {0.5, 64, 127}}) {
        SCOPED_TRACE(c.fade);
        // At 0.5 both alphas are 127 when cut to whole numbers, and B over A leaves 127 × 128 /
        // 255, about 64, of the red.
        view->setFade(c.fade);
        view->stateA()->setZoom(1.0);
        const QImage shot = view->blendPane()->grab().toImage();
        // Both images are centred, so the middle pixel is covered by each of them although their
        // shapes differ.
        const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        EXPECT_NEAR(c.red, centre.red(), 2);
        EXPECT_NEAR(c.blue, centre.blue(), 2);
    }
}

TEST_F(ViewFixture, aFadeOfExactlyHalfKeepsTheActiveState)
{
    view->setMode(ImageViewMode::BLEND);
    view->setFade(0.7);
    EXPECT_EQ(view->stateB(), view->blendPane()->activeState());
    // Above half B is active, below half A. Exactly half changes nothing, so B stays from the step
    // before; the fade to 0.2 then shows that A can still take over.
    view->setFade(0.5);
    EXPECT_EQ(view->stateB(), view->blendPane()->activeState());
    view->setFade(0.2);
    EXPECT_EQ(view->stateA(), view->blendPane()->activeState());
}

TEST_F(ViewFixture, theFlipKeyFlipsOnlyInFlipModeAndNotInATextField)
{
    view->setFocus();
    // Without an overlay mode the key has no effect, even with the focus on the view.
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_EQ(ImageViewMode::SIDE_BY_SIDE, view->mode());

    toolbar->overlayToggle()->click();
    // Turning the overlay on selects flip mode, which starts with A alone at fade 0.
    auto* flip = dynamic_cast<FlipMode*>(toolbar->chooser()->current());
    ASSERT_NE(nullptr, flip);
    EXPECT_EQ(ImageViewMode::BLEND, view->mode());
    EXPECT_EQ(0.0, view->fade());
    EXPECT_TRUE(infoA->isActive());
    EXPECT_FALSE(infoB->isActive());

    view->setFocus();
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_EQ(1.0, view->fade());
    EXPECT_FALSE(infoA->isActive());
    EXPECT_TRUE(infoB->isActive());
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_EQ(0.0, view->fade());

    field->setFocus();
    // The field has to receive the letter as text, and the fade must stay where it is.
    QTest::keyClick(field, Qt::Key_F);
    EXPECT_EQ(0.0, view->fade());
    EXPECT_EQ(QStringLiteral("f"), field->text());

    // Another overlay mode takes the key away.
    toolbar->chooser()->buttonOf(toolbar->chooser()->modes()[2].get())->click();
    EXPECT_FALSE(flip->isActive());
    // The focus must leave the field first; otherwise the field would take the key and the check
    // below would prove nothing.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_EQ(0.0, view->fade());
}

TEST_F(ViewFixture, fadeFramesTheSidesByItsPercentage)
{
    toolbar->setOverlay(true);
    auto* fade = dynamic_cast<FadeMode*>(toolbar->chooser()->modes()[2].get());
    toolbar->chooser()->buttonOf(fade)->click();
    ASSERT_TRUE(fade->isActive());
    struct Case
    {
        double percent;
        bool a;
        bool b;
    };
    // The marks follow the larger share: below 50 A, above 50 B. At exactly 50 both are marked,
    // unlike the pane's active state, which is a single one.
    for (const Case& c : {Case {30, true, false}, Case {50, true, true}, Case {70, false, true}}) {
        SCOPED_TRACE(c.percent);
        fade->setPercent(c.percent);
        EXPECT_DOUBLE_EQ(c.percent / 100, view->fade());
        EXPECT_EQ(c.a, infoA->isActive());
        EXPECT_EQ(c.b, infoB->isActive());
    }
    // Leaving the overlay has to end the mode and clear its marks, or a frame would remain beside
    // a pane it says nothing about.
    toolbar->sideBySideToggle()->click();
    EXPECT_EQ(ImageViewMode::SIDE_BY_SIDE, view->mode());
    EXPECT_FALSE(fade->isActive());
    EXPECT_FALSE(infoA->isActive());
}

TEST_F(ViewFixture, blinkAlternatesAtItsRateAndStopsWhenLeft)
{
    toolbar->setOverlay(true);
    auto* blink = dynamic_cast<BlinkMode*>(toolbar->chooser()->modes()[1].get());
    toolbar->chooser()->buttonOf(blink)->click();
    ASSERT_TRUE(blink->isActive());
    blink->setRate(2);
    // The rate counts changes per second: 1000 ms / 2 gives 500 ms.
    EXPECT_EQ(500, blink->ticker()->interval());
    EXPECT_TRUE(blink->ticker()->isActive());
    // Calls the step directly instead of waiting for the timer; it takes the fade from 0 to 1.
    blink->step();
    EXPECT_EQ(1.0, view->fade());
    // The timer pauses while the window is hidden and resumes with it, with the mode still
    // selected. Choosing another mode stops it for good.
    window.hide();
    EXPECT_FALSE(blink->ticker()->isActive());
    window.show();
    EXPECT_TRUE(blink->ticker()->isActive());
    toolbar->chooser()->buttonOf(toolbar->chooser()->modes()[0].get())->click();
    EXPECT_FALSE(blink->ticker()->isActive());
}

TEST_F(ViewFixture, splitModeSwitchesTheLineAndKeepsBothFractions)
{
    toolbar->setOverlay(true);
    auto* split = dynamic_cast<SplitMode*>(toolbar->chooser()->modes()[3].get());
    toolbar->chooser()->buttonOf(split)->click();
    EXPECT_EQ(ImageViewMode::VERTICAL_SPLIT, view->mode());
    // Each fraction is set while its own direction is shown, then the direction is changed; both
    // values have to survive the switches.
    view->splitView()->setFractionX(0.3);
    split->secondRadio()->click();
    EXPECT_EQ(ImageViewMode::HORIZONTAL_SPLIT, view->mode());
    view->splitView()->setFractionY(0.8);
    split->firstRadio()->click();
    EXPECT_EQ(ImageViewMode::VERTICAL_SPLIT, view->mode());
    EXPECT_DOUBLE_EQ(0.3, view->splitView()->fractionX());
    EXPECT_DOUBLE_EQ(0.8, view->splitView()->fractionY());
}

TEST_F(ViewFixture, fitBothFitsEachImageToItsOwnPaneAndKeepsTheLink)
{
    toolbar->fitBoth();
    // Works out the expected zoom independently, as the smaller of the two ratios of pane to
    // image.
    const auto fitted = [](ImageViewState* state) {
        const Image::DoubleRect area = state->pane()->viewRect();
        const QSize size = state->image().size();
        return std::min(area.width / size.width(), area.height / size.height());
    };
    // The link must not carry one side's zoom to the other. In panes of 340 × 600, A would need
    // min(1.7, 6) = 1.7 and B min(6.8, 1.5) = 1.5.
    EXPECT_DOUBLE_EQ(fitted(view->stateA()), view->stateA()->zoom());
    EXPECT_DOUBLE_EQ(fitted(view->stateB()), view->stateB()->zoom());
    EXPECT_EQ(Image::DoublePoint(100, 50), view->stateA()->centre());
    EXPECT_TRUE(view->isLinked());
    EXPECT_TRUE(toolbar->linkToggle()->isChecked());
}

TEST_F(ViewFixture, theInfoPanelShowsZoomRegionAndPixel)
{
    infoA->showRegion(1, 2, 30, 40, 1.5);
    EXPECT_EQ(QStringLiteral("1.50 x"), infoA->zoomLabel()->text());
    EXPECT_TRUE(infoA->positionText()->text().contains(QStringLiteral("1, 2")));
    EXPECT_TRUE(infoA->regionSizeText()->text().contains(QStringLiteral("30 × 40")));
    // A is 200 × 100, so 199, 99 is its last pixel. Column 200, row 100 and negative values lie
    // outside and give the placeholder.
    infoA->showPixel(199, 99);
    EXPECT_EQ(QStringLiteral("199, 99"), infoA->pixelText()->text());
    for (const QPoint& outside : {QPoint(200, 0), QPoint(0, 100), QPoint(-1, -1)}) {
        infoA->showPixel(outside.x(), outside.y());
        EXPECT_EQ(ImageInfoPanel::NO_PIXEL, infoA->pixelText()->text());
    }
}

TEST_F(ViewFixture, hoveringAPaneReportsThePixelAndLeavingThePlaceholder)
{
    // Zoom and centre are fixed first, so that one screen pixel is one image pixel and the
    // expected position can be computed.
    view->stateA()->setZoom(1.0);
    view->stateA()->setCentre(Image::DoublePoint(100, 50));
    auto* pane = view->sideBySideView()->paneA();
    const QPoint mouse(int(pane->viewRect().width / 2) + 3, pane->height() / 2 + 4);
    moveMouse(pane, mouse);
    // The pixel is the centre plus the mouse's distance from the middle of the pane. For a width
    // of 341 the mouse is at 173, and 100 + 173 - 170.5 = 102.5 gives column 102.
    const int x = int(std::floor(100 + mouse.x() - pane->viewRect().width / 2));
    const int y = int(std::floor(50 + mouse.y() - pane->viewRect().height / 2));
    EXPECT_EQ(QStringLiteral("%1, %2").arg(x).arg(y), infoA->pixelText()->text());
    // No real cursor moves here, so the leave event has to be sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pane, &leave);
    EXPECT_EQ(ImageInfoPanel::NO_PIXEL, infoA->pixelText()->text());
}

TEST(ImageCanvas, fitsTheThumbnailIntoTheColumnAndTheWindow)
{
    QWidget window;
    window.resize(600, 600);
    ImageCanvas canvas(&window);
    canvas.setDivisor(3);
    canvas.setImage(solid(1000, 500, Qt::green));
    // The limit is a third of the window's width: 600 / 3 = 200, which scales 1000 × 500 to 200 ×
    // 100. Without a width hint the image keeps its own size.
    EXPECT_EQ(QSize(200, 100), canvas.preferredSize(200, -1));
    EXPECT_EQ(QSize(1000, 500), canvas.preferredSize(-1, -1));
    window.resize(300, 600);
    // A third of 300 is 100, which now is tighter than the hint of 200.
    EXPECT_EQ(QSize(100, 50), canvas.preferredSize(200, -1));
}

TEST(ImageCanvas, theFrameShowsTheVisiblePartAndStaysInsideTheThumbnail)
{
    QWidget window;
    ImageCanvas canvas(&window);
    // Wider than the thumbnail, which leaves columns 100 to 119 free to show a frame drawn too
    // far.
    canvas.resize(120, 100);
    canvas.setImage(solid(100, 100, Qt::white));
    ASSERT_EQ(QSize(100, 100), canvas.thumbSize());
    ImageViewState state(&window);
    canvas.setState(&state);
    // The whole image visible: no frame.
    canvas.regionChanged(Image::DoubleRect(-10, -10, 120, 120), 1);
    QImage shot = canvas.grab().toImage();
    EXPECT_EQ(QColor(Qt::white), shot.pixelColor(50, 50));
    // Zoomed in on the bottom-right corner: a frame that ends before the last row and column.
    canvas.regionChanged(Image::DoubleRect(50, 50, 80, 80), 4);
    shot = canvas.grab().toImage();
    EXPECT_EQ(QColor(Qt::black), shot.pixelColor(50, 75));
    EXPECT_EQ(QColor(Qt::black), shot.pixelColor(99, 75));
    EXPECT_NE(QColor(Qt::black), shot.pixelColor(100, 75));
    // Inside the frame the white image is darkened.
    EXPECT_LT(shot.pixelColor(75, 75).red(), 255);
}

} // namespace
} // namespace Kelvane::ImageView

namespace Kelvane::ImageView {
namespace {

TEST_F(SplitFixture, theWheelZoomsTheActiveStateAndADragScrollsIt)
{
    moveMouse(&pane, QPoint(50, 100));
    // An angle of -120 is one wheel notch towards the user, which zooms out by one step to 1 /
    // 1.05.
    QWheelEvent wheel(QPointF(50, 100), QPointF(pane.mapToGlobal(QPoint(50, 100))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pane, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_NEAR(1 / 1.05, a->zoom(), 1e-12);
    a->setZoom(2.0);
    // Far enough from the line at 200 that the drag scrolls A and does not move the line. Going 10
    // pixels up adds 5 to the centre's y, from 150 to 155.
    QTest::mousePress(&pane, Qt::LeftButton, Qt::NoModifier, QPoint(50, 100));
    moveMouse(&pane, QPoint(70, 90), Qt::LeftButton);
    QTest::mouseRelease(&pane, Qt::LeftButton, Qt::NoModifier, QPoint(70, 90));
    // The image follows the mouse: 20 screen pixels right are 10 image pixels at zoom 2.
    EXPECT_EQ(Image::DoublePoint(190, 155), a->centre());
}

TEST(ImageViewStateTicker, runsWhileItsControlIsShown)
{
    QWidget shown;
    shown.show();
    // The widget is already shown, so no show event follows and the state has to start ticking on
    // construction. The second half covers the other order, a widget shown later.
    ImageViewState visibleFromTheStart(&shown);
    EXPECT_TRUE(visibleFromTheStart.isTicking());
    shown.hide();
    EXPECT_FALSE(visibleFromTheStart.isTicking());

    QWidget later;
    ImageViewState state(&later);
    EXPECT_FALSE(state.isTicking());
    later.show();
    EXPECT_TRUE(state.isTicking());
}

TEST_F(ViewFixture, theZoomPopupsButtonsSetTheZoomAndTheEditorFollows)
{
    ZoomPopup* popup = infoA->popup();
    popup->showBelow(infoA->zoomCaption());
    popup->actualSizeButton()->click();
    EXPECT_DOUBLE_EQ(1.0, view->stateA()->zoom());
    // Compares with the editor's own formatting, so the check does not depend on the number of
    // decimals.
    EXPECT_EQ(popup->zoomEditor().format(1.0), popup->zoomEditor().field()->text());
    popup->fitButton()->click();
    // A is 200 × 100 and its pane has a different size, so a fitted zoom of exactly 1 would mean
    // the button did nothing.
    EXPECT_NE(1.0, view->stateA()->zoom());
    EXPECT_EQ(popup->zoomEditor().format(view->stateA()->zoom()),
              popup->zoomEditor().field()->text());
    popup->hide();
}

} // namespace
} // namespace Kelvane::ImageView
