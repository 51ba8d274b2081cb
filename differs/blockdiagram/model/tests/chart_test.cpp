/*
 * Checks how charts, their nodes and their transitions are read from a model file and joined to
 * the blocks of the model. The usual test takes a small sample, changes a few of its objects by
 * index, writes it to a file, reads that back and looks nodes up by label and transitions by id.
 * The indexes and rectangles of the sample are therefore shared by many tests, and nesting follows
 * from those rectangles. Tests with a parameter run on the text form and on the archive form; the
 * plain ones need a single form or no file at all.
 */
#include "chartbuilder.h"
#include "modelbuilder.h"
#include "modeltesting.h"

#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/chartsection.h>
#include <differs/blockdiagram/model/modelformat.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QTextStream>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::BlockSpec;
using Testing::ChartBuilder;
using Testing::ChartItem;
using Testing::ChartSpec;
using Testing::ModelBuilder;
using Testing::ModelFiles;

// Joins the labels in the order of the list, so one comparison checks both which nodes are there
// and how they are ordered. An empty list gives an empty string.
QString labels(const std::vector<ChartNode*>& nodes)
{
    QStringList result;
    for (const ChartNode* node : nodes)
        result << node->label();
    return result.join(QLatin1Char(','));
}

// The same for transitions. One with an empty label still shows in the result, because label()
// puts a text with the id in its place.
QString labels(const std::vector<TransitionElement*>& transitions)
{
    QStringList result;
    for (const TransitionElement* transition : transitions)
        result << transition->label();
    return result.join(QLatin1Char(','));
}

// Three blocks: "Chart" with a chart of nested elements, "Fn" whose chart carries a text,
// and "Plain" with none.
ModelBuilder blocks()
{
    ModelBuilder model;
    for (const char* name : {"Chart", "Fn", "Plain"}) {
        BlockSpec block;
        // All three have the same type: what makes a block a chart block here is the link in the
        // chart part, not its type.
        block.type = QStringLiteral("Gain");
        block.name = QString::fromLatin1(name);
        model.root.blocks.push_back(block);
    }
    return model;
}

// The sample that tests alter by index. In charts[0], 0 to 2 are the elements Innermost, Outer and
// Inner, 3 is the junction 13, and 4 to 7 are the transitions 20 to 23; charts[1] holds only the
// element with the chart text. Inserting or reordering objects here would make those tests change
// the wrong one.
ChartBuilder charts()
{
    ChartBuilder part;
    part.charts.push_back({2, QStringLiteral("demo/Chart"), {}});
    part.charts.push_back({3, QStringLiteral("demo/Fn"), {}});
    part.link(4, QStringLiteral("Chart"), 2);
    part.link(5, QStringLiteral("Fn"), 3);
    // Taken only after both charts are added, because a further push_back on part.charts could
    // move them and leave this reference dangling.
    auto& objects = part.charts[0].objects;
    // Given as siblings of the chart, in an order unlike their nesting.
    objects.push_back(
        ChartBuilder::element(12, 2, QStringLiteral("Innermost"), QStringLiteral("[20 20 10 10]")));
    // Every object gives the chart, id 2, as its parent, so only the rectangles tell the nesting.
    // Outer covers 0 to 199 on both axes and Inner 10 to 109, so Innermost, at 20 to 29, lies in
    // both.
    objects.push_back(
        ChartBuilder::element(10, 2, QStringLiteral("Outer"), QStringLiteral("[0 0 200 200]")));
    objects.push_back(
        ChartBuilder::element(11, 2, QStringLiteral("Inner"), QStringLiteral("[10 10 100 100]")));
    // At 150 the junction is past the end of Inner but still within Outer, which makes it a
    // sibling of Inner.
    objects.push_back(ChartBuilder::pointNode(13, 2, QStringLiteral("[150 150]")));
    objects.push_back(ChartBuilder::transition(20, 2, 12, 13, QStringLiteral("go"),
                                               QStringLiteral("[5 5 10 10]")));
    objects.push_back(ChartBuilder::transition(21, 2, 12, 11, QStringLiteral("hidden"),
                                               QStringLiteral("[0 0 5 5]")));
    // The source of -1 makes this a transition without a source node, and the empty label tests
    // the substitute that label() gives.
    objects.push_back(
        ChartBuilder::transition(22, 2, -1, 10, QString(), QStringLiteral("[1 1 5 5]")));
    objects.push_back(ChartBuilder::transition(23, 2, 11, 11, QStringLiteral("self"),
                                               QStringLiteral("[1 1 5 5]")));
    part.charts[1].objects.push_back(ChartBuilder::withText(
        ChartBuilder::element(30, 3, QString(ModelFormat::CHART_TEXT_STATE_LABEL),
                              QStringLiteral("[0 0 50 50]"), QStringLiteral("FUNC_STATE")),
        QStringLiteral("y = u;")));
    return part;
}

