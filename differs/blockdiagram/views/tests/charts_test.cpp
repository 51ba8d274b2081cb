/*
 * Checks how chart views are computed and drawn, from the curve mathematics up to mouse clicks on
 * a rendered scene. The first tests call the curve and figure classes with plain numbers. The
 * later ones load a model document, hand a chart or a state to a viewer with setContents, and then
 * examine the parts, figures, colours or pixels that result. Parts refer back to model elements,
 * so each document has to outlive the viewers that show it. One group runs the same checks on a
 * text and an archive form of one model, and another swaps its own chart into that archive.
 */
#include <differs/blockdiagram/views/charts/chartfigures.h>
#include <differs/blockdiagram/views/charts/chartparts.h>
#include <differs/blockdiagram/views/charts/curvepath.h>
#include <differs/blockdiagram/views/charts/curverouter.h>

#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/chartsection.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/model/tests/modeltesting.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>

#include <QFile>

#include <algorithm>
#include <cmath>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::ModelFiles;

// Turns a polygon into one line of text, so that a failed comparison prints the whole curve
// instead of the first differing point. An empty polygon gives an empty string, and a repeated
// point is listed twice.
std::string pointsText(const QPolygon& polygon)
{
    QStringList texts;
    for (const QPoint& point : polygon)
        texts << QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
    return texts.join(QLatin1Char(' ')).toStdString();
}

// --- Curves ----------------------------------------------------------------------------------

TEST(CurvePathTest, AStraightRunHasNoTangents)
{
    CurvePath path;
    // The arguments run start point, start direction, label position, end point, end direction,
    // each as x then y. Here the label (50, 0) lies exactly halfway between the ends, so there is
    // nothing to bend and both tangents come out as zero.
    path.buildCurve(0, 0, 1, 0, 50, 0, 100, 0, 1, 0);
    EXPECT_EQ(path.mx0(), 0);
    EXPECT_EQ(path.my0(), 0);
    EXPECT_EQ(path.mx1(), 0);
    EXPECT_EQ(path.my1(), 0);
    EXPECT_DOUBLE_EQ(path.curveLength(), 100);
    const QPolygon points = CurveRouter::curvePoints({0, 0}, {1, 0}, {50, 0}, {100, 0}, {1, 0});
    // The 100 units give 10 points, one per 10 units of length. They are evenly spaced in the
    // curve parameter, not along the line: with zero tangents the curve starts and stops slowly,
    // so the gaps are 3, 10 and 13 units near the ends and 16 in the middle. At parameter 1/9 the
    // x value is 100 * (3/81 - 2/729), about 3.4, which rounds to 3.
    EXPECT_EQ(pointsText(points),
              "(0, 0) (3, 0) (13, 0) (26, 0) (42, 0) (58, 0) (74, 0) (87, 0) (97, 0) (100, 0)");
}

TEST(CurvePathTest, TheOrientationStepMayMissTheLabelPosition)
{
    CurvePath path;
    // The start points straight down and the end points right, so the start tangent has only a y
    // part and the end tangent only an x part.
    path.buildCurve(0, 0, 0, 1, 40, 40, 100, 0, 1, 0);
    EXPECT_EQ(path.mx0(), 0);
    EXPECT_NEAR(path.my0(), 320, 1e-9);
    EXPECT_NEAR(path.mx1(), -80, 1e-9);
    EXPECT_EQ(path.my1(), 0);
    // Halfway, a cubic Hermite curve is the mean of the ends plus an eighth of the start tangent
    // minus an eighth of the end tangent. That gives x = 50 + 80/8 = 60 and y = 0 + 320/8 = 40.
    // The height of the label is met, but its x of 40 is not: that would take an end tangent of
    // +80, where the result is -80.
    const QPointF half = path.pointAt(0.5);
    EXPECT_NEAR(half.x(), 60, 1e-9);
    EXPECT_NEAR(half.y(), 40, 1e-9);
    EXPECT_NEAR(path.curveLength(), 157.5, 0.05);
    // A length of about 157.5 gives 15 points, as the tenths are rounded down. The eighth of them
    // is the halfway point (60, 40) from above. The curve also swings past its end to x = 103
    // before it comes back to 100.
    const QPolygon points = CurveRouter::curvePoints({0, 0}, {0, 1}, {40, 40}, {100, 0}, {1, 0});
    EXPECT_EQ(pointsText(points),
              "(0, 0) (2, 20) (7, 34) (15, 42) (24, 47) (36, 47) (48, 45) (60, 40) (72, 34) "
              "(83, 26) (92, 19) (99, 12) (103, 6) (103, 2) (100, 0)");
    EXPECT_EQ(path.toString(), QStringLiteral("start (0, 320) end (-80, 0)"));
}

// One pair of end directions. The flag says whether the curve must fall back to the straight
// segment, which among the listed cases holds only when both directions are zero.
struct DirectionCase
{
    const char* name;
    QPointF start;
    QPointF end;
    bool straight;
};

// Needs no state of its own; it exists so that the directions can be passed in as test parameters.
class CurveDirectionTest : public ::testing::TestWithParam<DirectionCase>
{
};

TEST_P(CurveDirectionTest, EveryPointIsFinite)
{
    const DirectionCase& c = GetParam();
    CurvePath path;
    path.buildCurve(10, 20, c.start.x(), c.start.y(), 80, 90, 150, 40, c.end.x(), c.end.y());
    // Finite values matter beyond the curve itself, because converting a NaN or an infinite double
    // to an int is undefined in C++, and the sampled points are integers.
    EXPECT_TRUE(path.isFinite()) << path.toString().toStdString();
    EXPECT_TRUE(std::isfinite(path.curveLength()));
    const QPolygon points = CurveRouter::curvePoints({10, 20}, c.start, {80, 90}, {150, 40}, c.end);
    // Stops the test here if there are too few points, since first() and last() need a polygon
    // that is not empty.
    ASSERT_GE(points.size(), 2);
    EXPECT_EQ(points.first(), QPoint(10, 20));
    EXPECT_EQ(points.last(), QPoint(150, 40));
    // Without any direction the label must have no influence. The label (80, 90) lies about 59
    // units off the segment, so a curve drawn towards it would clearly break the distance check
    // below.
    if (c.straight) {
        EXPECT_EQ(path.mx0(), 0);
        EXPECT_EQ(path.my0(), 0);
        EXPECT_EQ(path.mx1(), 0);
        EXPECT_EQ(path.my1(), 0);
        // Every point on the segment from the start to the end, not through the label.
        for (const QPoint& point : points) {
            // The segment runs by (140, 20), so this cross product divided by the segment's length
            // is the point's distance from the line. For the label it would be 70 * 20 - 70 * 140
            // = -8400, and 8400 / 141.4 is about 59. One unit is allowed because the points are
            // rounded to integers.
            const double cross = double(point.x() - 10) * 20 - double(point.y() - 20) * 140;
            EXPECT_LE(std::abs(cross) / std::hypot(140, 20), 1.0) << pointsText(points);
        }
    }
}

