/*
 * Runs diagram panes inside real Qt windows and checks which page a pane puts up for a model
 * element, what it keeps when the page changes and what its listeners hear. Model text is
 * generated, chart text is appended to it and the whole is opened as a document, whose elements
 * then go to show(); the tests read the result from the current canvas, its viewer, zoom manager
 * and scroll bars. One zoom controller follows the page on display, and a controller pair ties two
 * panes together. The fixtures range from one pane, through two panes on one model, to two panes
 * on a comparison of two models. Tests that send key or mouse input activate the window first,
 * because focus and shortcuts depend on it.
 */
#include <differs/blockdiagram/views/figures/blockfigure.h>
#include <differs/blockdiagram/views/figures/linefigure.h>
#include <differs/blockdiagram/views/pane/diagramcanvas.h>
#include <differs/blockdiagram/views/pane/diagrampane.h>
#include <differs/blockdiagram/views/pane/zoomcontroller.h>
#include <differs/blockdiagram/views/placeholderelement.h>

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>
#include <differs/blockdiagram/model/tests/chartbuilder.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/model/tests/modeltesting.h>

#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/textcompareview.h>
#include <differs/text/view/textpanel.h>

#include <core/compare/diffcolors.h>
#include <core/services/collections/treenode.h>
#include <core/services/failures/failures.h>
#include <core/tree/pairs/pairnode.h>
#include <core/ui/kit/diagramhostpanel.h>

#include <tests/support/qtprinters.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::BlockSpec;
using Testing::ChartBuilder;
using Testing::ModelBuilder;
using Testing::ModelFiles;

/// A chart of a script on "Block 0" of a generated model.
ChartBuilder paneScriptChart(const QString& text)
{
    // The numbers tie the parts together: chart 2 is named again as the last argument of its link
    // and as the second argument of its element, and chart 3 likewise. A new chart needs its own
    // number in all of these places.
    ChartBuilder part;
    part.modelName = QStringLiteral("generated");
    part.charts.push_back({2, QStringLiteral("generated/Block 0"), {}});
    part.link(4, QStringLiteral("Block 0"), 2);
    // The label constant and the attached text make Block 0 a script, so its page is a text page;
    // the chart of Block 1 has ordinary states and gets a diagram page.
    part.charts[0].objects.push_back(ChartBuilder::withText(
        ChartBuilder::element(10, 2, QString(ModelFormat::CHART_TEXT_STATE_LABEL),
                              QStringLiteral("[0 0 50 50]"), QStringLiteral("FUNC_STATE")),
        text));
    // States on "Block 1".
    part.charts.push_back({3, QStringLiteral("generated/Block 1"), {}});
    part.link(5, QStringLiteral("Block 1"), 3);
    auto& states = part.charts[1].objects;
    states.push_back(
        ChartBuilder::element(20, 3, QStringLiteral("Idle"), QStringLiteral("[10 10 60 40]")));
    states.push_back(
        ChartBuilder::element(21, 3, QStringLiteral("Busy"), QStringLiteral("[150 10 60 40]")));
    // Joins state 20 to state 21. The numbers fit the two boxes when read as left, top, width and
    // height: Idle ends at 10 + 60 = 70, where the transition starts, and 70 + 80 = 150 is where
    // Busy begins.
    states.push_back(ChartBuilder::transition(22, 3, 20, 21, QStringLiteral("go"),
                                              QStringLiteral("[70 30 80 10]")));
    return part;
}

/// Records what reaches a pane's listeners.
class PaneEventRecorder : public Ui::Listener
{
public:
    void handleEvent(Ui::Event& event) override
    {
        // Stores the address of the element, not a copy, so the tests can compare identity; an
        // entry is of use while the document that owns the element is open.
        events.emplace_back(event.type, DiagramPane::elementOf(event));
    }
    // In order of arrival. Tests clear it just before the action they check, so that events from
    // setting up the page don't count.
    std::vector<std::pair<int, const DiagramElement*>> events;
};

/// A model of 30 blocks in a chain, block 9 (and every tenth) a subsystem, block 0 a chart
/// with a script; shown in one pane of a window.
class DiagramPaneTest : public ::testing::Test
{
protected:
    // Adds both texts to one file, so the charts find their blocks by name in the same model. The
    // null third argument of the pane is the place of the comparison, which makes this a pane on a
    // single model.
    void SetUp() override
    {
        m_document = m_files.openText(QStringLiteral("model.mdl"),
                                      ModelBuilder::generated(30).textForm()
                                          + paneScriptChart(QStringLiteral("y = u;")).textForm());
        auto* layout = new QHBoxLayout(&window);
        pane = new DiagramPane(&window, zoom, nullptr);
        layout->addWidget(&pane->host());
        field = new QLineEdit(&window);
        layout->addWidget(field);
        // One listener takes both kinds of event, so the recorded order shows which came first.
        pane->addListener(DiagramPane::SELECTION_EVENT, &listener);
        pane->addListener(DiagramPane::DEFAULT_SELECTION_EVENT, &listener);
        // Much narrower than the chain of 30 blocks, so there is something to scroll.
        window.resize(500, 400);
    }

