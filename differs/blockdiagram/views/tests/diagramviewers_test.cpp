/*
 * Opens the comparison viewer and the single-model viewer over small block diagram models and
 * checks what their panes, tree, details and actions show. The input comes from builders that
 * produce model text or from fixture files; a test writes the bytes to a temporary folder, opens a
 * viewer on them through the shared fixture class and waits for loading to end. It then drives the
 * viewer by tree selections, pane events, keys or actions, and compares the element on the current
 * canvas with the expected model element by address. Elements and pair nodes belong to the viewer
 * that was opened, so they have to be looked up again once another one is opened or the models are
 * reloaded.
 */
#include <differs/blockdiagram/views/charts/chartparts.h>
#include <differs/blockdiagram/views/details/elementdetailspanel.h>
#include <differs/blockdiagram/views/details/pairdetailspanel.h>
#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/figures/blockfigure.h>
#include <differs/blockdiagram/views/pane/diagramcanvas.h>
#include <differs/blockdiagram/views/pane/diagrampane.h>
#include <differs/blockdiagram/views/pane/problemdialogs.h>
#include <differs/blockdiagram/views/pane/viewzoommanager.h>
#include <differs/blockdiagram/views/pane/zoomcontroller.h>
#include <differs/blockdiagram/views/parts/diagramparts.h>
#include <differs/blockdiagram/views/placeholderelement.h>
#include <differs/blockdiagram/views/viewers/comparisonviewer.h>
#include <differs/blockdiagram/views/viewers/modelviewer.h>

#include <differs/blockdiagram/bundle/diagramdiffertype.h>
#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>
#include <differs/blockdiagram/model/tests/chartbuilder.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>

#include <core/compare/choice/tests/testpanels.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/diffkind.h>
#include <core/settings/settings/settingsaccessor.h>

#include <differs/text/bundle/textdiffersettings.h>
#include <differs/text/bundle/textdiffertype.h>

#include <core/tree/pairs/pairnode.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/simpletreeview.h>
#include <core/tree/view/treecompareview.h>
#include <core/ui/kit/panelhost.h>
#include <platform/contribution.h>

#include <tests/support/localfilesystem.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace Kelvane::BlockDiagram {
namespace {

using Compare::DiffSide;
using Testing::BlockSpec;
using Testing::ChartBuilder;
using Testing::ModelBuilder;
using Testing::SystemSpec;
using Tree::PairNode;

// Builds the chart part that turns "Block 0" into a chart holding one text state with `text` as
// its script. The id 2 recurs in the chart, in the link to the block and in the text state, and
// has to stay the same in these places. The result is chart text alone, so callers append it to
// the text of a model that has a "Block 0".
ChartBuilder viewerScriptChart(const QString& text)
{
    // The text state goes into `charts[0]`, so the chart has to be pushed before its object is
    // added.
    ChartBuilder part;
    part.modelName = QStringLiteral("generated");
    part.charts.push_back({2, QStringLiteral("generated/Block 0"), {}});
    part.link(4, QStringLiteral("Block 0"), 2);
    part.charts[0].objects.push_back(ChartBuilder::withText(
        ChartBuilder::element(10, 2, QString(ModelFormat::CHART_TEXT_STATE_LABEL),
                              QStringLiteral("[0 0 50 50]"), QStringLiteral("FUNC_STATE")),
        text));
    return part;
}

/// A subsystem block holding two blocks joined by a line.
BlockSpec viewerSubsystem(const QString& name, int left)
{
    // The edges follow from `left`: with 200 the block spans 200 to 240 across and 600 to 640
    // down, a square of 40.
    BlockSpec block {QStringLiteral("SubSystem"), name, left, 600, left + 40, 640, nullptr};
    // The nested system is held by shared pointer, so copying a block spec shares the system
    // instead of duplicating it. Code that edits the system of a copy has to clone it first.
    block.system = std::make_shared<SystemSpec>();
    block.system->blocks.push_back(
        {QStringLiteral("Inport"), QStringLiteral("In1"), 0, 0, 30, 14, nullptr});
    block.system->blocks.push_back(
        {QStringLiteral("Outport"), QStringLiteral("Out1"), 100, 0, 130, 14, nullptr});
    // The line names its ends by block name and port, so "In1" and "Out1" must match the names of
    // the blocks pushed above.
    block.system->lines.push_back({QString(),
                                   QStringLiteral("In1"),
                                   QStringLiteral("1"),
                                   QStringLiteral("Out1"),
                                   QStringLiteral("1"),
                                   QString(),
                                   {}});
    return block;
}

/// Two models of 30 blocks spread wide: "Block 0" a chart whose script differs, "Extra" a
/// subsystem of the left model only, and the line inside "Block 9" left out on the right.
struct ModelPair
{
    QByteArray left;
    QByteArray right;

