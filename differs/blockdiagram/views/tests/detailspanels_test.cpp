/*
 * Builds two small generated models that differ in one block position and one chart script,
 * compares them, and checks what the details panel makes of the result. A test hands the panel a
 * pair, a lone element or a text comparison view, and then reads the headers, the rows of the two
 * trees and the tree actions. Clicking a row passes its key and values on to a strip that the
 * fixture owns and lends to the panel. The panel also lends that strip, with its overview bar, to
 * a text view until the next pair is shown.
 */
#include <differs/blockdiagram/views/details/elementdetailspanel.h>
#include <differs/blockdiagram/views/details/pairdetailspanel.h>
#include <differs/blockdiagram/views/elementlabelprovider.h>

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/tests/chartbuilder.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/model/tests/modeltesting.h>

#include <differs/text/view/linecomparestrip.h>
#include <differs/text/view/overviewbar.h>
#include <differs/text/view/textcompareview.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/simpletreeview.h>
#include <core/tree/view/treecompareview.h>

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

namespace Kelvane::BlockDiagram {
namespace {

using Compare::DiffSide;
using Testing::ChartBuilder;
using Testing::ModelBuilder;
using Testing::ModelFiles;

// The text is the one thing that varies between two calls, so the charts of both sides match in
// everything but their script. The number 2 appears in the chart entry, in the link to "Block 0"
// and in the state element, and has to stay the same in these places.
ChartBuilder detailsScriptChart(const QString& text)
{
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

/// Two small models: "Block 1" moved on the right, "Block 0" a chart whose script differs.
class DetailsPanelsTest : public ::testing::Test
{
protected:
    // The order matters: the comparison is built from both open documents, and the panel gets its
    // strip before a test shows anything. The chart part is appended to the model's text, so one
    // file holds both.
    void SetUp() override
    {
        const ModelBuilder leftModel = ModelBuilder::generated(5);
        ModelBuilder rightModel = leftModel;
        // Both edges move by 5, so the block shifts without changing its width: [50, 0, 80, 30] on
        // the left becomes [55, 0, 85, 30] on the right. The tests below expect exactly these
        // values.
        rightModel.root.blocks[1].left += 5;
        rightModel.root.blocks[1].right += 5;
        m_left = m_files.openText(QStringLiteral("left.mdl"),
                                  leftModel.textForm()
                                      + detailsScriptChart(QStringLiteral("y = u;")).textForm());
        m_right = m_files.openText(QStringLiteral("right.mdl"),
                                   rightModel.textForm()
                                       + detailsScriptChart(QStringLiteral("y = 2*u;")).textForm());
        m_comparison
            = std::make_unique<DiagramComparison>(*m_left, *m_right, DiagramComparisonOptions());
        m_panel = std::make_unique<PairDetailsPanel>(nullptr);
        m_strip = std::make_unique<TextView::LineCompareStrip>();
        // The panel gets a plain pointer; the fixture's unique_ptr remains the owner of the strip.
        m_panel->setStrip(m_strip.get());
        m_panel->resize(600, 300);
    }

    BlockElement* block(const ModelDocument& document, const QString& name) const
    {
        return document.model().findBlock(name);
    }
    // Goes from the left block to its pair node and from there to the root of the comparison of
    // its parameters. The name must belong to a block of the left model, since the results on the
    // way are not checked.
    Tree::PairNode* parametersOf(const QString& name) const
    {
        Tree::PairNode* node = m_comparison->pairNodeOf(block(*m_left, name));
        return m_comparison->parameterComparisonOf(node)->root();
    }
    /// Clicks the first row of the left tree whose text starts with `prefix`.
    void click(const QString& prefix, DiffSide side = DiffSide::LEFT)
    {
        TreeView::TreeCompareView* tree = m_panel->tree();
        QTreeWidget* widget = tree->tree(side);
        // The iterator visits nested items as well as top-level ones, while rows() reads the top
        // level alone.
        for (QTreeWidgetItemIterator it(widget); *it; ++it) {
            if ((*it)->text(0).startsWith(prefix)) {
                // Making the item current comes first, because handleSelection is told the side
                // but not the item.
                widget->setCurrentItem(*it);
                tree->handleSelection(side);
                return;
            }
        }
        // A fatal failure leaves just this helper; the test that called it goes on with its next
        // line.
        FAIL() << "no row " << prefix.toStdString();
    }
    static QStringList rows(QTreeWidget* tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    }

    // Members are destroyed in reverse order: the strip and the panel go first, then the
    // comparison, and the documents it was built from after that. Keep this order when adding
    // members.
    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_left;
    std::unique_ptr<ModelDocument> m_right;
    std::unique_ptr<DiagramComparison> m_comparison;
    std::unique_ptr<PairDetailsPanel> m_panel;
    std::unique_ptr<TextView::LineCompareStrip> m_strip;
};

TEST_F(DetailsPanelsTest, APairShowsItsPairedEntriesWithTheTreeActionsEnabled)
{
    m_panel->showPair(parametersOf(QStringLiteral("Block 1")));

    EXPECT_TRUE(m_panel->isShowingTree());
    for (QAction* action : m_panel->treeActions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(m_panel->treeActions().size(), 4);
    EXPECT_EQ(m_panel->leftText()->text(), QStringLiteral("Block 1 (Gain)"));
    EXPECT_EQ(m_panel->rightText()->text(), QStringLiteral("Block 1 (Gain)"));
    const QStringList left = rows(m_panel->tree()->leftTree());
    const QStringList right = rows(m_panel->tree()->rightTree());
    // Equal row counts keep the two trees level, so that the entries of a pair can stand side by
    // side.
    EXPECT_EQ(left.size(), right.size());
    EXPECT_TRUE(left.contains(QStringLiteral("Position=[50, 0, 80, 30]")))
        << left.join(u'|').toStdString();
    EXPECT_TRUE(right.contains(QStringLiteral("Position=[55, 0, 85, 30]")))
        << right.join(u'|').toStdString();
}

// The row reads "Position=[50, 0, 80, 30]"; the strip gets the part before the equals sign as its
// label and the rest as its text. A click in the left tree fills the right side too.
TEST_F(DetailsPanelsTest, ClickingAnEntryOfBothSidesPutsKeyAndBothValuesIntoTheStrip)
{
    m_panel->showPair(parametersOf(QStringLiteral("Block 1")));
    click(QStringLiteral("Position="));

    EXPECT_EQ(m_strip->label(DiffSide::LEFT), QStringLiteral("Position"));
    EXPECT_EQ(m_strip->label(DiffSide::RIGHT), QStringLiteral("Position"));
    EXPECT_EQ(m_strip->text(DiffSide::LEFT), QStringLiteral("[50, 0, 80, 30]"));
    EXPECT_EQ(m_strip->text(DiffSide::RIGHT), QStringLiteral("[55, 0, 85, 30]"));
}

TEST_F(DetailsPanelsTest, TheStripKeepsItsPlaceOutOfSightUntilItHasALine)
{
    // isHidden asks for the strip's own state. isVisible would not do, as it also depends on the
    // window being on screen, and these tests do not show the panel.
    EXPECT_TRUE(m_strip->isHidden());
    EXPECT_TRUE(m_strip->sizePolicy().retainSizeWhenHidden());
    m_panel->showPair(parametersOf(QStringLiteral("Block 1")));
    EXPECT_TRUE(m_strip->isHidden());
    click(QStringLiteral("Position="));
    EXPECT_FALSE(m_strip->isHidden());
}

TEST_F(DetailsPanelsTest, AnElementOfOneSideShowsItsEntriesAloneAndNoElementOpposite)
{
    // "Block 2" exists in both models, but passing null for the right side makes it count as an
    // element of one side.
    const BlockElement* lonely = block(*m_left, QStringLiteral("Block 2"));
    m_panel->showEntry(lonely, nullptr);

    EXPECT_EQ(m_panel->leftText()->text(), QStringLiteral("Block 2 (Gain)"));
    EXPECT_EQ(m_panel->rightText()->text(), ElementLabelProvider::NO_ELEMENT_TEXT);
    const QStringList left = rows(m_panel->tree()->leftTree());
    EXPECT_FALSE(left.isEmpty());
    EXPECT_TRUE(left.contains(QStringLiteral("Position=[100, 0, 130, 30]")))
        << left.join(u'|').toStdString();
    // Rows opposite a lone element may exist as blanks, but must carry no text.
    for (const QString& text : rows(m_panel->tree()->rightTree()))
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();

    click(QStringLiteral("Position="));
    EXPECT_EQ(m_strip->label(DiffSide::LEFT), QStringLiteral("Position"));
    EXPECT_EQ(m_strip->text(DiffSide::LEFT), QStringLiteral("[100, 0, 130, 30]"));
    // A side without an entry has no label at all, which differs from an empty one; its text is
    // simply empty.
    EXPECT_EQ(m_strip->label(DiffSide::RIGHT), std::nullopt);
    EXPECT_EQ(m_strip->text(DiffSide::RIGHT), QString());
}

TEST_F(DetailsPanelsTest, AChartObjectListsTheLeavesAndSectionsOfItsSectionInFileOrder)
{
    const ChartLookup* script = ChartLookup::chartTextOf(block(*m_left, QStringLiteral("Block 0")));
    ASSERT_NE(script, nullptr);
    const ChartElement& element = script->owner();
    m_panel->showEntry(&element, nullptr);

    // The expectation comes from the children of the file's section itself, so a row that is lost,
    // added or reordered breaks the equality. The single-element panel below must give the same
    // list.
    QStringList expected;
    for (const auto& child : element.node()->children())
        expected << ElementLabelProvider::labelOf(*child).text;
    EXPECT_EQ(rows(m_panel->tree()->leftTree()), expected);
    EXPECT_FALSE(expected.isEmpty());

    ElementDetailsPanel single(nullptr);
    single.show(&element);
    QStringList shown;
    for (int i = 0; i < single.tree()->tree()->topLevelItemCount(); ++i)
        shown << single.tree()->tree()->topLevelItem(i)->text(0);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(single.text()->text(), ElementLabelProvider::labelOf(&element).text);
}

TEST_F(DetailsPanelsTest, ASectionRowGivesTheStripItsParentsNameAndItsOwnName)
{
    // A section the element model does not read stays among the model's entries.
    QByteArray text = ModelBuilder::generated(2).textForm();
    // Puts the new section in front of the encoding entry, inside the model's own section, so that
    // it becomes one of the model's children.
    text.replace("  SavedCharacterEncoding",
                 "  Extra {\n    Key \"v\"\n  }\n  SavedCharacterEncoding");
    const auto document = m_files.openText(QStringLiteral("extra.mdl"), text);
    const DiagramElement* model = &document->model();
    m_panel->showEntry(model, nullptr);
    click(QStringLiteral("Extra"));
    EXPECT_EQ(m_strip->label(DiffSide::LEFT), model->node()->name());
    EXPECT_EQ(m_strip->text(DiffSide::LEFT), QStringLiteral("Extra"));
    EXPECT_EQ(m_strip->label(DiffSide::RIGHT), std::nullopt);
}

TEST_F(DetailsPanelsTest, AChartTextComparisonShowsTheOverviewUntilTheNextPair)
{
    const ChartLookup* script = ChartLookup::chartTextOf(block(*m_left, QStringLiteral("Block 0")));
    ASSERT_NE(script, nullptr);
    // value() gives a null pointer for a script that is not in the map, hence the check before the
    // view uses the model.
    std::shared_ptr<Text::TextCompareModel> model = m_comparison->textModels().value(script);
    ASSERT_TRUE(model);
    TextView::TextCompareView view(false, nullptr, model);

    // Showing a pair first fills the headers, which makes it visible below that the text
    // comparison leaves them alone.
    m_panel->showPair(parametersOf(QStringLiteral("Block 1")));
    m_panel->showTextComparison(&view);
    EXPECT_FALSE(m_panel->isShowingTree());
    for (QAction* action : m_panel->treeActions())
        EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(view.strip(), m_strip.get());
    EXPECT_EQ(view.overviewBar(), m_panel->overviewBar());
    EXPECT_EQ(m_panel->overviewBar()->view(), &view);
    // The headers keep what the pair set.
    EXPECT_EQ(m_panel->leftText()->text(), QStringLiteral("Block 1 (Gain)"));

    // The next pair must undo the lending in both directions: the view lets go of strip and bar,
    // and the panel lets go of the view. The view is local to this test and dies before the panel
    // does.
    m_panel->showPair(parametersOf(QStringLiteral("Block 3")));
    EXPECT_TRUE(m_panel->isShowingTree());
    EXPECT_EQ(view.strip(), nullptr);
    EXPECT_EQ(view.overviewBar(), nullptr);
    EXPECT_EQ(m_panel->overviewBar()->view(), nullptr);
    EXPECT_EQ(m_panel->textView(), nullptr);
    for (QAction* action : m_panel->treeActions())
        EXPECT_TRUE(action->isEnabled());
}

TEST(DetailsTreeAccessorTest, AnObjectOfAnotherKindIsRefused)
{
    const DetailsTreeAccessor accessor;
    const int other = 0;
    // An element of a foreign type is an error, whereas an empty element merely has no children.
    EXPECT_THROW(accessor.children(Tree::Element::of(&other)), Core::IllegalArgument);
    EXPECT_TRUE(accessor.children(Tree::Element()).empty());
}

} // namespace
} // namespace Kelvane::BlockDiagram
