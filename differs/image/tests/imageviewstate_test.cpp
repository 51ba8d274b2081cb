/*
 * Exercises the zoom and centre state of an image pane, the links that carry changes between two
 * states, and the rectangle arithmetic beneath both. A fake pane supplies a size and counts
 * repaints, and a recorder keeps what listeners are told, so no widget is shown. Linked tests make
 * one ViewStateLink for each direction over a shared LinkContext, whose guard must be null again
 * once a change has gone through. Repaints are driven by calling repaintStep directly.
 */
#include <differs/image/imageviewstate.h>

#include <gtest/gtest.h>

#include <QObject>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Kelvane::Image {
namespace {

/// A pane of a fixed size that counts its repaints.
class FakePane : public ImagePaneHost
{
public:
    FakePane(double width, double height)
        : rect(0, 0, width, height)
    { }
    DoubleRect viewRect() const override { return rect; }
    void redraw() override { ++redraws; }
    DoubleRect rect;
    int redraws = 0;
};

/// Records what a state tells its listeners.
class Recorder : public ViewStateListener
{
public:
    void pixelHovered(int x, int y) override { pixels.push_back({x, y}); }
    void regionChanged(const DoubleRect& region, double zoom) override
    {
        regions.push_back(region);
        zooms.push_back(zoom);
    }
    // Calls are kept in arrival order, so a test can check both how many came and what they
    // carried.
    std::vector<std::pair<int, int>> pixels;
    std::vector<DoubleRect> regions;
    std::vector<double> zooms;
};

QImage solid(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

constexpr double s_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double s_inf = std::numeric_limits<double>::infinity();

TEST(ImageViewState, fitsAnImageIntoItsPane)
{
    // Declared before the state so that it is destroyed after it.
    QObject control;
    ImageViewState state(&control);
    FakePane pane(400, 400);
    state.setImage(solid(200, 100));
    state.setPane(&pane);
    // The zoom is the smaller of 400/200 and 400/100, so 2. At that zoom the pane shows 200 × 200
    // image pixels around the centre (100, 50), which puts the top edge at 50 - 100 = -50, above
    // the image.
    state.fitToView();
    EXPECT_DOUBLE_EQ(2.0, state.zoom());
    EXPECT_EQ(DoublePoint(100, 50), state.centre());
    EXPECT_EQ(DoubleRect(0, -50, 200, 200), state.visibleRegion(pane.viewRect()));
}

// Each case lacks something that fitting needs, so zoom and centre must stay as they were. The
// centre is first moved to (3, 4), since an untouched starting value could not show that fitting
// left it alone.
TEST(ImageViewState, fittingSkipsAnEmptyPaneOrImageAndNeedsAPane)
{
    struct Case
    {
        const char* name;
        QSize image;
        double paneWidth;
        bool attach;
    };
    for (const Case& c :
         {Case {"empty pane", QSize(20, 10), 0, true}, Case {"empty image", QSize(0, 0), 400, true},
          Case {"no pane", QSize(20, 10), 400, false}}) {
        SCOPED_TRACE(c.name);
        QObject control;
        ImageViewState state(&control);
        FakePane pane(c.paneWidth, 300);
        state.setImage(c.image.isEmpty() ? QImage() : solid(c.image.width(), c.image.height()));
        if (c.attach)
            state.setPane(&pane);
        state.setCentre(DoublePoint(3, 4));
        state.fitToView();
        EXPECT_DOUBLE_EQ(1.0, state.zoom());
        EXPECT_EQ(DoublePoint(3, 4), state.centre());
    }
}

TEST(ImageViewState, zoomStaysFiniteAndWithinItsBounds)
{
    struct Case
    {
        const char* name;
        double given;
        double expected;
    };
    // Two kinds of bad input are told apart. Values that are no usable zoom (NaN, infinities,
    // zero, negatives) leave the current 1.0 in place, while finite positive ones are clamped to
    // 0.01 to 100, so 1e9 becomes 100 and not 1.0.
    for (const Case& c : {Case {"NaN", s_nan, 1.0}, Case {"infinite", s_inf, 1.0},
                          Case {"minus infinite", -s_inf, 1.0}, Case {"zero", 0.0, 1.0},
                          Case {"negative", -2.0, 1.0}, Case {"tiny", 1e-9, 0.01},
                          Case {"huge", 1e9, 100.0}, Case {"ordinary", 2.5, 2.5}}) {
        SCOPED_TRACE(c.name);
        QObject control;
        ImageViewState state(&control);
        state.setZoom(c.given);
        EXPECT_DOUBLE_EQ(c.expected, state.zoom());
    }
}

TEST(ImageViewState, unchangedOrNonFiniteValuesSendNothing)
{
    QObject control;
    ImageViewState state(&control);
    Recorder recorder;
    state.addListener(&recorder);
    // These two calls repeat the initial values; the three after them carry a NaN or an infinity.
    // None may reach the listener or mark the state dirty, as a NaN that got in would spoil later
    // arithmetic.
    state.setZoom(1.0);
    state.setCentre(DoublePoint(0, 0));
    state.setZoom(s_nan);
    state.setCentre(DoublePoint(s_nan, 1));
    state.setCentre(DoublePoint(1, s_inf));
    EXPECT_TRUE(recorder.zooms.empty());
    EXPECT_FALSE(state.isDirty());
    state.setZoom(1.5);
    state.setCentre(DoublePoint(2, 3));
    // One notification for the zoom and one for the centre: changes are reported singly, even
    // though their repaint is merged.
    EXPECT_EQ(2u, recorder.zooms.size());
    EXPECT_TRUE(state.isDirty());
}

TEST(ImageViewState, fittingAnEmptyImageInAZoomedStateKeepsTheZoomFinite)
{
    QObject control;
    ImageViewState state(&control);
    FakePane pane(0, 0);
    state.setPane(&pane);
    // Pane and image both have no size here, so a plain division of the two would be 0/0 and give
    // NaN.
    state.fitToView();
    EXPECT_TRUE(std::isfinite(state.zoom()));
    EXPECT_TRUE(state.centre().isFinite());
}

TEST(ImageViewState, repaintsOnlyOnTheTickerAndOnlyWhenDirty)
{
    QObject control;
    ImageViewState state(&control);
    FakePane pane(100, 100);
    state.setPane(&pane);
    // Attaching may itself repaint, so the count is taken as a base instead of assuming zero.
    const int afterAttach = pane.redraws;
    state.setZoom(2.0);
    state.setCentre(DoublePoint(5, 5));
    EXPECT_EQ(afterAttach, pane.redraws);
    // Two changes before the step cost one repaint, and a second step with nothing new costs none.
    state.repaintStep();
    EXPECT_EQ(afterAttach + 1, pane.redraws);
    state.repaintStep();
    EXPECT_EQ(afterAttach + 1, pane.redraws);
}

TEST(ViewStateLink, zoomPassesAsARatioAndScrollBySameScreenDistance)
{
    QObject control;
    ImageViewState a(&control);
    ImageViewState b(&control);
    LinkContext context;
    context.linked = true;
    // Set before the links exist, so it does not reach a. The two start at 1 and 2, and that ratio
    // has to survive.
    b.setZoom(2.0);
    ViewStateLink ab(context, a, b);
    ViewStateLink ba(context, b, a);
    // The link passes the factor and not the value: a goes from 1 to 1.5, so b goes from 2 to 2 ×
    // 1.5 = 3. The null guard afterwards shows that the nested change of b has ended cleanly.
    a.setZoom(1.5);
    EXPECT_DOUBLE_EQ(1.5, a.zoom());
    EXPECT_DOUBLE_EQ(3.0, b.zoom());
    EXPECT_EQ(nullptr, context.guard);

    a.setCentre(DoublePoint(10, 0));
    // 10 image pixels of A at 1.5 are 15 screen pixels, 5 image pixels of B at 3.
    EXPECT_DOUBLE_EQ(5.0, b.centre().x);
    EXPECT_DOUBLE_EQ(0.0, b.centre().y);
    EXPECT_EQ(nullptr, context.guard);

    // The other direction works the same way: b doubles from 3 to 6, so a doubles from 1.5 to 3.
    b.setZoom(6.0);
    EXPECT_DOUBLE_EQ(3.0, a.zoom());
}

TEST(ViewStateLink, wheelZoomMultipliesByPowersOfTheStep)
{
    struct Case
    {
        const char* name;
        int count;
        double expected;
    };
    for (const Case& c :
         {Case {"three up", 3, std::pow(1.05, 3)}, Case {"one down", -1, 1 / 1.05}}) {
        SCOPED_TRACE(c.name);
        QObject control;
        ImageViewState state(&control);
        // Repeats the formula of the thumbnail's wheel handling with whole notches; no wheel event
        // is sent. Three notches up give 1.05³ = 1.157625.
        state.setZoom(state.zoom() * std::pow(1.05, c.count));
        EXPECT_NEAR(c.expected, state.zoom(), 1e-12);
    }
}

// A link has to keep up with its source even while unlinked. If it still remembered the starting
// centre, the next move would pass all 34 pixels, 136 on the screen, and not just the last 4.
TEST(ViewStateLink, unlinkedChangesStayOnTheirSideAndAreNotPassedOnLater)
{
    QObject control;
    ImageViewState a(&control);
    ImageViewState b(&control);
    LinkContext context;
    ViewStateLink ab(context, a, b);
    ViewStateLink ba(context, b, a);
    a.setZoom(4.0);
    a.setCentre(DoublePoint(30, 30));
    EXPECT_DOUBLE_EQ(1.0, b.zoom());
    EXPECT_EQ(DoublePoint(0, 0), b.centre());
    context.linked = true;
    a.setCentre(DoublePoint(34, 30));
    // Only the 4 image pixels since the link came back pass: 16 screen pixels.
    EXPECT_DOUBLE_EQ(16.0, b.centre().x);
    EXPECT_DOUBLE_EQ(1.0, b.zoom());
}

TEST(ViewStateLink, aTargetAtItsBoundLeavesNoGuardBehind)
{
    QObject control;
    ImageViewState a(&control);
    ImageViewState b(&control);
    LinkContext context;
    context.linked = true;
    ViewStateLink ab(context, a, b);
    ViewStateLink ba(context, b, a);
    b.setZoom(100.0);
    a.setZoom(a.zoom() * 2); // b stays at its bound
    EXPECT_EQ(nullptr, context.guard);
    // Shows by effect that the links still work after the bound was hit: moving b must still move
    // a.
    b.setCentre(DoublePoint(1, 1));
    EXPECT_NE(DoublePoint(0, 0), a.centre());
}

TEST(ViewStateLink, aThirdStateAsGuardIsRefused)
{
    QObject control;
    ImageViewState a(&control);
    ImageViewState b(&control);
    ImageViewState c(&control);
    LinkContext context;
    context.linked = true;
    ViewStateLink ab(context, a, b);
    // A guard may be null or one of the link's own two states. With c, which the link does not
    // know, the call throws before b's zoom is touched.
    context.guard = &c;
    EXPECT_THROW(ab.regionChanged(DoubleRect(0, 0, 1, 1), 3.0), std::invalid_argument);
    EXPECT_DOUBLE_EQ(1.0, b.zoom());
}

TEST(ImageViewState, pixelsReachEveryListenerInOrder)
{
    QObject control;
    ImageViewState state(&control);
    Recorder first;
    Recorder second;
    state.addListener(&first);
    state.addListener(&second);
    // (-1, -1) lies outside any image and must still arrive unchanged, since listeners use it to
    // clear their display.
    state.firePixel(-1, -1);
    ASSERT_EQ(1u, first.pixels.size());
    ASSERT_EQ(1u, second.pixels.size());
    EXPECT_EQ(std::make_pair(-1, -1), first.pixels[0]);
    state.removeListener(&first);
    state.firePixel(2, 3);
    EXPECT_EQ(1u, first.pixels.size());
    EXPECT_EQ(2u, second.pixels.size());
}

TEST(DoubleRect, operationsFollowTheirDefinitions)
{
    // The right and bottom edges are min(4, 7) and min(4, 8), so 4 - 2 = 2 wide and 4 - 3 = 1
    // high.
    EXPECT_EQ(DoubleRect(2, 3, 2, 1), DoubleRect(0, 0, 4, 4).intersect(DoubleRect(2, 3, 5, 5)));
    // Rectangles that do not meet give all zeros, not a negative size.
    EXPECT_EQ(DoubleRect(0, 0, 0, 0), DoubleRect(0, 0, 1, 1).intersect(DoubleRect(5, 5, 1, 1)));
    // A NaN must come through. It compares unequal even to itself, so isnan is needed in place of
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(DoubleRect(0, 0, 1, 1).intersect(DoubleRect(s_nan, 0, 1, 1)).x));
    // toRectangle rounds down, so -1.5 becomes -2; truncateInto below cuts towards zero and gives
    // -1. For the positive values the two agree.
    EXPECT_EQ(QRect(-2, 1, 2, 0), DoubleRect(-1.5, 1.9, 2.7, 0.2).toRectangle());
    QRect truncated;
    DoubleRect(-1.5, 1.9, 2.7, 0.2).truncateInto(truncated);
    EXPECT_EQ(QRect(-1, 1, 2, 0), truncated);
    // The target is ten times as large as the source, so position and size both grow tenfold.
    EXPECT_EQ(
        DoubleRect(10, 20, 20, 40),
        DoubleRect(1, 2, 2, 4).mapBetween(DoubleRect(0, 0, 10, 10), DoubleRect(0, 0, 100, 100)));
    // The size stays and the corner moves to half of it before the new centre: 0 - 2/2 = -1 and 0
    // - 4/2 = -2.
    EXPECT_EQ(DoubleRect(-1, -2, 2, 4), DoubleRect(5, 5, 2, 4).setCentre(DoublePoint(0, 0)));
    // Converting NaN or an out-of-range double to int is undefined in C++, so toInt defines both:
    // NaN gives 0 and large values stop at the int limit.
    EXPECT_EQ(0, toInt(s_nan));
    EXPECT_EQ(std::numeric_limits<int>::max(), toInt(1e30));
}

} // namespace
} // namespace Kelvane::Image