// The last argument names each test after its case, such as EqualDiagonals. GoogleTest accepts
// only letters, digits and underscores there and needs the names to differ, so a new case must
// follow both rules.
INSTANTIATE_TEST_SUITE_P(
    Directions, CurveDirectionTest,
    ::testing::Values(DirectionCase {"ZeroStart", {0, 0}, {1, 0}, false},
                      DirectionCase {"ZeroEnd", {0, 1}, {0, 0}, false},
                      DirectionCase {"BothZero", {0, 0}, {0, 0}, true},
                      DirectionCase {"EqualDiagonals", {1, 1}, {1, 1}, false},
                      DirectionCase {"EqualVerticals", {0, 1}, {0, 1}, false},
                      DirectionCase {"EqualHorizontals", {1, 0}, {1, 0}, false},
                      DirectionCase {"Opposite", {1, 2}, {-1, -2}, false}),
    [](const ::testing::TestParamInfo<DirectionCase>& param) { return param.param.name; });

TEST(CurvePathTest, HorizontalEndsKeepTheirHeightsWhateverTheLabel)
{
    // With no y part in either direction, both y tangents are zero and the height is just a blend
    // of the end heights 10 and 70: 19.375 at a quarter, 40 at the half and 60.625 at three
    // quarters. The labels range from far above to far below the ends to show that they don't
    // enter into it.
    for (const int labelY : {-300, 0, 45, 500}) {
        SCOPED_TRACE(labelY);
        CurvePath path;
        path.buildCurve(0, 10, 1, 0, 60, labelY, 120, 70, -1, 0);
        EXPECT_EQ(path.my0(), 0);
        EXPECT_EQ(path.my1(), 0);
        for (const double t : {0.25, 0.5, 0.75})
            EXPECT_DOUBLE_EQ(path.pointAt(t).y(), 10 * CurvePath::h00(t) + 70 * CurvePath::h01(t));
    }
}

TEST(CurvePathTest, AVerticalStartHasNoHorizontalTangent)
{
    CurvePath path;
    path.buildCurve(0, 0, 0, -1, 70, 30, 100, 100, 1, 1);
    EXPECT_EQ(path.mx0(), 0.0);
    // Negative zero compares equal to zero, so the check above would let it through. The sign bit
    // has to be tested separately.
    EXPECT_FALSE(std::signbit(path.mx0()));
}

TEST(CurvePathTest, ShortCurvesGiveTheirEndsOnly)
{
    // The ends are 19, 0 and about 14 units away, all below the 20 units from which the length
    // decides the count. The case of equal ends still yields two points, both (0, 0), so callers
    // can rely on a first and a last one.
    for (const QPoint end : {QPoint(19, 0), QPoint(0, 0), QPoint(10, 10)}) {
        SCOPED_TRACE(pointsText(QPolygon {end}));
        const QPolygon points = CurveRouter::curvePoints({0, 0}, {1, 0}, end / 2, end, {1, 0});
        EXPECT_EQ(pointsText(points), pointsText(QPolygon {QPoint(0, 0), end}));
    }
    // Exactly 20 long gives 2 points as well; the count grows by one per 10 units.
    EXPECT_EQ(CurveRouter::curvePoints({0, 0}, {1, 0}, {10, 0}, {20, 0}, {1, 0}).size(), 2);
    // 30 / 10 = 3, the shortest straight run in this test that gets a point between its ends.
    EXPECT_EQ(CurveRouter::curvePoints({0, 0}, {1, 0}, {15, 0}, {30, 0}, {1, 0}).size(), 3);
}

TEST(CurvePathTest, PointsBeyondTheIntRangeAreRefused)
{
    CurvePath path;
    // buildCurve takes doubles, so an end at 3e9 can be stored, but it is above the largest int,
    // 2147483647. The refusal therefore comes when integer points are asked for, not when the
    // curve is built.
    path.buildCurve(0, 0, 1, 0, 1.5e9, 0, 3e9, 0, 1, 0);
    EXPECT_THROW(path.samplePoints(5), Core::IllegalArgument);
    EXPECT_THROW(path.samplePoints(1), Core::IllegalArgument);
    // A label far beyond the ends bends the curve past the int range: the segment instead.
    const QPolygon points
        = CurveRouter::curvePoints({0, 0}, {0, 1}, {2147483000, 2147483000}, {100, 0}, {1, 0});
    // In contrast to samplePoints, curvePoints doesn't let the range error out. Both ends fit an
    // int here, so the two of them remain as a drawable line.
    EXPECT_EQ(pointsText(points), "(0, 0) (100, 0)");
}

// At one point per 10 units this run of 4,000,000,000 units would ask for 400 million points,
// hence the upper bound. The ends are both valid ints while their distance is not, so the length
// can't be worked out in int arithmetic.
TEST(CurvePathTest, LongCurvesAreSampledWithinABound)
{
    const QPolygon points
        = CurveRouter::curvePoints({-2000000000, 0}, {1, 0}, {0, 0}, {2000000000, 0}, {1, 0});
    EXPECT_EQ(points.size(), CurveRouter::MAX_POINTS);
    EXPECT_EQ(points.first(), QPoint(-2000000000, 0));
    EXPECT_EQ(points.last(), QPoint(2000000000, 0));
}

// --- Chart figures ---------------------------------------------------------------------------

TEST(ChartShapeTest, CornerSizes)
{
    // The corner grows with the rectangle, and an empty rectangle still gets 4. The sizes 16 and
    // 30 turn up again below: 16 in the outlines by kind, and 30 in the inset of the frame's
    // title.
    const std::pair<QRect, int> cases[] = {{{0, 0, 100, 50}, 16},
                                           {{5, 5, 0, 0}, 4},
                                           {{20, 180, 200, 120}, 30},
                                           {{0, 0, 1000, 1000}, 178}};
    for (const auto& [rectangle, size] : cases) {
        SCOPED_TRACE(rectangle.width());
        EXPECT_EQ(RoundedShape::cornerSize(rectangle), QSize(size, size));
    }
}

TEST(ChartShapeTest, OutlinesByKind)
{
    const QRect bounds(0, 0, 100, 50);
    // The first two kinds have square corners. The other two share the corner size that cornerSize
    // gives for 100 by 50, which is 16, and differ only in the dotted line.
    const std::tuple<ChartElementKind, QSize, Qt::PenStyle> cases[] = {
        {ChartElementKind::FIRST, {0, 0}, Qt::SolidLine},
        {ChartElementKind::SECOND, {0, 0}, Qt::SolidLine},
        {ChartElementKind::THIRD, {16, 16}, Qt::DotLine},
        {ChartElementKind::FOURTH, {16, 16}, Qt::SolidLine},
    };
    for (const auto& [kind, corner, style] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        RoundedShape shape;
        shape.setOutline(kind, bounds);
        EXPECT_EQ(shape.corner(), corner);
        EXPECT_EQ(shape.lineStyle(), style);
    }
    RoundedShape shape;
    // The cast makes a value for which there is no outline. It has to be refused with an exception
    // rather than drawn as one of the four kinds.
    EXPECT_THROW(shape.setOutline(static_cast<ChartElementKind>(7), bounds), Core::IllegalArgument);
}