    // Builds both sides from one generated model, so that they differ just where this function
    // makes them differ. The order matters: widening comes before the copy and thus applies to
    // both sides, while "Extra" is added after the copy and so stays on the left.
    static ModelPair make()
    {
        ModelBuilder left = ModelBuilder::generated(30);
        // Tripling the left edge spreads the blocks while each keeps a width of 30: a block at 100
        // moves to 300 and ends at 330. The resulting width is what lets the scrolling and fitting
        // tests have something to scroll or shrink.
        for (BlockSpec& block : left.root.blocks) {
            block.left *= 3;
            block.right = block.left + 30;
        }
        ModelBuilder right = left;
        left.root.blocks.push_back(viewerSubsystem(QStringLiteral("Extra"), 200));
        for (BlockSpec& block : right.root.blocks) {
            if (block.name == QStringLiteral("Block 9")) {
                // The copy of the model still shares this system with the left one. Without the
                // clone, clearing the lines would empty the left "Block 9" too and the one-sided
                // line would be gone.
                block.system = std::make_shared<SystemSpec>(*block.system);
                block.system->lines.clear();
            }
        }
        // The chart text follows the model text in the same bytes. The scripts "y = u;" and "y =
        // 2*u;" make "Block 0" a changed pair rather than a one-sided one.
        return {left.textForm() + viewerScriptChart(QStringLiteral("y = u;")).textForm(),
                right.textForm() + viewerScriptChart(QStringLiteral("y = 2*u;")).textForm()};
    }
};

// Holds what a viewer needs to live: a file system scope, a temporary folder, a host window and
// the choice of differ. One viewer exists at a time between tests' steps, owned by `m_panel`, and
// the helpers hand out plain pointers to it.
class ViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_choice = std::make_unique<Compare::DifferChoice>(
            std::make_shared<const Compare::DifferDescriptor>(
                QStringLiteral("kelvane.blockdiagram"), std::make_shared<DiagramDifferType>(),
                std::nullopt, true),
            std::make_unique<DiagramDifferSettings>());
        // The window gets a fixed size and is shown before a viewer is made, because scroll
        // ranges, fitting and keyboard focus depend on a laid-out, visible window.
        m_host.window.resize(1400, 900);
        m_host.window.show();
    }

    // Writes the bytes under `name` in the temporary folder and returns the item for that file.
    // Opening for writing truncates, so a name used twice in a test gets the newer content. The
    // file is closed before the item is made, so that buffered bytes are on disk when a viewer
    // reads it.
    Core::FileItem write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return Kelvane::Testing::LocalFileSystemScope::item(m_folder.filePath(name));
    }

    // Creates a viewer in the host window, hands it to `m_panel` and blocks until its loading has
    // ended, at most 20 seconds. Resetting `m_panel` destroys the viewer opened before, and
    // pointers into that one are invalid from then on.
    template<typename Viewer>
    Viewer* open(const Compare::FileItems& items)
    {
        auto* viewer = new Viewer(m_host, items, *m_choice);
        m_panel.reset(viewer);
        // The spy records signals sent after it exists, so loading has to end later than the
        // constructor, from the event loop that `wait` runs.
        QSignalSpy ended(viewer, &Compare::InputComparisonPanel::loadEnded);
        EXPECT_TRUE(ended.wait(20000));
        // The empty check comes first, since after a timeout there is no recorded signal whose
        // argument could be read. The signal's first argument tells whether loading succeeded, and
        // a failure prints the viewer's status text.
        EXPECT_FALSE(ended.isEmpty() || !ended.first().first().toBool())
            << viewer->statusLabel()->text().toStdString();
        return viewer;
    }

    // The two files have different names because both live in the same folder; with one name the
    // right model would overwrite the left.
    ComparisonViewer* openPair(const ModelPair& pair)
    {
        return open<ComparisonViewer>({write(QStringLiteral("left.mdl"), pair.left),
                                       write(QStringLiteral("right.mdl"), pair.right)});
    }

    // Returns the element whose page the pane currently shows, or null if it has no canvas. Tests
    // compare the result by address, which also tells the left model's element from its equal on
    // the right.
    static const DiagramElement* shown(const DiagramPane* pane)
    {
        const DiagramCanvas* canvas = pane->currentCanvas();
        return canvas ? &canvas->element() : nullptr;
    }

    /// Double clicks (or clicks) a pair's row in the tree.
    static void activate(ComparisonViewer& viewer, PairNode* node, bool open)
    {
        // Expanding comes first, because rows are made on demand and the node needs a row before
        // it can be selected. The selection handler is then called directly, with `open` telling a
        // double click from a click. The left side is passed even for a pair whose right element
        // matters, as both sides of a row stand for the same pair.
        viewer.tree()->expandTo(Tree::Element::of(node));
        viewer.tree()->setSelectedNodes({node});
        viewer.tree()->handleSelection(DiffSide::LEFT, open);
    }

    Kelvane::Testing::LocalFileSystemScope m_scope;
    QTemporaryDir m_folder;
    Compare::TestPanels::TestHost m_host;
    std::unique_ptr<Compare::DifferChoice> m_choice;
    // Declared last so that it is destroyed first: the viewer was built with references to
    // `m_choice` and `m_host`, which must outlive it.
    std::unique_ptr<QWidget> m_panel;
};

TEST_F(ViewerTest, AfterLoadingTheModelPairIsSelectedAndBothRootDiagramsShow)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    ASSERT_NE(viewer->comparison(), nullptr);
    // The first child of the comparison's root is the pair of the two models. Other tests select
    // this same node to bring both panes back to the root diagrams.
    PairNode* models = viewer->comparison()->root()->child(0);
    const QList<TreeView::SelectionEntry> selection = viewer->tree()->selectionList();
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.first().first().as<PairNode>(), models);
    EXPECT_EQ(shown(viewer->leftPane()), &viewer->leftDocument()->model());
    EXPECT_EQ(shown(viewer->rightPane()), &viewer->rightDocument()->model());
    EXPECT_EQ(viewer->leftPane()->currentCanvas()->pageKind(), DiagramPageKind::SYSTEM_DIAGRAM);
    // The details show the models' parameters.
    EXPECT_TRUE(viewer->details()->isShowingTree());
    EXPECT_EQ(viewer->details()->leftText()->text(), viewer->leftDocument()->model().name());
    EXPECT_GT(viewer->details()->tree()->leftTree()->topLevelItemCount(), 0);
    // Both models are read without problems, and the action is then absent altogether rather than
    // disabled.
    EXPECT_EQ(viewer->problemsAction(), nullptr);
}