// The parameter chooses the file form: true writes an archive, false a text file. Tests ask
// GetParam() themselves only where the two forms are expected to differ.
class ChartTest : public ::testing::TestWithParam<bool>
{
protected:
    // Writes the model with its chart part and reads the file back. In the text form the chart
    // section simply follows the model's text, while in the archive it must go inside the model's
    // XML, which addTo() does. Tests that loop over cases come here again with the same file name;
    // by then the document of the earlier round has been destroyed at the end of the loop body.
    std::unique_ptr<ModelDocument> open(const ModelBuilder& model, const ChartBuilder& part)
    {
        if (GetParam()) {
            const QString path = m_files.path(QStringLiteral("chart.slx"));
            ModelBuilder::writeArchive(
                path, {{QString(ModelFormat::MODEL_ENTRY_NAME), part.addTo(model.archiveXml())}});
            return ModelFiles::open(path);
        }
        return m_files.openText(QStringLiteral("chart.mdl"), model.textForm() + part.textForm());
    }

    // Returns the first element with the label, so a test must keep the labels it looks up unique.
    // A reference cannot stand for a missing element, hence the exception, which fails the test at
    // once.
    static ChartElement& element(ModelDocument& document, const QString& label)
    {
        for (const auto& element : document.chart().elements()) {
            if (element->label() == label)
                return *element;
        }
        throw std::runtime_error("no such element");
    }
    // Goes by id because labels may be empty; the sample's transitions have the ids 20 to 23.
    static TransitionElement& transition(ModelDocument& document, int id)
    {
        for (const auto& transition : document.chart().transitions()) {
            if (transition->id() == id)
                return *transition;
        }
        throw std::runtime_error("no such transition");
    }

    ModelFiles m_files;
};

// The names become part of each test's name, so a failure tells which of the two forms it happened
// in.
INSTANTIATE_TEST_SUITE_P(BothForms, ChartTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& form) {
                             return form.param ? "Archive" : "Text";
                         });

TEST_P(ChartTest, LinksChartsToBlocksAndNestsNodesByContainment)
{
    const auto document = open(blocks(), charts());
    EXPECT_EQ(Testing::problemText(*document), QString());
    ChartSection& section = document->chart();
    ASSERT_EQ(section.charts().size(), 2u);
    EXPECT_EQ(section.isArchiveLayout(), GetParam());
    Chart& chart = *section.charts()[0];
    BlockElement* block = document->model().findBlock(QStringLiteral("Chart"));
    ASSERT_TRUE(block && block->chartLink());
    EXPECT_EQ(block->chartLink()->chart(), &chart);
    // The path is made from the linked block and leaves the model name out, while the label keeps
    // the path as the chart section writes it.
    EXPECT_EQ(chart.path(), QStringLiteral("Chart"));
    EXPECT_EQ(chart.label(), QStringLiteral("demo/Chart"));
    EXPECT_EQ(labels(chart.children()), QStringLiteral("Outer"));
    EXPECT_EQ(labels(element(*document, QStringLiteral("Outer")).children()),
              QStringLiteral("Inner,<junction 13>"));
    EXPECT_EQ(labels(element(*document, QStringLiteral("Inner")).children()),
              QStringLiteral("Innermost"));
    EXPECT_EQ(element(*document, QStringLiteral("Innermost")).path(),
              QStringLiteral("Chart.Outer.Inner.Innermost"));
    EXPECT_EQ(section.root().label(), document->model().name());
}