TEST(ColorStateTest, TheSelectionShowsOverTheColour)
{
    // A fresh state is black. The colour is set while the selection is on, which shows that the
    // two are kept apart: the selection colour hides the new colour, and switching the selection
    // off brings out the green that was set meanwhile, not the earlier black.
    ColorState state;
    EXPECT_EQ(state.effectiveColour(), QColor(Qt::black));
    state.setSelected(true);
    state.setColour(QColor(0, 170, 0));
    EXPECT_EQ(state.effectiveColour(), QColor(255, 0, 132));
    state.setSelected(false);
    EXPECT_EQ(state.effectiveColour(), QColor(0, 170, 0));
}

// --- Chart views -----------------------------------------------------------------------------

class ChartViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_document = ModelFiles::open(QStringLiteral(VIEWS_FIXTURES "/charts.mdl"));
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list. A failed assertion in SetUp also keeps the test body from running on a document
        // that did not load properly.
        ASSERT_TRUE(m_document->problems().empty())
            << m_document->problems().front().message().toStdString();
    }

    ChartSection& section() const { return m_document->chart(); }
    Chart& chart() const { return *section().charts().front(); }
    // Searches the states first and then the junctions, as both can be nodes of a chart. An
    // unknown id throws, which GoogleTest reports as a failure of the running test. Callers that
    // cast the result to ChartElement must pass the id of a state; 16, for one, is a junction.
    ChartNode& node(int id) const
    {
        for (const auto& element : section().elements()) {
            if (element->id() == id)
                return *element;
        }
        for (const auto& junction : section().pointNodes()) {
            if (junction->id() == id)
                return *junction;
        }
        throw std::runtime_error("no such node");
    }
    TransitionElement& transition(int id) const
    {
        for (const auto& transition : section().transitions()) {
            if (transition->id() == id)
                return *transition;
        }
        throw std::runtime_error("no such transition");
    }
    // Throws both when the viewer has no part for the element and when the part is of another
    // type, because the dynamic_cast gives null in either case. Tests can thus use the result
    // without a check. Whether something is left out of a view is tested with shownIds instead.
    template<typename P>
    P& part(ChartViewer& viewer, const DiagramElement& element) const
    {
        auto* found = dynamic_cast<P*>(viewer.part(&element));
        if (!found)
            throw std::runtime_error("no such part");
        return *found;
    }
    // Lists the model ids in the order of the viewer's parts, which is what the tests compare. The
    // root and the frame are passed over. The static_cast relies on the type checks before it:
    // nodes and transitions stand for chart objects with an id.
    static std::vector<int> shownIds(const ChartViewer& viewer)
    {
        std::vector<int> ids;
        for (const EditPart* part : viewer.parts()) {
            if (dynamic_cast<const ChartNodePart*>(part)
                || dynamic_cast<const TransitionPart*>(part))
                ids.push_back(static_cast<const ChartObject&>(part->element()).id());
        }
        return ids;
    }
    // Renders at a scale of one, so the pixel (x, y) shows the scene point that lies (x, y) from
    // the area's top left corner. The image starts out white, a colour different from the chart
    // background, so an unpainted background would show up in the pixel checks.
    static QImage picture(ChartViewer& viewer, const QRect& area)
    {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        viewer.scene().render(&painter, QRectF(QPointF(0, 0), QSizeF(area.size())), QRectF(area));
        return image;
    }

    // Members are destroyed in reverse order, so the document goes before the ModelFiles object it
    // was opened beside.
    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_document;
};

TEST_F(ChartViewTest, TheRootShowsEveryNodeOfOpenStatesAtItsChartCoordinates)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    EXPECT_EQ(viewer.background(), QColor(255, 245, 225));
    ASSERT_NE(viewer.contents(), nullptr);
    EXPECT_NE(dynamic_cast<ChartRootPart*>(viewer.contents()), nullptr);
    // Idle, Running, Service and the junction, then Fast and Slow inside the open Running;
    // Inner, inside the closed Service, nowhere; then the transitions of this view as the
    // nodes list them, sources before targets; left out are the hidden one, the one whose
    // rectangle lies at x = 0 and Inner's.
    const std::vector<int> expected = {10, 11, 14, 16, 12, 13, 21, 20, 22, 28, 25, 26, 23, 24};
    EXPECT_EQ(shownIds(viewer), expected);
    for (const int id : {10, 11, 12, 13, 14}) {
        SCOPED_TRACE(id);
        auto& element = static_cast<ChartElement&>(node(id));
        StatePart& state = part<StatePart>(viewer, element);
        // The states inside Running are children of the root part, not of Running's own part. This
        // is why a figure's position can equal the model's bounds directly, with no offset from an
        // enclosing figure to add.
        EXPECT_TRUE(state.modelChildren().empty());
        EXPECT_EQ(state.stateFigure().pos(), QPointF(element.bounds().topLeft()));
        EXPECT_EQ(state.stateFigure().preferredSize(), element.bounds().size());
        EXPECT_EQ(state.stateFigure().sceneBoundingRect(), QRectF(element.bounds()));
    }
    JunctionPart& junction = part<JunctionPart>(viewer, node(16));
    // The junction's figure is a 14 by 14 square around its position: 193 + 7 = 200 and 153 + 7 =
    // 160.
    EXPECT_EQ(junction.junctionFigure().sceneBoundingRect(), QRectF(193, 153, 14, 14));
}