// Opens a pair with no right element twice, with the model pair in between, and checks that the
// right pane shows the same placeholder object on the same canvas both times.
TEST_F(ViewerTest, ALeftOnlySubsystemGetsAPlaceholderPageOnTheRightReusedTheNextTime)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    const BlockElement* extra = viewer->leftDocument()->model().findBlock(QStringLiteral("Extra"));
    ASSERT_NE(extra, nullptr);
    PairNode* node = viewer->comparison()->pairNodeOf(extra);
    ASSERT_NE(node, nullptr);

    activate(*viewer, node, true);
    EXPECT_EQ(shown(viewer->leftPane()), extra);
    const PlaceholderElement* placeholder = viewer->placeholderOf(extra);
    ASSERT_NE(placeholder, nullptr);
    // The placeholder takes path and name from the left element but has no parent, so code that
    // climbs from it to an enclosing system must expect null at once.
    EXPECT_EQ(placeholder->path(), extra->path());
    EXPECT_EQ(placeholder->name(), QStringLiteral("Extra"));
    EXPECT_EQ(placeholder->parent(), nullptr);
    EXPECT_EQ(ElementLabelProvider::labelOf(placeholder).icon,
              ElementLabelProvider::PLACEHOLDER_ICON);
    EXPECT_EQ(ElementLabelProvider::labelOf(placeholder).text,
              QStringLiteral("Extra") + ElementLabelProvider::PLACEHOLDER_SUFFIX);
    EXPECT_EQ(shown(viewer->rightPane()), placeholder);
    EXPECT_EQ(viewer->rightPane()->currentCanvas()->pageKind(), DiagramPageKind::PLACEHOLDER);
    const DiagramCanvas* page = viewer->rightPane()->currentCanvas();
    // Counted after the placeholder page was added, so that an equal count at the end shows that
    // the second visit made no further page.
    const int pages = viewer->rightPane()->canvasCount();

    // The right pane has to leave the placeholder page first. Otherwise the second activation
    // would find it still current and would prove nothing about reuse.
    activate(*viewer, viewer->comparison()->root()->child(0), true);
    EXPECT_NE(viewer->rightPane()->currentCanvas(), page);
    activate(*viewer, node, true);
    EXPECT_EQ(viewer->placeholderOf(extra), placeholder);
    EXPECT_EQ(viewer->rightPane()->currentCanvas(), page);
    EXPECT_EQ(viewer->rightPane()->canvasCount(), pages);
}

// Covers the case where the selected element is missing on one side but the system around it is
// not: the right pane shows its own "Block 9" and no placeholder is made.
TEST_F(ViewerTest, ALineOfOneSideInASystemOfBothShowsThatSystemOnBothSides)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    const BlockElement* leftBlock
        = viewer->leftDocument()->model().findBlock(QStringLiteral("Block 9"));
    const BlockElement* rightBlock
        = viewer->rightDocument()->model().findBlock(QStringLiteral("Block 9"));
    ASSERT_TRUE(leftBlock && rightBlock);
    const PairNode* blockPair = viewer->comparison()->pairNodeOf(leftBlock);
    ASSERT_NE(blockPair, nullptr);
    PairNode* line = nullptr;
    // Searches the nodes of the "Block 9" pair for a connection with a left element and no right
    // one, which is the line that `ModelPair::make` cleared. The const cast is needed because
    // `allNodes` takes a mutable node; nothing is changed through it.
    for (const PairNode* node : PairNode::allNodes(const_cast<PairNode*>(blockPair))) {
        if (dynamic_cast<const ConnectionElement*>(node->left().as<DiagramElement>())
            && !node->right())
            line = const_cast<PairNode*>(node);
    }
    ASSERT_NE(line, nullptr);

    activate(*viewer, line, true);
    EXPECT_EQ(shown(viewer->leftPane()), leftBlock);
    EXPECT_EQ(shown(viewer->rightPane()), rightBlock);
    EXPECT_EQ(viewer->placeholderOf(line->left().as<DiagramElement>()), nullptr);
}