// The owner is the nearest node that holds both ends. For transition 20, Innermost lies in Inner,
// Outer and the chart, and the junction in Outer and the chart, so Outer is the first they share.
// For 23 both ends are Inner, and Inner itself is the owner.
TEST_P(ChartTest, PlacesTransitionsOnTheCommonAncestorOfTheirEnds)
{
    const auto document = open(blocks(), charts());
    ChartElement& outer = element(*document, QStringLiteral("Outer"));
    ChartElement& inner = element(*document, QStringLiteral("Inner"));
    Chart& chart = *document->chart().charts()[0];
    // Innermost to the point node below Outer: owned by Outer.
    EXPECT_EQ(transition(*document, 20).owner(), &outer);
    // Invisible: its destination keeps it, in nobody's lists.
    TransitionElement& hidden = transition(*document, 21);
    EXPECT_FALSE(hidden.visible());
    EXPECT_EQ(hidden.owner(), &inner);
    EXPECT_EQ(hidden.sourceNode(), &element(*document, QStringLiteral("Innermost")));
    // Without a source: the destination's parent. With an empty label: prefix and id.
    TransitionElement& entry = transition(*document, 22);
    EXPECT_EQ(entry.sourceNode(), nullptr);
    EXPECT_EQ(entry.owner(), &chart);
    EXPECT_EQ(entry.label(), QStringLiteral("<transition 22>"));
    // From a node to itself.
    EXPECT_EQ(transition(*document, 23).owner(), &inner);
    // The lists must agree with the owners above. They also show that transition 21 was left out:
    // it ends at Inner, so had it been listed, inner.incoming() would give two labels and not just
    // self.
    EXPECT_EQ(labels(outer.owned()), QStringLiteral("go"));
    EXPECT_EQ(labels(inner.owned()), QStringLiteral("self"));
    EXPECT_EQ(labels(inner.incoming()), QStringLiteral("self"));
    EXPECT_EQ(labels(element(*document, QStringLiteral("Innermost")).outgoing()),
              QStringLiteral("go"));
    EXPECT_EQ(labels(chart.owned()), QStringLiteral("<transition 22>"));
    EXPECT_EQ(transition(*document, 20).sourceEnd().name(), ModelFormat::FIRST_ENDPOINT_KEY);
    EXPECT_EQ(transition(*document, 20).destinationEnd().name(), ModelFormat::SECOND_ENDPOINT_KEY);
}