TEST_F(ChartViewTest, StatesByMode)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    // Service is the closed state. It is filled, has a border 3 wide, and its label takes the
    // whole box. The label bounds are in the figure's own coordinates, so they begin at (0, 0)
    // although the state lies at (40, 200).
    const StateFigure& service = part<StatePart>(viewer, node(14)).stateFigure();
    EXPECT_TRUE(service.roundedShape().isOpaque());
    EXPECT_EQ(service.roundedShape().background(), QColor(230, 220, 200));
    EXPECT_EQ(service.roundedShape().lineWidth(), 3);
    EXPECT_EQ(service.roundedShape().corner(), RoundedShape::cornerSize(QRect(40, 200, 140, 70)));
    EXPECT_EQ(service.textLabel().text(), QStringLiteral("Service"));
    EXPECT_EQ(service.textLabel().bounds(), QRect(0, 0, 140, 70));

    // Idle is an open state, without a fill and with square corners, so its label can begin right
    // in the corner of the box.
    const StateFigure& idle = part<StatePart>(viewer, node(10)).stateFigure();
    EXPECT_FALSE(idle.roundedShape().isOpaque());
    EXPECT_EQ(idle.roundedShape().lineWidth(), 0);
    EXPECT_EQ(idle.roundedShape().corner(), QSize(0, 0));
    // The name over its actions, as the file breaks the label.
    EXPECT_EQ(idle.textLabel().text(), QStringLiteral("Idle\nentry: n = 0;"));
    EXPECT_EQ(idle.textLabel().bounds().topLeft(), QPoint(0, 0));

    const StateFigure& slow = part<StatePart>(viewer, node(13)).stateFigure();
    EXPECT_EQ(slow.roundedShape().lineStyle(), Qt::DotLine);
    EXPECT_EQ(slow.roundedShape().corner(), QSize(12, 12));
    // The label moves in by a quarter of the corner size, 12 / 4 = 3, the same rule as for the
    // title of a frame.
    EXPECT_EQ(slow.textLabel().bounds().topLeft(), QPoint(3, 3));
}

TEST_F(ChartViewTest, TransitionsRunFromTheirSourceToTheirDestinationPoint)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    // These are the transitions that the chart's view shows. Their points are compared with the
    // model's geometry without any conversion, so transition figures keep their points in chart
    // coordinates.
    for (const int id : {20, 21, 22, 23, 24, 25, 26, 28}) {
        SCOPED_TRACE(id);
        TransitionElement& element = transition(id);
        const TransitionFigure& figure = part<TransitionPart>(viewer, element).transitionFigure();
        ASSERT_GE(figure.points().size(), 2);
        EXPECT_EQ(figure.points().first(), element.sourceGeometry().point());
        EXPECT_EQ(figure.points().last(), element.destinationGeometry().point());
        EXPECT_EQ(figure.points(), CurveRouter::curvePoints(element));
        EXPECT_EQ(figure.textLabel().bounds(), element.bounds());
        EXPECT_EQ(figure.textLabel().text(), element.displayLabel());
        // The router holds the link from a figure to its transition. route() depends on this
        // entry, as the steps after the loop show by taking it away and putting it back.
        EXPECT_EQ(viewer.router().constraint(&figure), &element);
    }
    // A figure without a routing constraint keeps its points.
    TransitionFigure& start = part<TransitionPart>(viewer, transition(21)).transitionFigure();
    // Kept as a copy, because the figure's own points are replaced just below and this is what the
    // new route is compared with.
    const QPolygon routed = start.points();
    viewer.router().remove(&start);
    start.setPoints(QPolygon {QPoint(1, 2), QPoint(3, 4)});
    start.route();
    EXPECT_EQ(pointsText(start.points()), "(1, 2) (3, 4)");
    // With the constraint back in place, route() works the points out from the model again. The
    // stand-alone points (1, 2) and (3, 4) leave no trace in the result.
    start.setRoutingConstraint(&transition(21));
    start.route();
    EXPECT_EQ(start.points(), routed);
    // Both directions (0, 0): the straight segment.
    for (const QPoint& point :
         part<TransitionPart>(viewer, transition(28)).transitionFigure().points())
        EXPECT_EQ(point.x(), 50);
}

TEST_F(ChartViewTest, EndDecorations)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    // The reference stays usable for as long as the viewer exists, since the figure belongs to one
    // of the viewer's parts.
    auto figure = [&](int id) -> const TransitionFigure& {
        return part<TransitionPart>(viewer, transition(id)).transitionFigure();
    };
    // No source: a dot around the start point.
    ASSERT_TRUE(figure(20).sourceDecoration());
    EXPECT_EQ(figure(20).sourceDecoration()->kind(), Decoration::Polygon);
    // The dot covers x from 78 to 82 and y from 6 to 10, which puts its centre, and so the start
    // of the transition, at (80, 8).
    EXPECT_EQ(figure(20).sourceDecoration()->points().boundingRect(), QRect(78, 6, 5, 5));
    // A transition with siblings (its link triple names them) has a source and a plain tip:
    // the triple holds no flags.
    EXPECT_FALSE(figure(25).sourceDecoration());
    ASSERT_TRUE(figure(25).targetDecoration());
    ASSERT_TRUE(figure(24).targetDecoration());
    EXPECT_FALSE(figure(21).sourceDecoration());
    // Otherwise a triangle 9 long and 6 wide at the end, ending leftwards into (260, 80).
    ASSERT_TRUE(figure(21).targetDecoration());
    const QPolygon tip = figure(21).targetDecoration()->points();
    ASSERT_EQ(tip.size(), 3);
    // The middle one of the three points is the tip itself and sits on the curve's end. The other
    // two are the corners of the base, so their distance is the width; half a unit is allowed for
    // because the corners are rounded to integers.
    EXPECT_EQ(tip[1], QPoint(260, 80));
    EXPECT_NEAR(std::hypot(tip[0].x() - tip[2].x(), tip[0].y() - tip[2].y()), 6, 0.5);
}

TEST_F(ChartViewTest, ATransitionWithoutSourceHasItsDestinationAtBothEnds)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    StatePart& idle = part<StatePart>(viewer, node(10));
    TransitionElement& initial = transition(20);
    // Transition 20 only leads to Idle, yet Idle must list it on both sides. Otherwise the
    // connection would have no part at its source end.
    EXPECT_NE(std::find(idle.sources().begin(), idle.sources().end(), &initial),
              idle.sources().end());
    EXPECT_NE(std::find(idle.targets().begin(), idle.targets().end(), &initial),
              idle.targets().end());
    // The local variable is already in scope within its own initializer and hides the member
    // function of the same name, so the call needs the explicit this.
    TransitionPart& part = this->part<TransitionPart>(viewer, initial);
    EXPECT_EQ(part.sourcePart(), &idle);
    EXPECT_EQ(part.targetPart(), &idle);
    // Outgoing first, each list in the model's order; the hidden one is left out.
    std::vector<int> sources;
    for (const TransitionElement* transition : idle.sources())
        sources.push_back(transition->id());
    // 21 really leaves Idle, while 20 merely ends there and is added after it.
    EXPECT_EQ(sources, (std::vector<int> {21, 20}));
}