TEST_F(ViewerTest, AClickInADiagramSelectsThePairInTheTreeAndMarksTheOtherSide)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    const BlockElement* leftBlock
        = viewer->leftDocument()->model().findBlock(QStringLiteral("Block 19"));
    // Opens the subsystem in both panes first, so that the inner block clicked next lies on the
    // page in view.
    activate(*viewer, viewer->comparison()->pairNodeOf(leftBlock), true);
    const BlockElement* inner
        = viewer->leftDocument()->model().findBlock(QStringLiteral("Block 19/In1"));
    ASSERT_NE(inner, nullptr);
    PairNode* node = viewer->comparison()->pairNodeOf(inner);
    ASSERT_NE(node, nullptr);

    // Notifying the pane with its selection event stands in for a mouse click on the figure, so
    // the test does not depend on where the block is drawn.
    viewer->leftPane()->notify(DiagramPane::SELECTION_EVENT, inner);
    const QList<TreeView::SelectionEntry> selection = viewer->tree()->selectionList();
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.first().first().as<PairNode>(), node);
    QTreeWidgetItem* row = viewer->tree()->rowOf(Tree::Element::of(node), DiffSide::LEFT);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(viewer->details()->leftText()->text(), QStringLiteral("In1 (Inport)"));
    // Both diagrams still show the subsystem.
    EXPECT_EQ(shown(viewer->leftPane()), leftBlock);

    // A click on the model's page of an element whose row was never made.
    activate(*viewer, viewer->comparison()->root()->child(0), true);
    // Collapsing hides the rows, so the click that follows has to make and reveal the row by
    // itself. The element comes from the right model this time, which also checks that
    // `pairNodeOf` finds a pair from its right element and that the row on that side is marked.
    viewer->tree()->collapseAll();
    const BlockElement* deep
        = viewer->rightDocument()->model().findBlock(QStringLiteral("Block 29/Out1"));
    ASSERT_NE(deep, nullptr);
    viewer->rightPane()->notify(DiagramPane::SELECTION_EVENT, deep);
    row = viewer->tree()->rowOf(Tree::Element::of(viewer->comparison()->pairNodeOf(deep)),
                                DiffSide::RIGHT);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
}

/// The pair node of the chart object labelled `label` below `node`.
PairNode* viewerChartPair(PairNode* node, const QString& label)
{
    // Matches by prefix, since a label can go on after the name, as in "Running" followed by a
    // "during" line. The left element alone is examined, so a chart object that exists on the
    // right only is not found. The first match wins and null means there is none.
    for (PairNode* below : PairNode::allNodes(node)) {
        const auto* object = dynamic_cast<const ChartObject*>(below->left().as<DiagramElement>());
        if (object && object->label().startsWith(label))
            return below;
    }
    return nullptr;
}