TEST_P(ChartTest, FindsTheChartTextOfChartBlocksAndElements)
{
    const auto document = open(blocks(), charts());
    const ModelElement& model = document->model();
    ChartLookup* text = ChartLookup::chartTextOf(model.findBlock(QStringLiteral("Fn")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("y = u;"));
    // Compares pointers, not texts: the way from the block and the way from the element must reach
    // the same object.
    EXPECT_EQ(text,
              ChartLookup::chartTextOf(
                  &element(*document, QString(ModelFormat::CHART_TEXT_STATE_LABEL))));
    // No link; a chart without the text element; an element without text; nothing.
    EXPECT_EQ(ChartLookup::chartTextOf(model.findBlock(QStringLiteral("Plain"))), nullptr);
    EXPECT_EQ(ChartLookup::chartTextOf(model.findBlock(QStringLiteral("Chart"))), nullptr);
    EXPECT_EQ(ChartLookup::chartTextOf(&element(*document, QStringLiteral("Outer"))), nullptr);
    EXPECT_EQ(ChartLookup::chartTextOf(nullptr), nullptr);
    EXPECT_FALSE(ChartLookup::hasChartText(&model));
}

// The chart holds nothing but a junction, so the search for the chart text meets a top node that
// carries no text and has to end in null.
TEST_P(ChartTest, AChartTextElementAtTheTopThatIsAPointNodeGivesNoText)
{
    ChartBuilder part;
    part.charts.push_back({2, QStringLiteral("demo/Fn"), {}});
    part.link(4, QStringLiteral("Fn"), 2);
    ChartItem node = ChartBuilder::pointNode(7, 2, QStringLiteral("[1 1]"));
    part.charts[0].objects.push_back(node);
    const auto document = open(blocks(), part);
    EXPECT_EQ(ChartLookup::chartTextOf(document->model().findBlock(QStringLiteral("Fn"))), nullptr);
}

// Fn's text element gets the id 10, which Outer has in the first chart. In the text form all
// objects lie in one flat list, so the second 10 is a clash. In the archive each chart holds its
// own objects, so the same number does no harm and the text of Fn is still found.
TEST_P(ChartTest, IdsAreUniqueAcrossTheTextFormAndPerChartInTheArchive)
{
    ChartBuilder part = charts();
    // The chart text element takes an id that the first chart uses as well.
    part.charts[1].objects[0].id = 10;
    const auto document = open(blocks(), part);
    if (GetParam()) {
        EXPECT_EQ(Testing::problemText(*document), QString());
        EXPECT_NE(ChartLookup::chartTextOf(document->model().findBlock(QStringLiteral("Fn"))),
                  nullptr);
    } else {
        EXPECT_EQ(Testing::problemText(*document),
                  QStringLiteral("Two chart objects have the id '10'"));
    }
}

TEST_P(ChartTest, OneFailingRelinkLeavesTheOthersLinked)
{
    ChartBuilder part = charts();
    // An unknown destination: a problem of that transition, which cannot then be placed, so
    // the transitions after it stay unplaced; those before it are placed.
    part.charts[0].objects[5] = ChartBuilder::transition(21, 2, 12, 99, QStringLiteral("lost"),
                                                         QStringLiteral("[5 5 1 1]"));
    const auto document = open(blocks(), part);
    ASSERT_EQ(document->problems().size(), 2u);
    EXPECT_EQ(document->problems()[0].message(), QStringLiteral("No chart object has the id '99'"));
    EXPECT_EQ(document->problems()[0].element(), &transition(*document, 21));
    EXPECT_EQ(transition(*document, 20).owner(), &element(*document, QStringLiteral("Outer")));
    // Transition 22 comes after the failing one. Its ends are linked all the same, since a failed
    // link does not stop the next, but it is not placed, so the chart that would own it has an
    // empty list.
    EXPECT_EQ(transition(*document, 22).sourceNode(), nullptr);
    EXPECT_EQ(transition(*document, 22).destinationNode(),
              &element(*document, QStringLiteral("Outer")));
    EXPECT_TRUE(document->chart().charts()[0]->owned().empty());
}

// The link triple is the parent and the previous and next transitions of the same parent:
// a transition with siblings has no flags for it (in one real file, 217 of 238 have them).
TEST_P(ChartTest, TransitionSiblingsAreNoFlagsAndNeverFailTheReader)
{
    struct Case
    {
        const char* name;
        // Added to the values the builder writes for transition 20. The siblings named need not
        // exist: the case with both names 19, which no object has, and is still accepted.
        std::vector<std::pair<QString, QString>> values;
        bool problem;
    };
    // Real files write "drawStyle SMART", a word, beside the link triple of numbers.
    const std::vector<Case> cases = {
        {"a word in the draw style, a previous transition",
         {{QStringLiteral("drawStyle"), QStringLiteral("SMART")},
          {QStringLiteral("linkNode"), QStringLiteral("[2 20 0]")}},
         false},
        {"a next transition", {{QStringLiteral("linkNode"), QStringLiteral("[2 0 22]")}}, false},
        {"both", {{QStringLiteral("linkNode"), QStringLiteral("[2 19 22]")}}, false},
        {"no triple", {}, false},
        {"a triple that does not parse",
         {{QStringLiteral("linkNode"), QStringLiteral("[2 x]")}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartBuilder part = charts();
        for (const auto& value : c.values)
            part.charts[0].objects[4].values.push_back(value);
        const auto document = open(blocks(), part);
        const TransitionElement& t = transition(*document, 20);
        // The triple's parent "2" is the chart: the transition is drawn in its view.
        EXPECT_EQ(t.parentId(), 2);
        // The parent checked above is 2 in every case, also without a triple and with the broken
        // one. Only the broken triple may appear in the problem text, and it must cause exactly
        // one problem.
        EXPECT_EQ(Testing::problemText(*document).contains(QStringLiteral("[2 x]")), c.problem)
            << Testing::problemText(*document).toStdString();
        EXPECT_EQ(document->problems().size(), c.problem ? 1u : 0u);
    }
}

// Neither value is in the sample, so pushing them adds a mode to Outer and a kind to transition 20
// without doubling a key.
TEST_P(ChartTest, AModeOrKindThatDoesNotParseIsAProblemAndTakesTheDefault)
{
    ChartBuilder part = charts();
    part.charts[0].objects[1].values.push_back(
        {QString(ModelFormat::MODE_KEY), QStringLiteral("FOLDED")});
    part.charts[0].objects[4].values.push_back(
        {QString(ModelFormat::KIND_KEY), QStringLiteral("ODD_TRANSITION")});
    const auto document = open(blocks(), part);
    const ChartElement& outer = element(*document, QStringLiteral("Outer"));
    // Starts with a value other than the expected default, so the check below can pass only if
    // mode() really returned OPEN.
    ChartElementMode mode = ChartElementMode::CLOSED;
    EXPECT_NO_THROW(mode = outer.mode());
    EXPECT_EQ(mode, ChartElementMode::OPEN);
    const TransitionElement& go = transition(*document, 20);
    // A kind that fails to parse must not keep the transition from being linked and placed: Outer
    // still owns it.
    EXPECT_NO_THROW(go.kind());
    EXPECT_EQ(go.owner(), &outer);
    const QString problems = Testing::problemText(*document);
    EXPECT_TRUE(problems.contains(QStringLiteral("FOLDED"))) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("ODD_TRANSITION"))) << problems.toStdString();
    // One problem for each bad value: neither hides the other, and reading the values again above
    // has added none.
    EXPECT_EQ(document->problems().size(), 2u) << problems.toStdString();
}

// Unlike the word in the test before, GROUPED is a mode that parses. It leaves the nesting alone,
// so the nearest common holder of Innermost and the junction is still Outer.
TEST_P(ChartTest, AGroupedElementReadsAndHoldsWhatLiesInside)
{
    ChartBuilder part = charts();
    part.charts[0].objects[1].values.push_back(
        {QString(ModelFormat::MODE_KEY), QStringLiteral("GROUPED")});
    const auto document = open(blocks(), part);
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    const ChartElement& outer = element(*document, QStringLiteral("Outer"));
    EXPECT_EQ(outer.mode(), ChartElementMode::GROUPED);
    EXPECT_EQ(transition(*document, 20).owner(), &outer);
}

// The rule asks for exactly one of frame and marker: none is a problem, and so are both. Text
// lifts the rule, which the last row shows by having both as well, the very combination that fails
// in the row before it.
TEST_P(ChartTest, AClosedElementNeedsAFrameOrAMarkerUnlessItHasText)
{
    struct Case
    {
        const char* name;
        bool frame;
        bool marker;
        bool text;
        bool problem;
    };
    const Case cases[] = {
        {"neither", false, false, false, true}, {"frame", true, false, false, false},
        {"marker", false, true, false, false},  {"both", true, true, false, true},
        {"text", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartBuilder part = charts();
        // Lies at 300, beyond the end of Outer at 199, so it sits directly in the chart and leaves
        // the nesting of the sample as it is.
        ChartItem closed = ChartBuilder::element(40, 2, QStringLiteral("Closed"),
                                                 QStringLiteral("[300 300 10 10]"));
        closed.values.push_back(
            {QString(ModelFormat::MODE_KEY), QString(ModelFormat::MODE_CLOSED_TEXT)});
        if (c.frame)
            closed.sections.push_back(
                {QString(ModelFormat::FRAME_SECTION),
                 -1,
                 {{QString(ModelFormat::FRAME_BOUNDS_KEY), QStringLiteral("[1 2 3 4]")}},
                 {}});
        if (c.marker)
            closed.sections.push_back({QString(ModelFormat::MARKER_SECTION), -1, {}, {}});
        if (c.text)
            closed = ChartBuilder::withText(closed, QStringLiteral("x"));
        part.charts[0].objects.push_back(closed);
        const auto document = open(blocks(), part);
        EXPECT_EQ(Testing::problemText(*document).contains(QStringLiteral("closed chart element")),
                  c.problem);
        // The class name is needed: the variable being declared already hides the fixture's
        // function of the same name in its own initializer.
        ChartElement& element = ChartTest::element(*document, QStringLiteral("Closed"));
        EXPECT_EQ(element.mode(), ChartElementMode::CLOSED);
        // A marker names the chart of the element's inside: a placeholder when none exists.
        if (c.marker && !c.frame) {
            // An ASSERT because the next lines dereference the chart. The placeholder's label
            // joins the names of the chart and the element, and as no block points to it, its link
            // is null.
            ASSERT_NE(element.linkedChart(), nullptr);
            EXPECT_EQ(element.linkedChart()->label(), QStringLiteral("Chart/Closed"));
            EXPECT_EQ(element.linkedChart()->link(), nullptr);
        }
    }
}

// A box at 10 with size 20 covers 10 up to but not including 30, so 29 is inside and 30 is not.
// For rectangles the far edges may coincide, so a box contains itself; moved to 11, the same size
// would end at 31 and is out. An empty rectangle on the corner counts as inside.
TEST(ChartSectionTest, ContainmentKeepsLeftAndTopEdgesOnly)
{
    const QRect box(10, 10, 20, 20);
    struct Case
    {
        QPoint point;
        bool inside;
    };
    const Case points[] = {
        {{10, 10}, true}, {{29, 29}, true}, {{30, 20}, false}, {{20, 30}, false}, {{9, 20}, false}};
    for (const Case& c : points) {
        SCOPED_TRACE(testing::Message() << c.point.x() << ',' << c.point.y());
        EXPECT_EQ(ChartSection::contains(box, c.point), c.inside);
    }
    EXPECT_TRUE(ChartSection::contains(box, box));
    EXPECT_TRUE(ChartSection::contains(box, QRect(10, 10, 0, 0)));
    EXPECT_FALSE(ChartSection::contains(box, QRect(11, 10, 20, 20)));
}

TEST_P(ChartTest, NestingOrderAndEqualBounds)
{
    // Three nested rectangles in every order end as a chain; equal bounds nest the earlier
    // element into the later one.
    const QString rects[] = {QStringLiteral("[0 0 100 100]"), QStringLiteral("[10 10 50 50]"),
                             QStringLiteral("[20 20 5 5]")};
    // Numbers index rects. E2 lies in both of the others, so whatever the file order it must take
    // the smallest holder, E1, and not the first or the last one met.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        ChartBuilder part;
        part.charts.push_back({2, QStringLiteral("demo/Chart"), {}});
        part.link(4, QStringLiteral("Chart"), 2);
        // The label and id follow the rectangle and not the place in the file, so the same checks
        // hold for each order.
        for (int i : order)
            part.charts[0].objects.push_back(
                ChartBuilder::element(10 + i, 2, QStringLiteral("E%1").arg(i), rects[i]));
        // The twins start at 200, clear of E0, which ends at 99, so only they can hold each other.
        // As each contains the other, the order has to decide, or the two would form a loop.
        part.charts[0].objects.push_back(
            ChartBuilder::element(20, 2, QStringLiteral("Twin"), QStringLiteral("[200 0 10 10]")));
        part.charts[0].objects.push_back(
            ChartBuilder::element(21, 2, QStringLiteral("Twin2"), QStringLiteral("[200 0 10 10]")));
        const auto document = open(blocks(), part);
        EXPECT_EQ(element(*document, QStringLiteral("E2")).parentNode(),
                  &element(*document, QStringLiteral("E1")));
        EXPECT_EQ(element(*document, QStringLiteral("E1")).parentNode(),
                  &element(*document, QStringLiteral("E0")));
        EXPECT_EQ(element(*document, QStringLiteral("Twin")).parentNode(),
                  &element(*document, QStringLiteral("Twin2")));
        EXPECT_EQ(labels(document->chart().charts()[0]->children()), QStringLiteral("E0,Twin2"));
    }
}

// The builder cannot nest charts, so the finished XML is edited: chart 3 is cut out and put into
// the container of chart 2. Chart 6 stays where it was, as one that comes after the misplaced
// chart.
TEST(ChartSectionTest, ArchiveChartsNestedInAnotherChartEndTheLinkingAfterTheFirst)
{
    ModelFiles files;
    ChartBuilder part = charts();
    part.charts.push_back({6, QStringLiteral("demo/Plain"), {}});
    part.link(7, QStringLiteral("Plain"), 6);
    QByteArray xml = part.addTo(blocks().archiveXml());
    // Move the second chart into the first one's container, before its objects.
    const qsizetype second = xml.indexOf("<chart id=\"3\">");
    // Takes the line break after the end tag along, so that whole lines are moved.
    const qsizetype secondEnd = xml.indexOf("</chart>", second) + qsizetype(strlen("</chart>\n"));
    const QByteArray moved = xml.mid(second, secondEnd - second);
    xml.remove(second, secondEnd - second);
    // The search starts at the tag of chart 2 because the root has a container of its own further
    // up.
    const qsizetype firstContainer = xml.indexOf("<Children>", xml.indexOf("<chart id=\"2\">"));
    xml.insert(firstContainer + qsizetype(strlen("<Children>\n")), moved);
    const QString path = files.path(QStringLiteral("nested.slx"));
    ModelBuilder::writeArchive(path, {{QString(ModelFormat::MODEL_ENTRY_NAME), xml}});
    const auto document = ModelFiles::open(path);
    EXPECT_TRUE(Testing::problemText(*document).contains(QStringLiteral("not where its chart")));
    // Collecting the charts does not depend on linking them, so all three are there although the
    // linking ended early.
    ASSERT_EQ(document->chart().collectedChartSections().size(), 3u);
    // The chart before the misplaced one was relinked; nothing was nested.
    EXPECT_EQ(labels(document->chart().charts()[0]->children()),
              QStringLiteral("Innermost,Outer,Inner,<junction 13>"));
}

TEST(ChartSectionTest, ItemsOfTheLastKindMayShareIds)
{
    ModelFiles files;
    ChartBuilder part = charts();
    // Both items get the id 4, which the link to the first chart has too, and the file must still
    // read without a clash.
    for (int i = 0; i < 2; ++i)
        part.loose.push_back({QString(ModelFormat::ITEM_C_SECTION), 4, {}, {}});
    part.loose.push_back({QString(ModelFormat::ITEM_A_SECTION),
                          50,
                          {{QString(ModelFormat::PATH_KEY), QStringLiteral("u")}},
                          {}});
    const auto document
        = files.openText(QStringLiteral("m.mdl"), blocks().textForm() + part.textForm());
    EXPECT_EQ(Testing::problemText(*document), QString());
    EXPECT_EQ(document->chart().itemsC().size(), 2u);
    EXPECT_EQ(document->chart().itemsA()[0]->label(), QStringLiteral("u"));
}

TEST(ChartSectionTest, AChartTextKeyEndingInTheSuffixIsTakenOutOfTheParameters)
{
    ModelFiles files;
    ChartBuilder part = charts();
    ChartItem& text = part.charts[1].objects[0].sections[0];
    // Replaces all values of the section, so the sample's text is gone and initScript, known by
    // how it ends, is what becomes the text. Having been taken out, it no longer counts as a
    // parameter, which leaves only the other key.
    text.values = {{QStringLiteral("other"), QStringLiteral("1")},
                   {QStringLiteral("initScript"), QStringLiteral("z = 2;")}};
    const auto document
        = files.openText(QStringLiteral("m.mdl"), blocks().textForm() + part.textForm());
    ChartLookup* lookup
        = ChartLookup::chartTextOf(document->model().findBlock(QStringLiteral("Fn")));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->text(), QStringLiteral("z = 2;"));
    ASSERT_EQ(lookup->parameters().entries().size(), 1u);
    EXPECT_EQ(lookup->parameters().entries()[0]->name(), QStringLiteral("other"));
}