TEST_F(ChartViewTest, AViewOfAChartElementShowsItsFrameFirst)
{
    ChartViewer viewer;
    auto& service = static_cast<ChartElement&>(node(14));
    viewer.setContents(service);
    EXPECT_EQ(viewer.background(), QColor(215, 215, 215));
    ASSERT_GE(viewer.parts().size(), 2U);
    // The frame is looked for at index 1, after the size check above has made sure that this index
    // exists.
    auto* frame = dynamic_cast<ChartFramePart*>(viewer.parts()[1]);
    ASSERT_NE(frame, nullptr);
    const ChartFrameFigure& figure = frame->frameFigure();
    // Within its own view Service is framed by a larger rectangle, 200 by 120 at (20, 180), than
    // the 140 by 70 box at (40, 200) that stands for it in the chart's view.
    EXPECT_EQ(figure.sceneBoundingRect(), QRectF(20, 180, 200, 120));
    EXPECT_EQ(figure.textLabel().text(), QStringLiteral("Service"));
    // The corner size for 200 by 120 is 30, and the integer division gives an inset of 7.
    const int inset = RoundedShape::cornerSize(QRect(20, 180, 200, 120)).height() / 4;
    EXPECT_EQ(figure.textLabel().bounds().topLeft(), QPoint(inset, inset));
    EXPECT_EQ(figure.roundedShape().lineWidth(), 3);
    EXPECT_EQ(figure.roundedShape().background(), QColor(255, 245, 225));
    EXPECT_EQ(shownIds(viewer), (std::vector<int> {15, 29}));
    // Listing the children again makes a new frame; the first stays valid.
    const std::vector<DiagramElement*> again = viewer.contents()->modelChildren();
    ASSERT_FALSE(again.empty());
    // Comparing addresses proves that there are two frames only because the first still exists.
    // Had it been released, the new one could have been given the same address.
    EXPECT_NE(again.front(), &frame->frame());
    EXPECT_EQ(frame->frame().title(), QStringLiteral("Service"));
}

TEST_F(ChartViewTest, ThePictureShowsTheFiguresWhereTheModelPutsThem)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    // The area begins at (0, 0), so the pixel positions below are chart coordinates.
    const QImage image = picture(viewer, QRect(0, 0, 480, 300));
    // The chart background, the closed state's fill and border, an open state's thin border
    // with nothing filled inside, and the junction's outline.
    EXPECT_EQ(image.pixelColor(5, 290), QColor(255, 245, 225));
    EXPECT_EQ(image.pixelColor(110, 260), QColor(230, 220, 200));
    // Service begins at x = 40, so 41 is still within its border of 3 units.
    EXPECT_EQ(image.pixelColor(41, 235), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(40, 70), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(120, 90), QColor(255, 245, 225));
    // The junction reaches from y = 153 to 167. Its topmost row shows the outline colour, while
    // its centre at (200, 160) lets the background through.
    EXPECT_EQ(image.pixelColor(200, 153), QColor(199, 128, 0));
    EXPECT_EQ(image.pixelColor(200, 160), QColor(255, 245, 225));
}

TEST_F(ChartViewTest, SelectionAndColouring)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    JunctionPart& junction = part<JunctionPart>(viewer, node(16));
    viewer.select(&junction);
    // A selected junction gets no handles; the selection shows in its outline colour alone.
    EXPECT_TRUE(viewer.handleRectangles().empty());
    EXPECT_EQ(junction.junctionFigure().outlineColour(), QColor(255, 0, 132));
    viewer.select(nullptr);
    EXPECT_EQ(junction.junctionFigure().outlineColour(), QColor(199, 128, 0));
    junction.setForeground(QColor(0, 0, 170));
    EXPECT_EQ(junction.junctionFigure().outlineColour(), QColor(0, 0, 170));

    StatePart& state = part<StatePart>(viewer, node(11));
    viewer.select(&state);
    // The colour is changed while the state is selected. It must be remembered but not shown,
    // neither on the outline nor on the text, until the selection moves on.
    state.setForeground(QColor(220, 0, 0));
    EXPECT_EQ(state.stateFigure().roundedShape().foreground(), QColor(255, 0, 132));
    EXPECT_EQ(state.stateFigure().textLabel().foreground(), QColor(255, 0, 132));
    // Selecting another part ends the previous selection by itself, so no select(nullptr) is
    // needed in between. The transition then shows the selection colour on both its line and its
    // label.
    viewer.select(&part<TransitionPart>(viewer, transition(21)));
    EXPECT_EQ(state.stateFigure().roundedShape().foreground(), QColor(220, 0, 0));
    EXPECT_EQ(state.stateFigure().textLabel().foreground(), QColor(220, 0, 0));
    const TransitionFigure& line = part<TransitionPart>(viewer, transition(21)).transitionFigure();
    EXPECT_EQ(line.lineColour(), QColor(255, 0, 132));
    EXPECT_EQ(line.textLabel().foreground(), QColor(255, 0, 132));
}

TEST_F(ChartViewTest, ClicksSelectAndReachTheListeners)
{
    ChartViewer viewer;
    viewer.setContents(chart());
    std::vector<std::pair<int, DiagramElement*>> events;
    // The listener only records the events, in the order they arrive. Events go to the scene
    // through sendEvent, which returns after they have been handled, so the list can be checked
    // straight away.
    QObject::connect(
        &viewer, &DiagramViewer::elementEvent, &viewer,
        [&](int type, DiagramElement* element) { events.emplace_back(type, element); });
    auto send = [&](QEvent::Type type, QPointF point) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(point);
        event.setButton(Qt::LeftButton);
        // In Qt, buttons() gives the buttons still held after the event. On a release the left one
        // is therefore no longer among them, although button() still names it.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(&viewer.scene(), &event);
    };
    // Inside Fast, which lies inside Running: the smaller, upper figure takes it.
    const QPointF fast(300, 110);
    EXPECT_EQ(viewer.partAt(fast), viewer.part(&node(12)));
    // This is the sequence Qt delivers for a double click: the second press arrives as a double
    // click event. The four events lead to just two notifications, a selection from the press and
    // a default selection from the double click.
    send(QEvent::GraphicsSceneMousePress, fast);
    send(QEvent::GraphicsSceneMouseRelease, fast);
    send(QEvent::GraphicsSceneMouseDoubleClick, fast);
    send(QEvent::GraphicsSceneMouseRelease, fast);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(
        events[0],
        std::make_pair(DiagramViewer::SELECTION_EVENT, static_cast<DiagramElement*>(&node(12))));
    EXPECT_EQ(events[1],
              std::make_pair(DiagramViewer::DEFAULT_SELECTION_EVENT,
                             static_cast<DiagramElement*>(&node(12))));
    EXPECT_EQ(viewer.selection(), viewer.part(&node(12)));
    // The inside of an open state takes clicks too.
    send(QEvent::GraphicsSceneMousePress, QPointF(440, 60));
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(static_cast<ChartObject*>(events[2].second)->id(), 11);
}