    // Needed before key input and wherever real widget sizes matter. ASSERT_TRUE returns from this
    // helper alone, so a failure here is recorded but the calling test runs on.
    void showWindow()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    ModelElement& model() const { return m_document->model(); }
    BlockElement* block(const QString& name) const { return model().findBlock(name); }
    /// The centre of the block's body in the view of the page on display.
    QPoint centreOf(const BlockElement* element) const
    {
        // The element must have a part on the current page, so show() has to come first. The mean
        // of points 1 and 2 is the centre because they are opposite corners: (300, 200) and (310,
        // 210) would give (305, 205). A change to the order of handlePoints() would move the
        // result.
        DiagramCanvas* canvas = pane->currentCanvas();
        std::vector<QPointF> corners = canvas->viewer()->part(element)->handlePoints();
        const QPointF centre = (corners[1] + corners[2]) / 2;
        // mapFromScene() gives viewport coordinates, so clicks at this point must be sent to the
        // viewport and not to the view around it.
        return canvas->graphicalViewer()->mapFromScene(centre);
    }

    // Members are destroyed in reverse order, so the window goes first, with the widgets it holds,
    // while the controller, the document and the files are still there. Keep the window declared
    // after them.
    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_document;
    ZoomController zoom;
    QWidget window;
    DiagramPane* pane = nullptr;
    // A text input outside the panes, used to check that zoom keys are typed there as plain
    // characters.
    QLineEdit* field = nullptr;
    PaneEventRecorder listener;
};

// Goes from the model to a subsystem and back, and expects the very same canvas with its state
// untouched.
TEST_F(DiagramPaneTest, PagesAreKeptWithTheirScrollPositionAndZoom)
{
    showWindow();
    pane->show(&model());
    DiagramCanvas* root = pane->currentCanvas();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->pageKind(), DiagramPageKind::SYSTEM_DIAGRAM);
    EXPECT_EQ(root->content(), &model().rootSystem());
    EXPECT_EQ(pane->host().titleLabel()->text(), DiagramCanvas::MODEL_TITLE);
    // The zoom is set before the scroll position because it changes the range of the scroll bars.
    root->zoomManager()->setZoom(2.0);
    DiagramGraphicalViewer* view = root->graphicalViewer();
    view->horizontalScrollBar()->setValue(300);
    view->verticalScrollBar()->setValue(40);
    // The values are read back because a scroll bar cuts a value to its range; 300 or 40 may not
    // have been reached. The check that x is above 0 keeps the later comparison from passing on a
    // page that did not scroll at all.
    const int x = view->horizontalScrollBar()->value();
    const int y = view->verticalScrollBar()->value();
    EXPECT_GT(x, 0);

    pane->show(block(QStringLiteral("Block 9")));
    DiagramCanvas* inner = pane->currentCanvas();
    EXPECT_NE(inner, root);
    EXPECT_EQ(inner->content(), &block(QStringLiteral("Block 9"))->nestedSystem());
    EXPECT_EQ(pane->host().titleLabel()->text(), QStringLiteral("/Block 9"));
    // The controller has moved to the new page's manager. Zoom belongs to the page: this one
    // starts at 1.0 although the root page stands at 2.0.
    EXPECT_EQ(zoom.zoomManager(), inner->zoomManager());
    EXPECT_DOUBLE_EQ(inner->zoomManager()->zoom(), 1.0);

    pane->show(&model());
    EXPECT_EQ(pane->currentCanvas(), root);
    // Three calls of show() made two pages, one for the model and one for Block 9.
    EXPECT_EQ(pane->canvasCount(), 2);
    EXPECT_EQ(zoom.zoomManager(), root->zoomManager());
    EXPECT_DOUBLE_EQ(root->zoomManager()->zoom(), 2.0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), x);
    EXPECT_EQ(view->verticalScrollBar()->value(), y);
    // m11 is the horizontal scale of the view, so this checks that the drawing itself is at 2.0
    // and not just the number kept by the manager.
    EXPECT_DOUBLE_EQ(view->transform().m11(), 2.0);
}