TEST_F(ViewerTest, ExpandingAChartOpensTheChartNodesBelowItButNotClosedOnes)
{
    QFile fixture(QStringLiteral(VIEWS_FIXTURES "/charts.mdl"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    // Both sides get the same bytes, so expansion is checked apart from any difference between the
    // models.
    ComparisonViewer* viewer = open<ComparisonViewer>(
        {write(QStringLiteral("left.mdl"), bytes), write(QStringLiteral("right.mdl"), bytes)});
    const BlockElement* machine
        = viewer->leftDocument()->model().findBlock(QStringLiteral("Machine"));
    PairNode* node = viewer->comparison()->pairNodeOf(machine);
    ASSERT_NE(node, nullptr);
    PairNode* running = viewerChartPair(node, QStringLiteral("Running"));
    PairNode* service = viewerChartPair(node, QStringLiteral("Service"));
    ASSERT_TRUE(running && service);
    // These two checks fix the precondition: the rule itself must call "Running" open and
    // "Service" closed. The expectations after them then show that the tree follows the rule when
    // the chart is expanded.
    ASSERT_TRUE(ComparisonViewer::isAutoExpanded(running->left().as<DiagramElement>()));
    ASSERT_FALSE(ComparisonViewer::isAutoExpanded(service->left().as<DiagramElement>()));

    viewer->tree()->expandTo(Tree::Element::of(node));
    viewer->tree()->setExpanded(true, Tree::Element::of(node));
    EXPECT_TRUE(viewer->tree()->isExpanded(Tree::Element::of(running)));
    EXPECT_FALSE(viewer->tree()->isExpanded(Tree::Element::of(service)));

    // Opening this viewer destroys the comparison viewer, so `machine`, `running` and `service`
    // must not be used below; the block and the chart objects are looked up again in the new
    // document.
    ModelViewer* single = open<ModelViewer>({write(QStringLiteral("one.mdl"), bytes)});
    const BlockElement* block = single->document()->model().findBlock(QStringLiteral("Machine"));
    single->tree()->setExpanded(true, Tree::Element::of<DiagramElement>(block));
    // Looks a chart object up by label prefix and tells whether its row is expanded. The walk goes
    // through the content provider, so it finds what the tree can show. It visits the remaining
    // elements after a match but keeps the first one, and the function object is captured by
    // reference so that it can call itself.
    const auto expanded = [single](const QString& label) {
        const DiagramElement* found = nullptr;
        std::function<void(DiagramElement*)> walk = [&](DiagramElement* element) {
            for (DiagramElement* child : single->contentProvider().children(element)) {
                const auto* object = dynamic_cast<const ChartObject*>(child);
                if (!found && object && object->label().startsWith(label))
                    found = child;
                walk(child);
            }
        };
        walk(const_cast<ModelElement*>(&single->document()->model()));
        EXPECT_NE(found, nullptr) << label.toStdString();
        return single->tree()->isExpanded(Tree::Element::of<DiagramElement>(found));
    };
    EXPECT_TRUE(expanded(QStringLiteral("Running")));
    EXPECT_FALSE(expanded(QStringLiteral("Service")));
}

// "Next difference" selects a pair in the tree: the panes turn to the diagram that holds
// it, a chart for a state, the closed state's inside for a state within it, and back to
// the model for a block of the root system.
TEST_F(ViewerTest, APairChosenInTheTreeIsShownInTheDiagramThatHoldsIt)
{
    QFile fixture(QStringLiteral(VIEWS_FIXTURES "/charts.mdl"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray left = fixture.readAll();
    QByteArray right = left;
    // The doubled backslash yields a backslash and an "n" in the bytes, which is how the model
    // file writes a line break inside a string. A real line break here would not match the
    // fixture.
    right.replace("labelString \"Running\\nduring: n++;\"",
                  "labelString \"Running\\nduring: n += 2;\"");
    right.replace("labelString \"Inner\"", "labelString \"Inner\\nentry: k = 1;\"");
    ComparisonViewer* viewer = open<ComparisonViewer>(
        {write(QStringLiteral("left.mdl"), left), write(QStringLiteral("right.mdl"), right)});
    const ModelDocument& leftModel = *viewer->leftDocument();
    const BlockElement* machine = leftModel.model().findBlock(QStringLiteral("Machine"));
    PairNode* chart = viewer->comparison()->pairNodeOf(machine);
    ASSERT_NE(chart, nullptr);
    PairNode* running = viewerChartPair(chart, QStringLiteral("Running"));
    PairNode* inner = viewerChartPair(chart, QStringLiteral("Inner"));
    PairNode* service = viewerChartPair(chart, QStringLiteral("Service"));
    ASSERT_TRUE(running && inner && service);
    // A replacement that finds nothing leaves the bytes as they were without an error. These two
    // checks catch that, for instance after an edit of the fixture's labels.
    ASSERT_EQ(running->state(), Compare::DiffKind::CHANGED);
    ASSERT_EQ(inner->state(), Compare::DiffKind::CHANGED);
    ASSERT_EQ(shown(viewer->leftPane()), &leftModel.model());

    // Selects without opening, as stepping through differences does. For a state the page to
    // expect is therefore the one that contains it, here the chart's block on either side.
    activate(*viewer, running, false);
    EXPECT_EQ(shown(viewer->leftPane()), machine);
    EXPECT_EQ(shown(viewer->rightPane()), chart->right().as<DiagramElement>());

    // "Inner" lies within the closed state "Service", whose contents have a page of their own, so
    // that state is expected on both sides instead of the chart.
    activate(*viewer, inner, false);
    EXPECT_EQ(shown(viewer->leftPane()), service->left().as<DiagramElement>());
    EXPECT_EQ(shown(viewer->rightPane()), service->right().as<DiagramElement>());

    // The chart's pair, merely selected, leads to the root diagram where its block is drawn, not
    // to the chart's inside.
    activate(*viewer, chart, false);
    EXPECT_EQ(shown(viewer->leftPane()), &leftModel.model());
}

TEST_F(ViewerTest, ChartScriptsAreComparedWithTheTextDiffersWhitespaceOption)
{
    const auto textDiffer = std::make_shared<const Compare::DifferDescriptor>(
        QStringLiteral("kelvane.text"), std::make_shared<TextBundle::TextDifferType>(),
        std::nullopt, true);
    // The registry is filled through a callback that returns the descriptor made above. The
    // settings changed below are thus the very object that a lookup of the text differ reaches.
    Compare::DifferRegistry::loadFrom(
        {Platform::Contribution(QStringLiteral("t"), {}, {}, QStringLiteral("kelvane.text"), {},
                                {})},
        [&](const Platform::Contribution&) { return textDiffer; });
    auto& settings = dynamic_cast<TextBundle::TextDifferSettings&>(textDiffer->differ().settings());
    ModelBuilder model = ModelBuilder::generated(3);
    // The scripts differ by two spaces before and after "y = u;", so the pair's state depends on
    // the whitespace option alone.
    const QByteArray left
        = model.textForm() + viewerScriptChart(QStringLiteral("y = u;")).textForm();
    const QByteArray right
        = model.textForm() + viewerScriptChart(QStringLiteral("  y = u;  ")).textForm();
    for (const bool ignore : {true, false}) {
        SCOPED_TRACE(ignore ? "ignored" : "counted");
        // The option is set before the viewer is opened, since the comparison made while loading
        // has to pick it up. With it on, "Block 0" must count as the same; with it off, as
        // changed.
        settings.table().setValue(TextBundle::TextDifferSettings::IGNORE_WHITESPACE_KEY, ignore);
        ComparisonViewer* viewer = open<ComparisonViewer>(
            {write(QStringLiteral("left.mdl"), left), write(QStringLiteral("right.mdl"), right)});
        const BlockElement* block
            = viewer->leftDocument()->model().findBlock(QStringLiteral("Block 0"));
        EXPECT_EQ(viewer->comparison()->options().ignoreWhitespace, ignore);
        EXPECT_EQ(viewer->comparison()->pairNodeOf(block)->state(),
                  ignore ? Compare::DiffKind::SAME : Compare::DiffKind::CHANGED);
    }
    // The registry is static and outlives the test, so it is reset here to keep the text differ
    // from reaching tests that run later.
    Compare::DifferRegistry::reset();
}

TEST_F(ViewerTest, AReloadBuildsTheViewerAnewOverTheNewModels)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    const BlockElement* extra = viewer->leftDocument()->model().findBlock(QStringLiteral("Extra"));
    activate(*viewer, viewer->comparison()->pairNodeOf(extra), true);
    ASSERT_NE(viewer->placeholderOf(extra), nullptr);

    // A fresh spy is needed because the one in `open` is gone; it has to exist before `reload` is
    // called so that the end of the second load is not missed.
    QSignalSpy ended(viewer, &Compare::InputComparisonPanel::loadEnded);
    viewer->reload();
    ASSERT_TRUE(ended.wait(20000));
    ASSERT_TRUE(ended.first().first().toBool());
    EXPECT_EQ(shown(viewer->leftPane()), &viewer->leftDocument()->model());
    EXPECT_EQ(shown(viewer->rightPane()), &viewer->rightDocument()->model());
    // A single canvas shows that the page of "Extra" opened before the reload was dropped and not
    // carried over.
    EXPECT_EQ(viewer->leftPane()->canvasCount(), 1);
    // `extra` points into the document from before the reload, so the block is found again by
    // name. The new one has no placeholder because it has not been opened yet.
    const BlockElement* again = viewer->leftDocument()->model().findBlock(QStringLiteral("Extra"));
    EXPECT_EQ(viewer->placeholderOf(again), nullptr);
}

TEST_F(ViewerTest, TheProblemsActionExistsOnlyWithProblems)
{
    ModelPair pair = ModelPair::make();
    // Gives "Block 3" the parameter "Gain" twice, which the reader records as a problem while
    // still loading the model. The closing quote in the pattern restricts it to a complete name.
    pair.right.replace("Name \"Block 3\"", "Name \"Block 3\"\n      Gain \"2\"\n      Gain \"3\"");
    ComparisonViewer* viewer = openPair(pair);
    ASSERT_TRUE(viewer->rightDocument()->hasProblems());
    ASSERT_NE(viewer->problemsAction(), nullptr);
    EXPECT_TRUE(viewer->contributions().contains(viewer->problemsAction()));
    auto* action = qobject_cast<ShowProblemsAction*>(viewer->problemsAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->rightDocument(), viewer->rightDocument());
    // Triggering opens the dialog and disables the action, so that a second dialog cannot be
    // started from it while the first exists.
    action->trigger();
    ASSERT_NE(action->dialog(), nullptr);
    EXPECT_FALSE(action->isEnabled());

    ModelViewer* single
        = open<ModelViewer>({write(QStringLiteral("one.mdl"), ModelPair::make().left)});
    EXPECT_EQ(single->problemsAction(), nullptr);
}

TEST_F(ViewerTest, ZoomStepsActOnBothDiagrams)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    ViewZoomManager* left = viewer->leftPane()->currentCanvas()->zoomManager();
    ViewZoomManager* right = viewer->rightPane()->currentCanvas()->zoomManager();
    ASSERT_TRUE(left && right);
    struct Case
    {
        ZoomKind kind;
        double from;
        double to;
    };
    // The start value 1.2 lies between two levels, so a step goes to the neighbouring level, 1.5
    // or 1.0, and not by a fixed amount. At the ends of the range, 4.0 and 0.5, a further step
    // leaves the zoom as it is.
    const Case cases[] = {{ZoomKind::ZOOM_IN, 1.2, 1.5},
                          {ZoomKind::ZOOM_OUT, 1.2, 1.0},
                          {ZoomKind::ZOOM_IN, 4.0, 4.0},
                          {ZoomKind::ZOOM_OUT, 0.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Core::enumName(c.kind) << " from " << c.from);
        left->setZoom(c.from);
        right->setZoom(c.from);
        // One trigger has to move both managers; the two settings above merely give them the same
        // start.
        viewer->zoom().first().action(c.kind).trigger();
        EXPECT_DOUBLE_EQ(left->zoom(), c.to);
        EXPECT_DOUBLE_EQ(right->zoom(), c.to);
    }
}

TEST_F(ViewerTest, ScrollingEitherLinkedDiagramScrollsTheOther)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    QGraphicsView* left = viewer->leftPane()->currentCanvas()->graphicalViewer();
    QGraphicsView* right = viewer->rightPane()->currentCanvas()->graphicalViewer();
    ASSERT_TRUE(left && right);
    // At double size the diagram is wider than its view, which gives the scroll bars a range. The
    // events are processed afterwards so that the new layout has reached that range before it is
    // read.
    viewer->leftPane()->currentCanvas()->zoomManager()->setZoom(2.0);
    viewer->rightPane()->currentCanvas()->zoomManager()->setZoom(2.0);
    QApplication::processEvents();
    // A scroll bar clamps its value to its range. With a maximum above 100, the values 90 and 40
    // below are taken as they are; different values in the two directions keep the second check
    // from passing on what the first one left behind.
    ASSERT_GT(left->horizontalScrollBar()->maximum(), 100);
    left->horizontalScrollBar()->setValue(90);
    EXPECT_EQ(right->horizontalScrollBar()->value(), 90);
    right->horizontalScrollBar()->setValue(40);
    EXPECT_EQ(left->horizontalScrollBar()->value(), 40);
}

TEST_F(ViewerTest, TheZoomKeyZoomsFromTheDiagramButNotFromATextPage)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    // These managers belong to the root diagrams' pages and are kept while text pages are in
    // front, so that a key press that wrongly reached the diagrams would show in them.
    ViewZoomManager* left = viewer->leftPane()->currentCanvas()->zoomManager();
    ViewZoomManager* right = viewer->rightPane()->currentCanvas()->zoomManager();
    left->setZoom(1.0);
    right->setZoom(1.0);

    // A chart-text pair: both panes show text pages, the details its overview.
    const BlockElement* chart
        = viewer->leftDocument()->model().findBlock(QStringLiteral("Block 0"));
    activate(*viewer, viewer->comparison()->pairNodeOf(chart), true);
    DiagramCanvas* textPage = viewer->leftPane()->currentCanvas();
    ASSERT_EQ(textPage->pageKind(), DiagramPageKind::TEXT);
    EXPECT_FALSE(viewer->details()->isShowingTree());
    auto* text = textPage->control()->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    // Focus decides who receives the key. In the text page the "=" key must stay with the editor,
    // so both diagrams are still at 1.0 afterwards.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Equal, Qt::NoModifier, 0);
    EXPECT_DOUBLE_EQ(left->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(right->zoom(), 1.0);

    // Back to the models, where the key zooms both sides.
    activate(*viewer, viewer->comparison()->root()->child(0), true);
    // The same key pressed in the left diagram goes one level up from 1.0 to 1.5, and the right
    // one follows although it has no focus.
    QGraphicsView* diagram = viewer->leftPane()->currentCanvas()->graphicalViewer();
    diagram->setFocus();
    QTest::keyClick(diagram, Qt::Key_Equal, Qt::NoModifier, 0);
    EXPECT_DOUBLE_EQ(left->zoom(), 1.5);
    EXPECT_DOUBLE_EQ(right->zoom(), 1.5);
}

/// The bytes of a model of the test fixtures.
QByteArray viewerFixture(const char* name)
{
    QFile file(QString::fromUtf8(VIEWS_FIXTURES "/") + QString::fromUtf8(name));
    // A missing fixture throws, since gtest's fatal assertions cannot be used in a function that
    // returns a value. The test framework reports the exception as a failure of the calling test.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(name);
    return file.readAll();
}

// Branches end at blocks listed before the block their line starts at, so that the parts of
// the branches are made before the line whose branch point they start at; both viewers.
TEST_F(ViewerTest, ADiagramWithNestedBranchesOpensAndCloses)
{
    const QByteArray bytes = viewerFixture("branches.mdl");
    for (const bool comparison : {false, true}) {
        SCOPED_TRACE(comparison ? "comparison" : "one model");
        const DiagramPane* pane = nullptr;
        if (comparison) {
            ComparisonViewer* viewer = openPair({bytes, bytes});
            pane = viewer->leftPane();
        } else {
            pane = open<ModelViewer>({write(QStringLiteral("one.mdl"), bytes)})->pane();
        }
        const DiagramViewer* diagram = pane->currentCanvas()->viewer();
        ASSERT_NE(diagram, nullptr);
        // Five blocks, the line and its seven branches.
        EXPECT_EQ(diagram->parts().size(), 1U + 5U + 8U);
        // Closing is part of the test: the viewer and its parts are destroyed here, while a
        // failure can still be tied to this round, and pending events are then run without it.
        // `pane` and `diagram` are invalid from this point.
        m_panel.reset();
        QApplication::processEvents();
    }
}

// Values that fail to parse, or are missing, are problems of the document: the viewer shows
// everything else and lists them.
TEST_F(ViewerTest, ValuesThatCannotBeReadAreListedAndTheRestIsShown)
{
    const QByteArray bytes = viewerFixture("broken.mdl");
    ComparisonViewer* viewer = openPair({bytes, bytes});
    const ModelDocument* document = viewer->leftDocument();
    ASSERT_NE(document, nullptr);
    QStringList listed;
    for (const ProblemRecord& record : document->problems()) {
        // Asking an element for its path can throw when its name could not be read; such a record
        // is listed as "(unnamed)". A record without an element adds an empty string instead.
        try {
            listed << (record.element() ? record.element()->path() : QString());
        } catch (const std::exception&) {
            listed << QStringLiteral("(unnamed)");
        }
    }
    // Checks that these entries are among the problems, not that there are no others, so a fixture
    // with more unreadable values would still pass.
    for (const QString& expected :
         {QStringLiteral("no position"), QStringLiteral("(unnamed)"),
          QStringLiteral("three numbers"), QStringLiteral("a note without a place")}) {
        EXPECT_TRUE(listed.contains(expected)) << expected.toStdString() << " not in "
                                               << listed.join(QStringLiteral(", ")).toStdString();
    }
    ASSERT_NE(viewer->problemsAction(), nullptr);

    const ModelElement& model = document->model();
    const DiagramViewer* root = viewer->leftPane()->currentCanvas()->viewer();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->part(model.findBlock(QStringLiteral("intact"))), nullptr);
    EXPECT_NE(root->part(model.findBlock(QStringLiteral("end"))), nullptr);
    EXPECT_EQ(root->part(model.findBlock(QStringLiteral("three numbers"))), nullptr);

    // The chart's transitions say "drawStyle SMART", a state "superState GROUPED": the chart
    // shows every state and transition.
    const BlockElement* machine = model.findBlock(QStringLiteral("Machine"));
    activate(*viewer, viewer->comparison()->pairNodeOf(machine), true);
    DiagramCanvas* chart = viewer->leftPane()->currentCanvas();
    ASSERT_EQ(chart->pageKind(), DiagramPageKind::CHART_DIAGRAM);
    int transitions = 0;
    int states = 0;
    // Transitions count only if their figure is visible, because a part may exist without being
    // drawn. States are counted by their part alone.
    for (EditPart* part : chart->viewer()->parts()) {
        if (dynamic_cast<TransitionPart*>(part) && part->figure()->isVisible())
            ++transitions;
        if (dynamic_cast<StatePart*>(part))
            ++states;
    }
    EXPECT_EQ(transitions, 2);
    // A state whose mode is a word the reader does not know is drawn as an open one.
    EXPECT_EQ(states, 3);
}