TEST_F(ChartViewTest, TheFactoryRefusesWhatAChartDoesNotShow)
{
    const ChartPartFactory factory(chart());
    // createPart hands over ownership. The new part lives until the end of the statement, which is
    // long enough for the type check.
    EXPECT_NE(dynamic_cast<ChartRootPart*>(factory.createPart(&chart()).get()), nullptr);
    EXPECT_NE(dynamic_cast<StatePart*>(factory.createPart(&node(10)).get()), nullptr);
    EXPECT_NE(dynamic_cast<JunctionPart*>(factory.createPart(&node(16)).get()), nullptr);
    EXPECT_NE(dynamic_cast<TransitionPart*>(factory.createPart(&transition(21)).get()), nullptr);
    ChartFrame frame(static_cast<ChartElement&>(node(14)));
    EXPECT_NE(dynamic_cast<ChartFramePart*>(factory.createPart(&frame).get()), nullptr);
    EXPECT_THROW(factory.createPart(nullptr), Core::IllegalArgument);
    // The section holds links and a root object too, but a chart draws neither. The factory has to
    // throw for them, as it does for null, instead of returning an empty pointer.
    EXPECT_THROW(factory.createPart(section().links().front().get()), Core::IllegalArgument);
    EXPECT_THROW(factory.createPart(&section().root()), Core::IllegalArgument);
    // A junction cannot be the root of a view.
    ChartViewer viewer;
    EXPECT_THROW(viewer.setContents(node(16)), Core::IllegalArgument);
}

// --- One chart in both file forms -------------------------------------------------------------

// The fixture machine.mdl in the text form, or the same model in the archive form zipped from
// the parts in machine/: a chart with an open state, and a subchart whose objects lie in its
// own coordinates, where the state inside it would fall within another state of the chart.
std::unique_ptr<ModelDocument> openMachine(bool archive, const ModelFiles& files)
{
    if (!archive)
        return ModelFiles::open(QStringLiteral(VIEWS_FIXTURES "/machine.mdl"));
    std::vector<std::pair<QString, QByteArray>> entries;
    // These paths serve twice: they locate the parts on disk, and with a prefix they become the
    // entry names within the archive.
    for (const char* part :
         {"blockdiagram.xml", "stateflow/machine.xml", "stateflow/chart_2.xml"}) {
        QFile file(QStringLiteral(VIEWS_FIXTURES "/machine/") + QLatin1String(part));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read a fixture part");
        entries.emplace_back(QStringLiteral("simulink/") + QLatin1String(part), file.readAll());
    }
    const QString path = files.path(QStringLiteral("machine.slx"));
    Testing::ModelBuilder::writeArchive(path, entries);
    return ModelFiles::open(path);
}

// What a view draws, in the order of its parts: states with their boxes, junctions at their
// points, transitions with their labels, the labels' places and the curves' ends.
std::string drawnParts(ChartViewer& viewer)
{
    QStringList lines;
    for (EditPart* part : viewer.parts()) {
        if (const auto* state = dynamic_cast<const StatePart*>(part)) {
            // The box is taken from the model element, whereas the transitions below are described
            // by their figures. This text therefore doesn't show whether a state's figure is
            // placed correctly; the tests that compare scene rectangles and pixels do.
            const QRect box = state->chartElement().bounds();
            lines << QStringLiteral("state %1 %2 %3 %4 %5")
                         .arg(state->chartElement().label())
                         .arg(box.x())
                         .arg(box.y())
                         .arg(box.width())
                         .arg(box.height());
        } else if (const auto* junction = dynamic_cast<const JunctionPart*>(part)) {
            const QPoint point = junction->pointNode().position();
            lines << QStringLiteral("junction %1 %2").arg(point.x()).arg(point.y());
        } else if (auto* transition = dynamic_cast<TransitionPart*>(part)) {
            const TransitionFigure& figure = transition->transitionFigure();
            const QRect label = figure.textLabel().bounds();
            lines << QStringLiteral("transition %1 at %2 %3 from %4 to %5")
                         .arg(figure.textLabel().text())
                         .arg(label.x())
                         .arg(label.y())
                         .arg(QString::fromStdString(pointsText({figure.points().first()})),
                              QString::fromStdString(pointsText({figure.points().last()})));
        }
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Whether the polyline of the curve comes within `reach` of the point.
bool passesNear(const QPolygon& curve, const QPoint& point, double reach)
{
    // Goes through the segments between neighbouring points rather than the points themselves. The
    // points can lie 10 units or more apart, so a curve may pass right through a place without
    // having a point near it. A curve with fewer than two points has no segment and gives false.
    for (qsizetype i = 1; i < curve.size(); ++i) {
        const QPointF a = curve[i - 1];
        const QPointF along = QPointF(curve[i]) - a;
        // This is the squared length. It serves as the divisor below, and a value of zero, from
        // two equal points in a row, is handled there so that nothing is divided by it.
        const double length = QPointF::dotProduct(along, along);
        const double t = length > 0
            ? std::clamp(QPointF::dotProduct(QPointF(point) - a, along) / length, 0.0, 1.0)
            : 0.0;
        // For a segment from (0, 0) to (10, 0) and the point (4, 3), t is 40 / 100 = 0.4, the
        // nearest place is (4, 0) and the distance is 3. The clamping of t keeps the nearest place
        // on the segment when the point lies beyond one of its ends.
        const QPointF nearest = a + t * along;
        if (std::hypot(nearest.x() - point.x(), nearest.y() - point.y()) <= reach)
            return true;
    }
    return false;
}

// The parameter chooses the form: false opens the text file, true builds and opens the archive.
// The expected values are the same for both, so a form that is read differently fails on its own.
class MachineFormsTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_document = openMachine(GetParam(), m_files);
        ASSERT_TRUE(m_document->problems().empty())
            << m_document->problems().front().message().toStdString();
    }

    Chart& chart() const { return *m_document->chart().charts().front(); }
    // Finds a state by its label and returns the first match, so the labels used in the tests must
    // be unique within the fixture.
    ChartElement& element(const QString& label) const
    {
        for (const auto& element : m_document->chart().elements()) {
            if (element->label() == label)
                return *element;
        }
        throw std::runtime_error("no such state");
    }
    // Searches only the parts of the given view, so a transition that exists in the model but is
    // not drawn there throws as well.
    static const TransitionFigure& figure(const ChartViewer& viewer, const QString& label)
    {
        for (EditPart* part : viewer.parts()) {
            auto* transition = dynamic_cast<TransitionPart*>(part);
            if (transition && transition->transition().label() == label)
                return transition->transitionFigure();
        }
        throw std::runtime_error("the transition is not drawn");
    }

    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_document;
};