// Overwrites the first entry with the key or appends a new one. The builder keeps values in a
// plain list, so a bare push_back could put the same key into the file twice.
void setValue(ChartItem& item, const QString& key, const QString& value)
{
    for (auto& entry : item.values) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    item.values.push_back({key, value});
}

// Drops each entry with the key, so that the file is written without it. A key that is not there
// changes nothing.
void removeValue(ChartItem& item, QLatin1StringView key)
{
    std::erase_if(item.values, [key](const auto& entry) { return entry.first == key; });
}

// Joins the printed reports of all problems. These hold more than the message, such as the line
// that names the element, which tests look for.
QString printed(const ModelDocument& document)
{
    QString text;
    QTextStream stream(&text);
    for (const ProblemRecord& problem : document.problems())
        problem.printTo(stream);
    stream.flush();
    return text;
}

// A state that names itself as its parent, and two that name each other: reading ends, the
// object where the loop is met first is a problem and lies in its chart, and every path can
// be made.
TEST_P(ChartTest, AParentLoopIsAProblemAndTheObjectLiesInItsChart)
{
    struct Case
    {
        const char* name;
        // The first number is the id of the parent, so on Outer, whose id is 10, the value [11 0 0
        // 0] names Inner.
        const char* outerLinks;
        // Null leaves Inner as the sample has it.
        const char* innerLinks;
    };
    const std::vector<Case> cases = {
        {"its own parent", "[10 0 0 0]", nullptr},
        {"two that name each other", "[11 0 0 0]", "[10 0 0 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartBuilder part = charts();
        setValue(part.charts[0].objects[1], QString(ModelFormat::TREE_LINKS_KEY),
                 QString::fromLatin1(c.outerLinks));
        if (c.innerLinks)
            setValue(part.charts[0].objects[2], QString(ModelFormat::TREE_LINKS_KEY),
                     QString::fromLatin1(c.innerLinks));
        // A transition from the state, whose placing walks up the state's parents.
        part.charts[0].objects[4].sections[0].id = 10;
        const auto document = open(blocks(), part);
        ASSERT_EQ(document->problems().size(), 1u) << Testing::problemText(*document).toStdString();
        const ChartElement& outer = element(*document, QStringLiteral("Outer"));
        EXPECT_EQ(document->problems().front().element(), &outer);
        EXPECT_TRUE(document->problems().front().message().contains(QStringLiteral("'10'")))
            << Testing::problemText(*document).toStdString();
        // When the two name each other, the loop is cut at Outer, which comes before Inner in the
        // file. Outer falls back to the chart while Inner keeps Outer as its parent, so a walk up
        // from Inner ends.
        EXPECT_EQ(outer.parentNode(), document->chart().charts()[0].get());
        EXPECT_EQ(element(*document, QStringLiteral("Inner")).parentNode(), &outer);
        EXPECT_EQ(element(*document, QStringLiteral("Inner")).path(),
                  QStringLiteral("Chart.Outer.Inner"));
        EXPECT_EQ(document->problems().front().elementPath(), QStringLiteral("Chart.Outer"));
        for (const auto& transition : document->chart().transitions())
            EXPECT_NO_THROW(transition->parentId());
    }
}

// One chart of many states side by side: each stays in the chart, and reading takes time
// near-linear in their number (a quadratic pass over pairs took minutes under the sanitizers).
TEST_P(ChartTest, SixteenThousandStatesSideBySideRead)
{
    // The states are 10 wide and start 20 apart, so none touches or holds another. Comparing every
    // pair would take about 128 million steps, against 16000 states to read.
    constexpr int count = 16000;
    ChartBuilder part;
    part.charts.push_back({2, QStringLiteral("demo/Chart"), {}});
    part.link(4, QStringLiteral("Chart"), 2);
    // The ids begin at 100, clear of the chart's 2 and the link's 4, since the text form allows no
    // id twice.
    for (int i = 0; i < count; ++i)
        part.charts[0].objects.push_back(ChartBuilder::element(
            100 + i, 2, QStringLiteral("S%1").arg(i), QStringLiteral("[%1 0 10 10]").arg(i * 20)));
    const auto document = open(blocks(), part);
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    ASSERT_EQ(document->chart().charts().size(), 1u);
    EXPECT_EQ(document->chart().charts()[0]->children().size(), std::size_t(count));
}

// Files write a chart text section without its text for the function of a chart: that is no
// problem, and gives no text.
TEST_P(ChartTest, AChartTextSectionWithoutItsTextIsNoProblem)
{
    ChartBuilder part = charts();
    ChartItem& function = part.charts[1].objects[0];
    // Replaces the values but keeps the section, so the element still has a chart text object,
    // only without its text.
    function.sections.back().values = {{QStringLiteral("isEML"), QStringLiteral("1")}};
    const auto document = open(blocks(), part);
    EXPECT_FALSE(document->hasProblems()) << printed(*document).toStdString();
    EXPECT_EQ(ChartLookup::chartTextOf(document->model().findBlock(QStringLiteral("Fn"))), nullptr);
    // The section has no id of its own, so its path is built from the id of the element that holds
    // it, 30.
    const ChartElement& holder = element(*document, QString(ModelFormat::CHART_TEXT_STATE_LABEL));
    EXPECT_EQ(holder.chartText().path(), QStringLiteral("Stateflow/30/eml"));
}

// What a problem says names its element by a path that can always be made, the parameter
// that is not set, and no type of the program.
TEST_P(ChartTest, AProblemNamesItsElementAndParameterInTheUsersWords)
{
    ChartBuilder part = charts();
    // A junction without its id, and a transition without the mid point that drawing reads.
    part.charts[0].objects[3].id = -1;
    removeValue(part.charts[0].objects[5], ModelFormat::LABEL_POSITION_KEY);
    const auto document = open(blocks(), part);
    ASSERT_FALSE(document->problems().empty());
    for (const ProblemRecord& problem : document->problems())
        EXPECT_FALSE(problem.elementPath().isEmpty()) << problem.message().toStdString();
    const QString text = printed(*document);
    // With no id to show, the path of the junction ends in its section name.
    EXPECT_TRUE(text.contains(QStringLiteral("Element: Stateflow/junction\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Kelvane::"))) << text.toStdString();
    // Reading the removed value must throw, and the message has to name the missing key.
    // ADD_FAILURE is reached only if nothing was thrown.
    try {
        transition(*document, 21).labelPosition();
        ADD_FAILURE() << "an unset mid point reads";
    } catch (const std::exception& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(ModelFormat::LABEL_POSITION_KEY))
            << failure.what();
    }
}

// A default transition without a label, whose label rectangle the file leaves out, is drawn
// without a label; it is no problem.
TEST_P(ChartTest, AnUnlabelledTransitionWithoutItsLabelRectangleIsDrawn)
{
    ChartBuilder part = charts();
    removeValue(part.charts[0].objects[6], ModelFormat::TRANSITION_BOUNDS_KEY);
    const auto document = open(blocks(), part);
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    const TransitionElement& entry = transition(*document, 22);
    EXPECT_TRUE(entry.visible());
    // Without the rectangle the bounds take the label position, which the builder sets to [3 4],
    // and have no size. They do not start at (0, 0), so the transition stays visible.
    EXPECT_EQ(entry.bounds(), QRect(3, 4, 0, 0));
    // Nothing is drawn as a label, whereas label() would give the substitute with the id 22.
    EXPECT_EQ(entry.displayLabel(), QString());
    EXPECT_EQ(entry.owner(), document->chart().charts()[0].get());
}

} // namespace
} // namespace Kelvane::BlockDiagram