// For an element without a page of its own, show() climbs to the nearest ancestor that has one,
// shows that page and selects the element there.
TEST_F(DiagramPaneTest, ElementsWithoutAPageShowTheirDiagramAndAreSelectedInIt)
{
    const BlockElement* plain = block(QStringLiteral("Block 3"));
    const LineElement* line = model().rootSystem().lines().front().get();
    const BlockElement* innerBlock
        = block(QStringLiteral("Block 9"))->nestedSystem().blocks().front().get();
    // The page is named by the element it was opened for. For the root diagram that is the model,
    // although the canvas content is the root system.
    struct Case
    {
        const char* name;
        const DiagramElement* element;
        const DiagramElement* page;
    };
    const Case cases[] = {
        {"plain block", plain, &model()},
        {"line", line, &model()},
        {"block of a subsystem", innerBlock, block(QStringLiteral("Block 9"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DiagramPane::isDiagramCapable(c.element));
        EXPECT_EQ(DiagramPane::diagramAncestor(c.element), c.page);
        pane->show(c.element);
        DiagramCanvas* canvas = pane->currentCanvas();
        ASSERT_NE(canvas, nullptr);
        // Addresses are compared, so an equal element elsewhere in the model would not do.
        EXPECT_EQ(&canvas->element(), c.page);
        ASSERT_NE(canvas->viewer()->selection(), nullptr);
        EXPECT_EQ(&canvas->viewer()->selection()->element(), c.element);
    }
    // The plain block and the line share the model's page; the inner block adds the page of Block
    // 9.
    EXPECT_EQ(pane->canvasCount(), 2);
}

// Unlike show(), select() does not change the page. An element from another page has no effect
// here, and null keeps the selection that is there.
TEST_F(DiagramPaneTest, SelectMarksOnlyElementsOfThePageOnDisplay)
{
    pane->show(&model());
    DiagramViewer* viewer = pane->currentCanvas()->viewer();
    const BlockElement* innerBlock
        = block(QStringLiteral("Block 9"))->nestedSystem().blocks().front().get();
    // This block lies on the page of Block 9, while the model's page is on display.
    pane->select(innerBlock);
    EXPECT_EQ(viewer->selection(), nullptr);
    pane->select(block(QStringLiteral("Block 9")));
    ASSERT_NE(viewer->selection(), nullptr);
    EXPECT_EQ(&viewer->selection()->element(), block(QStringLiteral("Block 9")));
    pane->select(nullptr);
    EXPECT_EQ(&viewer->selection()->element(), block(QStringLiteral("Block 9")));
}

// The order is the point here: the selection is made while the view does not yet have its final
// size, so bringing the element into view must still hold after the window is laid out.
TEST_F(DiagramPaneTest, AnElementSelectedBeforeThePaneIsShownIsInViewOnceItIs)
{
    const BlockElement* target = block(QStringLiteral("Block 3"));
    pane->show(target);
    showWindow();
    DiagramGraphicalViewer* view = pane->currentCanvas()->graphicalViewer();
    // The viewport is turned into scene coordinates so that it can be compared with the figure,
    // which must lie inside it as a whole and not just touch it.
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    const QRectF figure = view->diagramViewer().part(target)->figure()->sceneBoundingRect();
    EXPECT_TRUE(shown.contains(figure))
        << "shown " << shown.x() << " " << shown.width() << ", figure at " << figure.x();
}

// Without a comparison the page has a text viewer of its own, which is also its control.
// ComparisonPanesTest covers the other case, where textViewer() is null.
TEST_F(DiagramPaneTest, AChartScriptGetsAReadOnlyTextPage)
{
    const BlockElement* chartBlock = block(QStringLiteral("Block 0"));
    ASSERT_TRUE(DiagramPane::isDiagramCapable(chartBlock));
    pane->show(chartBlock);
    DiagramCanvas* canvas = pane->currentCanvas();
    EXPECT_EQ(canvas->pageKind(), DiagramPageKind::TEXT);
    ASSERT_NE(canvas->textViewer(), nullptr);
    EXPECT_TRUE(canvas->textViewer()->isReadOnly());
    EXPECT_EQ(canvas->textViewer()->viewer()->toPlainText(), QStringLiteral("y = u;"));
    EXPECT_EQ(canvas->control(), canvas->textViewer());
    // A text page has nothing to zoom, so the controller lets go of its manager and disables its
    // commands.
    EXPECT_EQ(zoom.zoomManager(), nullptr);
    for (QAction* action : zoom.actions())
        EXPECT_FALSE(action->isEnabled());
}

TEST_F(DiagramPaneTest, AChartBlockGetsAChartPageWhereItsStatesAreSelected)
{
    const BlockElement* chartBlock = block(QStringLiteral("Block 1"));
    ASSERT_TRUE(DiagramPane::isDiagramCapable(chartBlock));
    pane->show(chartBlock);
    DiagramCanvas* canvas = pane->currentCanvas();
    EXPECT_EQ(canvas->pageKind(), DiagramPageKind::CHART_DIAGRAM);
    EXPECT_EQ(canvas->content(), chartBlock->chartLink()->chart());
    ASSERT_NE(canvas->zoomManager(), nullptr);
    EXPECT_EQ(zoom.zoomManager(), canvas->zoomManager());

    // States are found by label because the chart's children come as a plain list. If two shared
    // the label, the later one would win.
    const ChartNode* idle = nullptr;
    for (const ChartNode* node : chartBlock->chartLink()->chart()->children()) {
        if (node->label() == QStringLiteral("Idle"))
            idle = node;
    }
    ASSERT_NE(idle, nullptr);
    // The ancestor is the block that carries the chart, not the chart itself, so a state and its
    // block lead to the same page.
    EXPECT_EQ(DiagramPane::diagramAncestor(idle), chartBlock);
    // Leaves the chart page first, so that show(idle) has to bring back the existing canvas and
    // not merely stay on it.
    pane->show(&model());
    pane->show(idle);
    EXPECT_EQ(pane->currentCanvas(), canvas);
    ASSERT_NE(canvas->viewer()->selection(), nullptr);
    EXPECT_EQ(&canvas->viewer()->selection()->element(), idle);
}

// The same placeholder object is shown twice, with the model between, and must come back to its
// first canvas: two pages in all.
TEST_F(DiagramPaneTest, AMissingElementGetsAPlaceholderPageReusedWhenShownAgain)
{
    PlaceholderElement missing(QStringLiteral("Block 3/Gone"));
    pane->show(&missing);
    DiagramCanvas* first = pane->currentCanvas();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pageKind(), DiagramPageKind::PLACEHOLDER);
    EXPECT_EQ(first->control(), first->placeholderComposite());
    EXPECT_EQ(pane->host().titleLabel()->text(), QStringLiteral("/Block 3/Gone"));
    // A placeholder can't be zoomed, so the command is off here and comes on again with the
    // model's page below.
    EXPECT_FALSE(zoom.action(ZoomKind::ZOOM_IN).isEnabled());
    pane->show(&model());
    EXPECT_TRUE(zoom.action(ZoomKind::ZOOM_IN).isEnabled());
    pane->show(&missing);
    EXPECT_EQ(pane->currentCanvas(), first);
    EXPECT_EQ(pane->canvasCount(), 2);
}

// A refused call must leave the pane as it was, so the canvas count and the current canvas are
// checked after the exceptions.
TEST_F(DiagramPaneTest, RefusedElementsMakeNoPage)
{
    EXPECT_THROW(pane->show(nullptr), Core::IllegalArgument);
    EXPECT_THROW(pane->show(m_document.get()), Core::IllegalArgument);
    EXPECT_EQ(pane->canvasCount(), 0);
    EXPECT_EQ(pane->currentCanvas(), nullptr);
    // Block 3 has neither a nested system nor a chart. The pane would look for an ancestor's page,
    // but these static functions take just elements that have a page themselves.
    EXPECT_THROW(DiagramCanvas::contentOf(block(QStringLiteral("Block 3"))), Core::IllegalArgument);
    EXPECT_THROW(DiagramCanvas::pageKindOf(block(QStringLiteral("Block 3"))),
                 Core::IllegalArgument);
    // Constructing a canvas does not create its control, and asking for it this early throws. A
    // null element is refused by the constructor itself.
    DiagramCanvas unbuilt(&model(), nullptr, nullptr, {});
    EXPECT_THROW(unbuilt.control(), Core::IllegalArgument);
    EXPECT_THROW(DiagramCanvas(nullptr, nullptr, nullptr, {}), Core::IllegalArgument);
}

TEST_F(DiagramPaneTest, ClicksReachTheListenersWithTheElement)
{
    showWindow();
    const BlockElement* target = block(QStringLiteral("Block 3"));
    // Showing the target selects it and brings it into view, so its centre can be clicked;
    // clearing afterwards drops whatever that step sent.
    pane->show(target);
    listener.events.clear();
    QWidget* viewport = pane->currentCanvas()->graphicalViewer()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(target));
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].first, DiagramPane::SELECTION_EVENT);
    EXPECT_EQ(listener.events[0].second, target);
    listener.events.clear();
    // A double click also contains ordinary presses, which may report a selection on the way, so
    // the test looks at the last event and not at the count.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, centreOf(target));
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.back().first, DiagramPane::DEFAULT_SELECTION_EVENT);
    EXPECT_EQ(listener.events.back().second, target);
}