TEST_P(MachineFormsTest, LabelsSitWhereTheFilePutsThemAndCurvesPassTheirMidPoints)
{
    ChartViewer chartView;
    chartView.setContents(chart());
    const TransitionFigure& go = figure(chartView, QStringLiteral("go"));
    EXPECT_EQ(go.textLabel().bounds(), QRect(200, 14, 20, 14));
    // The reach of 1 leaves room for the rounding of the curve's points to integers.
    EXPECT_TRUE(passesNear(go.points(), QPoint(205, 30), 1)) << pointsText(go.points());
    // The curve keeps to the extent the file gives it, give or take a few units.
    EXPECT_TRUE(QRect(125, 20, 140, 40).contains(go.points().boundingRect()))
        << pointsText(go.points());

    ChartViewer serviceView;
    serviceView.setContents(element(QStringLiteral("Service")));
    const TransitionFigure& done = figure(serviceView, QStringLiteral("[done]"));
    EXPECT_EQ(done.textLabel().bounds(), QRect(120, 50, 40, 14));
    EXPECT_TRUE(passesNear(done.points(), QPoint(153, 65), 1)) << pointsText(done.points());
}

TEST_P(MachineFormsTest, ASubchartShowsItsInsideInItsOwnViewOnly)
{
    ChartViewer chartView;
    chartView.setContents(chart());
    EXPECT_EQ(drawnParts(chartView),
              "state Off 40 40 90 50\n"
              "state On 220 40 200 150\n"
              "state Service 40 160 120 60\n"
              "state Fast 240 100 70 40\n"
              "transition go at 200 14 from (130, 55) to (260, 40)");
    // Check takes up x 50 to 110 and y 50 to 80, which would lie inside Off at 40 to 130 and 40 to
    // 90 if both used the same coordinates. Its parent must therefore not be worked out from the
    // boxes alone.
    EXPECT_EQ(element(QStringLiteral("Check")).parentNode(), &element(QStringLiteral("Service")));

    ChartViewer serviceView;
    serviceView.setContents(element(QStringLiteral("Service")));
    // The transition ends at x = 196, 4 units short of the junction's position at 200, since it
    // runs to the junction's edge and not to its centre.
    EXPECT_EQ(drawnParts(serviceView),
              "state Check 50 50 60 30\n"
              "junction 200 65\n"
              "transition [done] at 120 50 from (110, 65) to (196, 65)");
}

INSTANTIATE_TEST_SUITE_P(Forms, MachineFormsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& form) {
                             return std::string(form.param ? "Archive" : "Text");
                         });

TEST(MachineBothFormsTest, BothFormsDrawTheSameChart)
{
    ModelFiles files;
    // Index 0 collects the text form and index 1 the archive form, one description for each view.
    std::vector<std::string> views[2];
    for (const bool archive : {false, true}) {
        const std::unique_ptr<ModelDocument> document = openMachine(archive, files);
        ASSERT_TRUE(document->problems().empty());
        // The views to compare are the chart itself and each closed state, because a closed
        // state's contents are drawn only in its own view.
        std::vector<ChartNode*> roots {document->chart().charts().front().get()};
        for (const auto& element : document->chart().elements()) {
            if (element->mode() == ChartElementMode::CLOSED)
                roots.push_back(element.get());
        }
        for (ChartNode* root : roots) {
            ChartViewer viewer;
            viewer.setContents(*root);
            views[archive ? 1 : 0].push_back(drawnParts(viewer));
        }
    }
    // Two views are expected, the chart and Service. Without this check the comparison would also
    // pass if both forms lost the subchart, or drew nothing at all.
    ASSERT_EQ(views[0].size(), 2U);
    EXPECT_EQ(views[0], views[1]);
}

} // namespace
} // namespace Kelvane::BlockDiagram

namespace Kelvane::BlockDiagram {
namespace {

// A chart as recent releases write it: a state whose label holds its actions line by line,
// a second state beside it, a U-turn below the two (both ends point down, the middle point a
// little off the centre, as a dragged label leaves it), a note whose text runs past its box,
// and a super-transition, whose own geometry is a placeholder at the chart's edge (its
// sub-transitions are what the modelling tool draws).
const char* const U_TURN_CHART = R"(<?xml version="1.0" encoding="utf-8"?>
<chart id="2">
  <P Name="name">Machine</P>
  <P Name="viewLimits">[0 460 0 260]</P>
  <P Name="decomposition">CLUSTER_CHART</P>
  <Children>
    <state SSID="3">
      <P Name="labelString">Idle
entry: x = 0;
during: x = x + 1;</P>
      <P Name="position">[40 40 120 80]</P>
      <P Name="fontSize">12</P>
      <P Name="subviewer">2</P>
      <P Name="type">OR_STATE</P>
      <P Name="decomposition">CLUSTER_STATE</P>
    </state>
    <state SSID="4">
      <P Name="labelString">Run</P>
      <P Name="position">[240 40 120 80]</P>
      <P Name="fontSize">12</P>
      <P Name="subviewer">2</P>
      <P Name="type">OR_STATE</P>
      <P Name="decomposition">CLUSTER_STATE</P>
    </state>
    <state SSID="5">
      <P Name="labelString">Counts while idle; a note runs on past its box</P>
      <P Name="position">[40 200 60 20]</P>
      <P Name="fontSize">12</P>
      <P Name="superState">GROUPED</P>
      <P Name="subviewer">2</P>
      <P Name="isNoteBox">1</P>
      <noteBox>
        <P Name="interpretMode">TEXT_NOTE</P>
      </noteBox>
      <P Name="type">GROUP_STATE</P>
      <P Name="decomposition">CLUSTER_STATE</P>
    </state>
    <transition SSID="6">
      <P Name="labelString">back</P>
      <P Name="labelPosition">[160 172 30 14]</P>
      <P Name="fontSize">12</P>
      <src>
        <P Name="SSID">3</P>
        <P Name="intersection">[3 0 1 0.5 100 120 0 0]</P>
      </src>
      <dst>
        <P Name="SSID">4</P>
        <P Name="intersection">[3 0 1 0.5 300 120 0 0]</P>
      </dst>
      <P Name="midPoint">[170 170]</P>
      <P Name="dataLimits">[97.6 302.4 120 172.4]</P>
      <P Name="subviewer">2</P>
      <P Name="drawStyle">SMART</P>
      <P Name="executionOrder">1</P>
    </transition>
    <transition SSID="7">
      <P Name="labelString">away</P>
      <P Name="labelPosition">[210 -8 30 14]</P>
      <P Name="fontSize">12</P>
      <src>
        <P Name="SSID">3</P>
        <P Name="intersection">[1 0 -1 0.5 100 40 0 0]</P>
      </src>
      <dst>
        <P Name="SSID">4</P>
        <P Name="intersection">[1 0 -1 0.5 300 40 0 0]</P>
      </dst>
      <P Name="midPoint">[225 -1900]</P>
      <P Name="dataLimits">[97.6 302.4 -1900 40]</P>
      <P Name="subviewer">2</P>
      <P Name="type">SUPER</P>
      <P Name="drawStyle">SMART</P>
      <P Name="executionOrder">2</P>
    </transition>
  </Children>
</chart>
)";

// Builds an archive from two parts of the machine fixture and the chart text above, then shows
// that chart. The viewer is a member here, so the tests need only look up its parts.
class UTurnChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<std::pair<QString, QByteArray>> entries;
        for (const char* part : {"blockdiagram.xml", "stateflow/machine.xml"}) {
            QFile file(QStringLiteral(VIEWS_FIXTURES "/machine/") + QLatin1String(part));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            entries.emplace_back(QStringLiteral("simulink/") + QLatin1String(part), file.readAll());
        }
        // Takes the place of the fixture's own chart_2.xml. The entry name and the chart's id of 2
        // stay as they were, so the other two parts can be used unchanged.
        entries.emplace_back(QStringLiteral("simulink/stateflow/chart_2.xml"),
                             QByteArray(U_TURN_CHART));
        const QString path = m_files.path(QStringLiteral("uturn.slx"));
        Testing::ModelBuilder::writeArchive(path, entries);
        m_document = ModelFiles::open(path);
        ASSERT_TRUE(m_document->problems().empty())
            << m_document->problems().front().message().toStdString();
        m_viewer.setContents(*m_document->chart().charts().front());
    }

    // Gives null when the view has no part with this id or when that part is of another type.
    // Unlike the look-up of the first fixture it doesn't throw, because one of the tests needs to
    // find that a transition has no part.
    template<typename P>
    P* part(int id)
    {
        for (EditPart* part : m_viewer.parts()) {
            // Not each part has to stand for an object with an id, so the cast may give null and
            // is tested before the id is read.
            auto* object = dynamic_cast<const ChartObject*>(&part->element());
            if (object && object->id() == id)
                return dynamic_cast<P*>(part);
        }
        return nullptr;
    }

    // The order of these members matters: the viewer is declared last and so destroyed first,
    // while the model elements its parts refer to still exist.
    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_document;
    ChartViewer m_viewer;
};