// A name with a line break, written as the format's escape: drawn on its lines, shown on one
// line in the tree and the page title.
TEST_F(ViewerTest, NamesWithLineBreaksAreDrawnOnTheirLinesAndListedOnOne)
{
    struct Case
    {
        const char* name;
        QByteArray written;
    };
    // The bytes hold a backslash followed by "n", the escape as it stands in the file, and not a
    // line break.
    const Case cases[] = {{"escaped", QByteArray("Bus\\nSelector")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder builder = ModelBuilder::generated(2);
        builder.root.blocks.push_back(viewerSubsystem(QStringLiteral("Sub"), 200));
        QByteArray bytes = builder.textForm();
        // The quotes belong to the pattern so that a complete name is replaced; "Sub" without them
        // would also match the start of "SubSystem". The new names are "Bus" and "SubBus", each
        // followed by the break and "Selector".
        bytes.replace("\"Block 1\"", QByteArray("\"" + c.written + "\""));
        bytes.replace("\"Sub\"", QByteArray("\"Sub" + c.written + "\""));
        ModelViewer* viewer = open<ModelViewer>({write(QStringLiteral("one.mdl"), bytes)});
        const ModelElement& model = viewer->document()->model();
        const BlockElement* block = nullptr;
        const BlockElement* subsystem = nullptr;
        // The blocks are found by prefix, as their names now contain a line break. "SubBus" does
        // not begin with "Bus", so the two searches cannot pick the same block.
        for (const auto& each : model.rootSystem().blocks()) {
            if (each->name().startsWith(QStringLiteral("Bus")))
                block = each.get();
            if (each->name().startsWith(QStringLiteral("Sub")))
                subsystem = each.get();
        }
        ASSERT_TRUE(block && subsystem);
        auto* part
            = dynamic_cast<BlockPart*>(viewer->pane()->currentCanvas()->viewer()->part(block));
        ASSERT_NE(part, nullptr);
        // The same name appears in two forms: the figure's label keeps the line break, while the
        // tree text and the page title have a space in its place.
        EXPECT_EQ(part->blockFigure().nameLabel().text(), QStringLiteral("Bus\nSelector"));
        EXPECT_TRUE(ElementLabelProvider::shared().text(block).startsWith(
            QStringLiteral("Bus Selector (")));
        viewer->openElement(subsystem);
        EXPECT_EQ(viewer->pane()->currentCanvas()->getHost()->title(),
                  QStringLiteral("/SubBus Selector"));
    }
}

// Fitting shows the whole of a diagram wider than two panes, below the smallest zoom level;
// the zoom steps then go back to the levels.
TEST_F(ViewerTest, FitShowsTheWholeDiagramBelowTheSmallestLevel)
{
    ComparisonViewer* viewer = openPair(ModelPair::make());
    DiagramCanvas* page = viewer->leftPane()->currentCanvas();
    // Events are processed before fitting so that the view has its final size to fit into, and
    // again after it so that the scroll bars have their new ranges when they are read.
    QApplication::processEvents();
    viewer->zoom().first().action(ZoomKind::ZOOM_FIT).trigger();
    QApplication::processEvents();
    const double fitted = page->zoomManager()->zoom();
    EXPECT_LT(fitted, ViewZoomManager::levels().front());
    // A maximum of 0 on both scroll bars means that nothing of the diagram lies outside the view.
    EXPECT_EQ(page->graphicalViewer()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page->graphicalViewer()->verticalScrollBar()->maximum(), 0);
    // Below the smallest level there is nothing to step down to, so zooming out keeps the fitted
    // value. Zooming in goes to the smallest level and not to a multiple of the fitted zoom.
    viewer->zoom().first().action(ZoomKind::ZOOM_OUT).trigger();
    EXPECT_DOUBLE_EQ(page->zoomManager()->zoom(), fitted);
    viewer->zoom().first().action(ZoomKind::ZOOM_IN).trigger();
    EXPECT_DOUBLE_EQ(page->zoomManager()->zoom(), ViewZoomManager::levels().front());
}

TEST_F(ViewerTest, TheModelViewerShowsTheModelSelectedAndOpensNestedSystems)
{
    ModelViewer* viewer
        = open<ModelViewer>({write(QStringLiteral("one.mdl"), ModelPair::make().left)});
    const ModelElement& model = viewer->document()->model();
    EXPECT_EQ(shown(viewer->pane()), &model);
    // The selection of this tree is a plain list of elements, whereas the comparison's tree gives
    // an entry per row that wraps the pair node.
    EXPECT_EQ(viewer->tree()->selectionList(),
              QList<Tree::Element> {Tree::Element::of<DiagramElement>(&model)});
    EXPECT_EQ(viewer->details()->text()->text(), model.name());

    const BlockElement* extra = model.findBlock(QStringLiteral("Extra"));
    // Selecting a block of the root system keeps the root diagram, because that is where the block
    // is drawn; opening it is what turns the pane to its inside.
    viewer->selectElement(extra);
    EXPECT_EQ(shown(viewer->pane()), &model);
    viewer->openElement(extra);
    EXPECT_EQ(shown(viewer->pane()), extra);
    EXPECT_EQ(viewer->pane()->currentCanvas()->pageKind(), DiagramPageKind::SYSTEM_DIAGRAM);
}

} // namespace
} // namespace Kelvane::BlockDiagram