TEST_F(DiagramPaneTest, HoverGoesToTheSmallestFigureUnderThePointer)
{
    // A small block under a large annotation of eight long lines.
    ModelBuilder builder;
    // The block covers 300 to 310 by 200 to 210, so its centre is (305, 205).
    BlockSpec small;
    small.type = QStringLiteral("Gain");
    small.name = QStringLiteral("s");
    small.left = 300;
    small.top = 200;
    small.right = 310;
    small.bottom = 210;
    builder.root.blocks.push_back(small);
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines << QStringLiteral("a long line of the note, number %1").arg(i);
    // The lines are joined with a backslash and the letter n, the escaped form used inside the
    // model text, and not with real line breaks.
    builder.root.annotations.push_back({lines.join(QStringLiteral("\\n")), 305, 150});
    const auto document = m_files.openText(QStringLiteral("note.mdl"), builder.textForm());
    const SystemElement& system = document->model().rootSystem();
    ASSERT_EQ(system.annotations().size(), 1u);
    showWindow();
    pane->show(&document->model());
    DiagramGraphicalViewer* view = pane->currentCanvas()->graphicalViewer();
    EditPart* note = view->diagramViewer().part(system.annotations().front().get());
    const QRectF noteBounds = note->figure()->sceneBoundingRect();
    // Precondition of the test: the note must cover the block's centre, or the first case would
    // pass without two figures competing for the pointer.
    ASSERT_TRUE(noteBounds.contains(QPointF(305, 205)));

    struct Case
    {
        const char* name;
        QPointF point;
        const DiagramElement* element;
    };
    // Both points lie inside the note. At the first one the small block must win; the second, 4
    // units in from the note's top left corner, belongs to the note.
    const Case cases[] = {
        {"inside the block", {305, 205}, system.blocks().front().get()},
        {"on the note only",
         {noteBounds.left() + 4, noteBounds.top() + 4},
         system.annotations().front().get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Centring comes first because it scrolls the view, and the scene point has to be mapped
        // with the final scroll position.
        view->centerOn(c.point);
        QTest::mouseMove(view->viewport(), view->mapFromScene(c.point));
        ASSERT_NE(view->hoverPart(), nullptr);
        EXPECT_EQ(&view->hoverPart()->element(), c.element);
    }
}

// The action does not name a page to the listener by itself; it sends a default selection event
// carrying the parent diagram's element, the same kind of event as a double click.
TEST_F(DiagramPaneTest, ShowParentAsksForTheParentDiagram)
{
    pane->show(block(QStringLiteral("Block 9")));
    listener.events.clear();
    pane->showParentAction().trigger();
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].first, DiagramPane::DEFAULT_SELECTION_EVENT);
    EXPECT_EQ(listener.events[0].second, &model());

    // The model has no parent diagram, so triggering the action there sends nothing.
    listener.events.clear();
    pane->show(&model());
    pane->showParentAction().trigger();
    EXPECT_TRUE(listener.events.empty());
}