TEST_F(UTurnChartTest, AUTurnKeepsToItsStoredExtentAndPassesItsMiddle)
{
    auto* back = part<TransitionPart>(6);
    ASSERT_NE(back, nullptr);
    const QPolygon& points = back->transitionFigure().points();
    EXPECT_TRUE(passesNear(points, QPoint(170, 170), 2)) << pointsText(points);
    // The stored extent, [97.6 302.4 120 172.4], and a few units around it.
    EXPECT_TRUE(QRect(QPoint(77, 100), QPoint(323, 193)).contains(points.boundingRect()))
        << pointsText(points);
    // Leaving downwards and coming back up into the second state.
    ASSERT_GE(points.size(), 3);
    // y grows downwards, so a larger y next to both ends means that the curve hangs below the
    // states instead of cutting through them.
    EXPECT_GT(points[1].y(), points[0].y()) << pointsText(points);
    EXPECT_GT(points[points.size() - 2].y(), points.last().y()) << pointsText(points);
}

TEST(CurvePathTest, EndsThatPointTheSameWayMakeASymmetricBendThroughTheMiddle)
{
    for (const QPoint middle : {QPoint(200, 170), QPoint(170, 170), QPoint(240, 150)}) {
        SCOPED_TRACE(pointsText(QPolygon {middle}));
        CurvePath path;
        // For the middle (200, 170) the curve must drop 50 units below the line between the ends.
        // With opposite tangents the halfway point moves by a quarter of the start tangent, which
        // makes that tangent (0, 200) and the other (0, -200). The middle (240, 150) takes (160,
        // 120) in the same way.
        path.buildCurve(100, 120, 0, 1, middle.x(), middle.y(), 300, 120, 0, 1);
        const QPointF half = path.pointAt(0.5);
        EXPECT_NEAR(half.x(), middle.x(), 1e-9);
        EXPECT_NEAR(half.y(), middle.y(), 1e-9);
        EXPECT_DOUBLE_EQ(path.mx0(), -path.mx1());
        EXPECT_DOUBLE_EQ(path.my0(), -path.my1());
        for (int i = 0; i <= 20; ++i) {
            const QPointF point = path.pointAt(i / 20.0);
            // With opposite tangents the height is 120 + 4 * (middle y - 120) * t * (1 - t). It is
            // 120 at both ends and greatest at the half, where it equals the middle's y, so the
            // curve neither dips below the middle nor rises above its ends.
            EXPECT_LE(point.y(), middle.y() + 1e-9);
            EXPECT_GE(point.y(), 120 - 1e-9);
        }
    }
}

TEST_F(UTurnChartTest, ASuperTransitionIsLeftToItsSubTransitions)
{
    // A null result alone could also come from a look-up that finds nothing, so the check on
    // transition 6 shows that ordinary transitions are found.
    EXPECT_EQ(part<TransitionPart>(7), nullptr);
    EXPECT_NE(part<TransitionPart>(6), nullptr);
    // Nothing is drawn near the placeholder's middle point far above the chart.
    EXPECT_GE(m_viewer.scene().itemsBoundingRect().top(), 0);
}

TEST_F(UTurnChartTest, AStateShowsItsNameOverItsActions)
{
    auto* idle = part<StatePart>(3);
    ASSERT_NE(idle, nullptr);
    const LabelFigure& label = idle->stateFigure().textLabel();
    EXPECT_EQ(label.text(), QStringLiteral("Idle\nentry: x = 0;\nduring: x = x + 1;"));
    // The height is compared with the metrics of the label's own font, as the font in use can vary
    // between machines. One unit is taken off for rounding.
    EXPECT_GE(label.bounds().height(), 3 * QFontMetrics(label.font()).height() - 1);
}

TEST_F(UTurnChartTest, ANoteIsItsWholeTextWithoutABox)
{
    auto* note = part<StatePart>(5);
    ASSERT_NE(note, nullptr);
    StateFigure& figure = note->stateFigure();
    const LabelFigure& label = figure.textLabel();
    EXPECT_EQ(label.text(), QStringLiteral("Counts while idle; a note runs on past its box"));
    // The text runs past the 60 units of the box and is drawn whole.
    EXPECT_GT(label.bounds().right(), 60);
    // Qt uses an item's bounding rectangle to decide what to repaint, so text that sticks out of
    // the box has to be included in it. The item also must not clip to its shape, or the
    // overhanging text would be cut off.
    EXPECT_TRUE(figure.boundingRect().contains(QRectF(label.bounds())));
    EXPECT_FALSE(figure.flags().testFlag(QGraphicsItem::ItemClipsToShape));
    // No outline: the box's left edge, below the text, stays the background.
    QImage image(QSize(200, 40), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        m_viewer.scene().render(&painter, QRectF(0, 0, 200, 40), QRectF(30, 195, 200, 40));
    }
    // The picture begins at (30, 195) in the scene, so the pixel (10, 22) is the point (40, 217):
    // on the left edge of the box, which spans y from 200 to 220.
    EXPECT_EQ(image.pixelColor(10, 22), m_viewer.background()) << "the outline is drawn";
}

} // namespace
} // namespace Kelvane::BlockDiagram