// --- Zoom ------------------------------------------------------------------------------------

TEST(ZoomControllerTest, StepsStayOnTheLevels)
{
    // The cases name the levels 0.5, 0.75, 1, 1.5, 2, 3 and 4. A step goes to the next level
    // strictly beyond the start: 1.2 goes in to 1.5 and out to 1.0, and 1.0, itself a level, also
    // goes in to 1.5. At the ends the zoom stays put: 4.0 in gives 4.0 and 0.5 out gives 0.5.
    struct Case
    {
        double from;
        double in;
        double out;
    };
    const Case cases[] = {
        {1.2, 1.5, 1.0},  {1.0, 1.5, 0.75}, {4.0, 4.0, 3.0},  {0.5, 0.75, 0.5},
        {0.6, 0.75, 0.5}, {3.5, 4.0, 3.0},  {0.75, 1.0, 0.5}, {2.5, 3.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        EXPECT_DOUBLE_EQ(ZoomController::zoomedIn(c.from), c.in);
        EXPECT_DOUBLE_EQ(ZoomController::zoomedOut(c.from), c.out);
    }
}

TEST(ZoomControllerTest, CommandsAreDisabledUntilAPageIsShownAndCarryTheirKeysInTheTip)
{
    ZoomController controller;
    ASSERT_EQ(controller.actions().size(), 4);
    // Listed in the order of actions() and keyActions(); one index serves all three, so a
    // reordered command must move in each.
    const char* const keys[] = {"[=]", "[-]", "[0]", "[F]"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(controller.actions()[i]->isEnabled());
        EXPECT_FALSE(controller.keyActions()[i]->isEnabled());
        // The key sits on a separate action. The visible one has no shortcut and just mentions the
        // key in its tip.
        EXPECT_TRUE(controller.actions()[i]->shortcut().isEmpty());
        // With this context a key works while the focus is in the widget holding the action or in
        // one of its children, so the rest of the window can use the same keys.
        EXPECT_EQ(controller.keyActions()[i]->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(controller.actions()[i]->toolTip().endsWith(QLatin1String(keys[i])))
            << controller.actions()[i]->toolTip().toStdString();
    }
    EXPECT_EQ(controller.keyActions()[0]->shortcut(), QKeySequence(Qt::Key_Equal));
    EXPECT_EQ(controller.keyActions()[3]->shortcut(), QKeySequence(Qt::Key_F));
    controller.perform(ZoomKind::ZOOM_IN); // nothing to zoom: nothing happens
}

// Covers the limits of the zoom manager: fitting without content, refused values and values cut to
// the range.
TEST_F(DiagramPaneTest, ZoomStaysOnTheLevelsAndAnEmptyDiagramKeepsItsZoom)
{
    const auto empty = m_files.openText(QStringLiteral("empty.mdl"), ModelBuilder().textForm());
    ASSERT_TRUE(empty->model().rootSystem().blocks().empty());
    pane->show(&empty->model());
    ViewZoomManager* manager = pane->currentCanvas()->zoomManager();
    // 2.5 lies between the levels 2 and 3, so setZoom() takes values as they are and the levels
    // matter for steps. Fitting an empty diagram has no size to work with and leaves 2.5 in place.
    manager->setZoom(2.5);
    zoom.action(ZoomKind::ZOOM_FIT).trigger();
    EXPECT_DOUBLE_EQ(manager->zoom(), 2.5);

    // Values that are no usable scale are refused with an exception and leave the zoom unchanged,
    // whereas finite positive values out of range are cut: 100 becomes 4.0 and 0.01 becomes 0.5.
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 0.0, -1.0};
    for (const double value : refused) {
        SCOPED_TRACE(value);
        EXPECT_THROW(manager->setZoom(value), Core::IllegalArgument);
        EXPECT_DOUBLE_EQ(manager->zoom(), 2.5);
    }
    manager->setZoom(100);
    EXPECT_DOUBLE_EQ(manager->zoom(), 4.0);
    manager->setZoom(0.01);
    EXPECT_DOUBLE_EQ(manager->zoom(), 0.5);
}

/// Two panes side by side, as a comparison shows them, each with its own controller of a
/// pair, over the same model.
class PartnerPanesTest : public DiagramPaneTest
{
protected:
    // The base fixture builds the window, its layout and a single pane; that pane's host is
    // removed here to make room for two. Tests of this class must therefore use left and right,
    // not pane.
    void SetUp() override
    {
        DiagramPaneTest::SetUp();
        pane->host().setParent(nullptr);
        delete &pane->host();
        // The cast relies on the base SetUp() having given the window a QHBoxLayout. The panes are
        // inserted at 0 and 1, which leaves the text field at the far right.
        auto* layout = static_cast<QHBoxLayout*>(window.layout());
        left = new DiagramPane(&window, pair.first(), nullptr);
        right = new DiagramPane(&window, pair.second(), nullptr);
        layout->insertWidget(0, &left->host());
        layout->insertWidget(1, &right->host());
        window.resize(700, 400);
        left->show(&model());
        right->show(&model());
    }

    // Each pane gets one half of the pair; a command on either half reaches both panes.
    ZoomControllerPair pair;
    DiagramPane* left = nullptr;
    DiagramPane* right = nullptr;
};

// The sides start at different zooms to show that a step is computed for each side and not copied:
// zooming in takes 1.2 to 1.5 and 3.0 to 4.0, and zooming out then takes them to 1.0 and 3.0.
TEST_F(PartnerPanesTest, EachCommandZoomsBothSidesFromTheirOwnZoom)
{
    left->currentCanvas()->zoomManager()->setZoom(1.2);
    right->currentCanvas()->zoomManager()->setZoom(3.0);
    pair.first().action(ZoomKind::ZOOM_IN).trigger();
    EXPECT_DOUBLE_EQ(left->currentCanvas()->zoomManager()->zoom(), 1.5);
    EXPECT_DOUBLE_EQ(right->currentCanvas()->zoomManager()->zoom(), 4.0);
    pair.second().action(ZoomKind::ZOOM_OUT).trigger();
    EXPECT_DOUBLE_EQ(left->currentCanvas()->zoomManager()->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(right->currentCanvas()->zoomManager()->zoom(), 3.0);
    pair.first().action(ZoomKind::ZOOM_ACTUAL).trigger();
    EXPECT_DOUBLE_EQ(right->currentCanvas()->zoomManager()->zoom(), 1.0);
    // Fitting is not held to the lowest level of 0.5: about 350 / 1,500 gives roughly 0.23. Both
    // sides must end on the same value.
    pair.first().action(ZoomKind::ZOOM_FIT).trigger();
    // 30 blocks over 1,500 units in a pane of about 350 pixels: below the smallest level.
    EXPECT_LT(left->currentCanvas()->zoomManager()->zoom(), 0.5);
    EXPECT_DOUBLE_EQ(right->currentCanvas()->zoomManager()->zoom(),
                     left->currentCanvas()->zoomManager()->zoom());
}

TEST_F(PartnerPanesTest, ZoomKeysActInTheDiagramsButNotInTextInputs)
{
    // This text input sits inside the left pane's panel, the harder case, and is read-only, so the
    // key isn't even typed. It is created before the window is shown because a child added later
    // would stay hidden.
    auto* note = new QPlainTextEdit(&left->host());
    note->setReadOnly(true);
    showWindow();
    ViewZoomManager* leftZoom = left->currentCanvas()->zoomManager();
    ViewZoomManager* rightZoom = right->currentCanvas()->zoomManager();

    field->setFocus();
    // The character must arrive in the field, which shows that the shortcut did not swallow it.
    QTest::keyClick(field, Qt::Key_Equal);
    EXPECT_EQ(field->text(), QStringLiteral("="));
    note->setFocus();
    QTest::keyClick(note, Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(leftZoom->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(rightZoom->zoom(), 1.0);

    QWidget* rightView = right->currentCanvas()->graphicalViewer();
    rightView->setFocus();
    // From here on the focus is in a diagram, and a key pressed on one side moves both: 1.0 to 1.5
    // with the equals key, back to 1.0 with minus, below 1.0 with F and to 1.0 again with 0.
    QTest::keyClick(rightView, Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(leftZoom->zoom(), 1.5);
    EXPECT_DOUBLE_EQ(rightZoom->zoom(), 1.5);
    QWidget* leftView = left->currentCanvas()->graphicalViewer();
    leftView->setFocus();
    QTest::keyClick(leftView, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(leftZoom->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(rightZoom->zoom(), 1.0);
    QTest::keyClick(leftView, Qt::Key_F);
    EXPECT_LT(rightZoom->zoom(), 1.0);
    QTest::keyClick(leftView, Qt::Key_0);
    EXPECT_DOUBLE_EQ(rightZoom->zoom(), 1.0);
}

TEST_F(PartnerPanesTest, ScrollingEitherLinkedPageScrollsTheOther)
{
    window.resize(700, 250);
    showWindow();
    // Links the two pages that the panes hold for the given elements. Both pages were made in
    // SetUp(), which the link depends on, as the end of this test shows.
    DiagramPane::link(*left, &model(), *right, &model());
    QScrollBar* leftBar = left->currentCanvas()->graphicalViewer()->horizontalScrollBar();
    QScrollBar* rightBar = right->currentCanvas()->graphicalViewer()->horizontalScrollBar();
    // Each direction is tried with its own value, so a link working one way would be noticed.
    leftBar->setValue(200);
    EXPECT_EQ(rightBar->value(), 200);
    rightBar->setValue(120);
    EXPECT_EQ(leftBar->value(), 120);
    QScrollBar* leftDown = left->currentCanvas()->graphicalViewer()->verticalScrollBar();
    QScrollBar* rightDown = right->currentCanvas()->graphicalViewer()->verticalScrollBar();
    // Room to scroll down.
    left->currentCanvas()->zoomManager()->setZoom(4.0);
    // Both sides get the same zoom, so their ranges match and 30 is within reach on each. The
    // horizontal position is read after this because zooming can move it.
    right->currentCanvas()->zoomManager()->setZoom(4.0);
    ASSERT_GT(leftDown->maximum(), 30);
    const int across = leftBar->value();
    leftDown->setValue(30);
    EXPECT_EQ(rightDown->value(), 30);
    // A vertical move must not disturb the horizontal bars on either side.
    EXPECT_EQ(leftBar->value(), across);
    EXPECT_EQ(rightBar->value(), across);

    // A page that cannot follow as target stops at its end and leaves the other where it is.
    right->currentCanvas()->zoomManager()->setZoom(2.0);
    // At 2.0 the right page is shorter than the left one at 4.0, so it can't reach the left bar's
    // maximum. It stops at its own end, and that cut value must not travel back and pull the left
    // bar with it.
    ASSERT_LT(rightBar->maximum(), leftBar->maximum());
    leftBar->setValue(leftBar->maximum());
    EXPECT_EQ(rightBar->value(), rightBar->maximum());
    EXPECT_EQ(leftBar->value(), leftBar->maximum());
    EXPECT_TRUE(left->currentCanvas()->isLinked());
    EXPECT_TRUE(right->currentCanvas()->isLinked());

    // A pane without a page for its element leaves the link alone.
    DiagramPane::link(*left, block(QStringLiteral("Block 9")), *right,
                      block(QStringLiteral("Block 9")));
    // The first link() found no page for Block 9 on either side. Now the right side has one but
    // the left still does not, so the second call must leave the right page unlinked too.
    right->show(block(QStringLiteral("Block 9")));
    DiagramPane::link(*left, block(QStringLiteral("Block 9")), *right,
                      block(QStringLiteral("Block 9")));
    EXPECT_FALSE(right->currentCanvas()->isLinked());
}

// --- In a comparison ---------------------------------------------------------------------------

/// Two models of 30 blocks: on the right "Block 3" moved, "Block 5" gone, a block inside
/// "Block 9" moved and the script of "Block 0" changed.
class ComparisonPanesTest : public ::testing::Test
{
protected:
    // Builds from the inside out: documents, then the comparison over them, then the text views
    // over the comparison, then panes that use both.
    void SetUp() override
    {
        const ModelBuilder leftModel = ModelBuilder::generated(30);
        ModelBuilder rightModel = leftModel;
        std::vector<BlockSpec>& blocks = rightModel.root.blocks;
        // Both edges shift by 5, so the block moves and keeps its width.
        blocks[3].left += 5;
        blocks[3].right += 5;
        // Copying the builder copies the pointer to the nested system and not the system itself.
        // Without its own copy here, the edit below would change the left model as well and there
        // would be no difference to find.
        blocks[9].system = std::make_shared<Testing::SystemSpec>(*blocks[9].system);
        blocks[9].system->blocks[1].left += 5;
        blocks[9].system->blocks[1].right += 5;
        // Erased last, because the blocks after it move down by one: index 9 would then mean Block
        // 10.
        blocks.erase(blocks.begin() + 5);
        // Lines that start or end at the removed block go too, since they would name a block the
        // right model no longer has.
        auto& lines = rightModel.root.lines;
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const Testing::LineSpec& line) {
                                       return line.srcBlock == QStringLiteral("Block 5")
                                           || line.dstBlock == QStringLiteral("Block 5");
                                   }),
                    lines.end());
        m_left = m_files.openText(QStringLiteral("left.mdl"),
                                  leftModel.textForm()
                                      + paneScriptChart(QStringLiteral("y = u;")).textForm());
        m_right = m_files.openText(QStringLiteral("right.mdl"),
                                   rightModel.textForm()
                                       + paneScriptChart(QStringLiteral("y = 2*u;")).textForm());
        m_comparison
            = std::make_unique<DiagramComparison>(*m_left, *m_right, DiagramComparisonOptions());
        m_textViews = std::make_unique<ChartTextViews>(*m_comparison, ChartTextOptions());
        auto* layout = new QHBoxLayout(&window);
        left = new DiagramPane(&window, pair.first(), m_comparison.get(), m_textViews.get());
        right = new DiagramPane(&window, pair.second(), m_comparison.get(), m_textViews.get());
        layout->addWidget(&left->host());
        layout->addWidget(&right->host());
        window.resize(800, 400);
    }

    // The element must be looked up on the page on display. A part that is neither a block nor a
    // line gives an invalid colour, and so does a null part, because dynamic_cast of null is null.
    static QColor colourOf(const DiagramPane& pane, const DiagramElement* element)
    {
        EditPart* part = pane.currentCanvas()->viewer()->part(element);
        if (auto* block = dynamic_cast<BlockPart*>(part))
            return block->blockFigure().foreground();
        if (auto* line = dynamic_cast<LinePart*>(part))
            return line->lineFigure().foreground();
        return {};
    }

    // The order matters for destruction, which runs backwards: the window and its widgets go
    // before the text views, the comparison and the documents they show.
    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_left;
    std::unique_ptr<ModelDocument> m_right;
    std::unique_ptr<DiagramComparison> m_comparison;
    std::unique_ptr<ChartTextViews> m_textViews;
    ZoomControllerPair pair;
    QWidget window;
    DiagramPane* left = nullptr;
    DiagramPane* right = nullptr;
};

TEST_F(ComparisonPanesTest, FiguresTakeTheColourOfTheirPairsState)
{
    left->show(&m_left->model());
    right->show(&m_right->model());
    const ModelElement& model = m_left->model();
    struct Case
    {
        const char* name;
        const DiagramElement* element;
        QColor colour;
    };
    // Fixed colours pin down what each state looks like: green for equal, red for changed and blue
    // for a block on one side. The loop further down takes its expected colour from DiffColors, so
    // it alone would not notice a changed palette.
    const Case cases[] = {
        {"unchanged", model.findBlock(QStringLiteral("Block 2")), QColor(0, 170, 0)},
        {"changed", model.findBlock(QStringLiteral("Block 3")), QColor(220, 0, 0)},
        {"one-sided", model.findBlock(QStringLiteral("Block 5")), QColor(0, 0, 170)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.element, nullptr);
        EXPECT_EQ(colourOf(*left, c.element), c.colour);
    }
    EXPECT_EQ(colourOf(*right, m_right->model().findBlock(QStringLiteral("Block 3"))),
              QColor(220, 0, 0));
    // Every figure, lines too, has the colour of its pair's state.
    for (EditPart* part : left->currentCanvas()->viewer()->parts()) {
        // Parts without a pair have no state to compare with, and the system part is skipped
        // because colourOf() reads blocks and lines.
        const Tree::PairNode* node = m_comparison->pairNodeOf(&part->element());
        if (!node || dynamic_cast<SystemPart*>(part))
            continue;
        SCOPED_TRACE(part->element().path().toStdString());
        EXPECT_EQ(colourOf(*left, &part->element()), Compare::DiffColors::diffColor(node->state()));
    }
}

// With a comparison, a script page holds a composite that receives one side of a shared compare
// view, in place of a text viewer of its own.
TEST_F(ComparisonPanesTest, BothScriptPagesShowTheSidesOfOneTextComparison)
{
    const BlockElement* leftBlock = m_left->model().findBlock(QStringLiteral("Block 0"));
    const BlockElement* rightBlock = m_right->model().findBlock(QStringLiteral("Block 0"));
    left->show(leftBlock);
    DiagramCanvas* leftPage = left->currentCanvas();
    EXPECT_EQ(leftPage->pageKind(), DiagramPageKind::TEXT);
    ASSERT_NE(leftPage->textCompositeOfComparison(), nullptr);
    EXPECT_EQ(leftPage->textViewer(), nullptr);
    // The view can be asked for through the chart text of either side and is the same object.
    TextView::TextCompareView* view = m_textViews->textViewOf(ChartLookup::chartTextOf(leftBlock));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, m_textViews->textViewOf(ChartLookup::chartTextOf(rightBlock)));
    EXPECT_EQ(view->leftViewer(), nullptr); // built once both sides have their place
    right->show(rightBlock);
    ASSERT_NE(view->leftViewer(), nullptr);
    ASSERT_NE(view->rightViewer(), nullptr);
    // The two viewers belong to one compare view but sit in different panes, each inside the
    // composite of its own page.
    EXPECT_TRUE(leftPage->textCompositeOfComparison()->isAncestorOf(view->leftViewer()));
    EXPECT_TRUE(
        right->currentCanvas()->textCompositeOfComparison()->isAncestorOf(view->rightViewer()));
    EXPECT_TRUE(view->rightViewer()->toPlainText().contains(QStringLiteral("2*u")));
}

TEST_F(ComparisonPanesTest, AnElementOfNeitherSideHasNoPairColour)
{
    // The name is that of the block missing from the right model, yet the placeholder is an
    // element of neither document, so the comparison returns null for it and does not match it by
    // name.
    PlaceholderElement missing(QStringLiteral("Block 5"));
    right->show(&missing);
    EXPECT_EQ(right->currentCanvas()->pageKind(), DiagramPageKind::PLACEHOLDER);
    EXPECT_EQ(m_comparison->pairNodeOf(&missing), nullptr);
}

} // namespace
} // namespace Kelvane::BlockDiagram
