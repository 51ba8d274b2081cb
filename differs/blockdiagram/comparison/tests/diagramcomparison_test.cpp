/*
 * Checks how two block diagram documents are paired and which state each pair gets. A typical test
 * takes bytes from the model and chart builders, edits one side, loads both through the fixture's
 * text() or archive(), and builds a DiagramComparison, whose constructor does the pairing and
 * judging. The outcome is read for one element through pairNodeOf, or over the whole tree through
 * nodesIn and treeText, which also serves as the message of many failed checks. Pair nodes are
 * read through plain pointers while their comparison is alive. The parameter matcher and equality
 * are tested apart, on rows built by hand.
 */
#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>

#include "diagrampairs.h"

#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/tests/chartbuilder.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/model/tests/modeltesting.h>

#include <core/compare/comparisoncancelled.h>
#include <core/compare/diffkind.h>
#include <core/services/collections/keyvalueleaf.h>
#include <core/tree/pairs/pairnode.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <array>
#include <atomic>
#include <map>
#include <thread>

namespace Kelvane::BlockDiagram {
namespace {

using Compare::DiffKind;
using Testing::BlockSpec;
using Testing::ChartBuilder;
using Testing::ChartItem;
using Testing::LineSpec;
using Testing::ModelBuilder;
using Testing::ModelFiles;
using Tree::PairNode;

// Gives a dash when the handle yields no element, which is how the absent side of a one-sided pair
// shows up in the expected strings. Chart objects go by their label instead of name(), so the cast
// has to come before the general case.
QString nameOf(Tree::Element element)
{
    const DiagramElement* e = DiagramComparison::elementOf(element);
    if (!e)
        return QStringLiteral("-");
    if (auto* object = dynamic_cast<const ChartObject*>(e))
        return object->label();
    return e->name();
}

// Every node below the documents: kind, the two names and the state, indented.
QString treeText(const DiagramComparison& comparison)
{
    QString text;
    // A std::function is used because the lambda calls itself through the captured variable, which
    // a plain auto lambda could not do.
    std::function<void(const PairNode&, int)> walk = [&](const PairNode& node, int depth) {
        const DiagramElement* any = DiagramComparison::elementOf(node.left());
        // A pair that exists on the right alone has no left element, so its kind is taken from the
        // right one.
        if (!any)
            any = DiagramComparison::elementOf(node.right());
        // For a block pair two levels below the root this writes four blanks and then, for
        // example, "block In1|In1 SAME". Several tests search for such pieces of text, so a change
        // of the blanks, the order or the separators breaks them.
        text += QString(qsizetype(depth) * 2, QLatin1Char(' ')) + kindName(any) + QLatin1Char(' ')
            + nameOf(node.left()) + QLatin1Char('|') + nameOf(node.right()) + QLatin1Char(' ')
            + QString::fromLatin1(Core::enumName(node.state())) + QLatin1Char('\n');
        for (const auto& child : node.children())
            walk(*child, depth + 1);
    };
    // The root is written too, at depth 0, so the model pair is indented by two blanks and the
    // model's blocks and lines by four.
    walk(*comparison.root(), 0);
    return text;
}

// The search starts at the root and counts it as well. That is why tests can compare the size of
// the result with the size of allNodes(root): equal numbers for SAME mean that no pair anywhere
// has another state.
std::vector<const PairNode*> nodesIn(const DiagramComparison& comparison, DiffKind state)
{
    std::vector<const PairNode*> result;
    for (const PairNode* node : PairNode::allNodes(comparison.root())) {
        if (node->state() == state)
            result.push_back(node);
    }
    return result;
}

DiagramComparisonOptions strictOptions()
{
    DiagramComparisonOptions options;
    return options; // no ignore lists
}

// A chart whose one state carries the given text, attached to "Block 0". The chart id 2 appears in
// the chart, in the link and in the state, and the three must stay equal for the state to reach
// the block; 4 and 10 are the ids of the link and the state. The text form of this part is
// appended to that of a generated model.
ChartBuilder fnChart(const QString& text)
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

class DiagramComparisonTest : public ::testing::Test
{
protected:
    // The running number gives each document of a test a file name of its own, m0.mdl, m1.mdl and
    // so on, even when two are made from the same bytes. The counter is a plain int, so documents
    // are to be opened from the test's own thread.
    std::unique_ptr<ModelDocument> text(const QByteArray& bytes)
    {
        return m_files.openText(QStringLiteral("m%1.mdl").arg(m_count++), bytes);
    }
    // Writes an archive with the model XML as its single entry and opens it. The path depends on
    // the name alone, so two archives of one test need different names, or the second would be
    // written where the first one lies.
    std::unique_ptr<ModelDocument> archive(const QByteArray& xml, const QString& name)
    {
        const QString path = m_files.path(name + QStringLiteral(".slx"));
        ModelBuilder::writeArchive(path, {{QString(ModelFormat::MODEL_ENTRY_NAME), xml}});
        return ModelFiles::open(path);
    }

    ModelFiles m_files;
    // GoogleTest creates a new fixture object for each test, so the numbering starts again at 0
    // every time.
    int m_count = 0;
};

// A comparison whose load is cancelled stops with the failure a cancelled comparison has, so
// that no time is spent on a result no one takes.
TEST_F(DiagramComparisonTest, ACancelledComparisonStops)
{
    const QByteArray bytes = ModelBuilder::generated(40).textForm();
    const auto left = text(bytes);
    const auto right = text(bytes);
    // The flag is set before the comparison starts, so the outcome does not depend on timing. The
    // constructor gets its address and can see a value written by another thread, hence the
    // atomic.
    std::atomic<bool> cancel {true};
    EXPECT_THROW(DiagramComparison(*left, *right, strictOptions(), &cancel),
                 Compare::ComparisonCancelled);
    // The same two documents are compared again, which shows that a cancelled attempt leaves them
    // usable.
    cancel = false;
    EXPECT_NO_THROW(DiagramComparison(*left, *right, strictOptions(), &cancel));
}

// Values that are missing or fail to parse are problems of their documents: the elements that
// hold them are still paired.
TEST_F(DiagramComparisonTest, ElementsWithUnreadableValuesArePaired)
{
    // The first block has a Position of three numbers instead of four, the second has no Position
    // at all. The rest is a complete model, so these values are all that is wrong with it.
    const QByteArray bytes = "Model {\n  Name \"m\"\n  System {\n    Name \"m\"\n"
                             "    Block {\n      BlockType Gain\n      Name \"three numbers\"\n"
                             "      Position [1, 2, 3]\n    }\n"
                             "    Block {\n      BlockType Gain\n      Name \"no position\"\n"
                             "    }\n  }\n}\n";
    const auto left = text(bytes);
    const auto right = text(bytes);
    const DiagramComparison comparison(*left, *right, strictOptions());
    for (const char* name : {"three numbers", "no position"}) {
        SCOPED_TRACE(name);
        const BlockElement* block = left->model().findBlock(QString::fromUtf8(name));
        ASSERT_NE(block, nullptr);
        const PairNode* pair = comparison.pairNodeOf(block);
        ASSERT_NE(pair, nullptr);
        // A block found on the left has a pair node even if it has no partner, so only a right
        // element proves that it was paired.
        EXPECT_NE(pair->right().as<DiagramElement>(), nullptr);
    }
}

// Equal bytes on both sides, loaded as two separate documents: every pair must be SAME, and the
// lookups by element must tell the two models apart even though their contents match.
TEST_F(DiagramComparisonTest, IdenticalModelsAreSameThroughout)
{
    const ModelBuilder model = ModelBuilder::generated(40);
    const QByteArray bytes = model.textForm() + fnChart(QStringLiteral("y = u;")).textForm();
    const auto left = text(bytes);
    const auto right = text(bytes);
    const DiagramComparison comparison(*left, *right, strictOptions());
    // Comparing two counts covers the whole tree at once: a single pair in another state makes the
    // first number smaller than the second.
    EXPECT_EQ(nodesIn(comparison, DiffKind::SAME).size(),
              PairNode::allNodes(comparison.root()).size())
        << treeText(comparison).toStdString();
    // Blocks, subsystems' insides and lines are paired; the chart block has no children.
    EXPECT_TRUE(treeText(comparison).contains(QStringLiteral("    block In1|In1 SAME")));
    const BlockElement* fn = left->model().findBlock(QStringLiteral("Block 0"));
    ASSERT_NE(comparison.pairNodeOf(fn), nullptr);
    EXPECT_TRUE(comparison.pairNodeOf(fn)->children().empty());
    // The chart's text is not shown as a child of the block but is reached through a text model,
    // looked up by the chart text that belongs to the block.
    EXPECT_NE(comparison.textModelOf(ChartLookup::chartTextOf(fn)), nullptr);
    EXPECT_EQ(comparison.sideOf(fn),
              Compare::DiffSide::RIGHT == comparison.sideOf(fn) ? Compare::DiffSide::RIGHT
                                                                : Compare::DiffSide::LEFT);
    // Both models hold an equal "Block 3", so the answer has to come from the model that owns the
    // element, not from its name or values.
    EXPECT_EQ(comparison.sideOf(right->model().findBlock(QStringLiteral("Block 3"))),
              Compare::DiffSide::RIGHT);
    EXPECT_EQ(comparison.sideOf(fn), Compare::DiffSide::LEFT);
}

TEST_F(DiagramComparisonTest, AModelAndItsArchiveTwinShowNoDifference)
{
    const ModelBuilder model = ModelBuilder::generated(40);
    // The doubled backslash puts a backslash and the letter n into the text, two characters and
    // not a line break. The chart text thus has an escaped line end that both forms have to bring
    // to the same value.
    const ChartBuilder part = fnChart(QStringLiteral("y = u;\\nz = 2;"));
    const auto left = text(model.textForm() + part.textForm());
    const auto right = archive(part.addTo(model.archiveXml()), model.modelName);
    const DiagramComparison comparison(*left, *right, strictOptions());
    // Collects the parameter rows that differ, to explain a failure. Rows that merely contain
    // changes are left out because the rows below them are visited and listed on their own.
    QString differing;
    for (const PairNode* node : PairNode::allNodes(comparison.root())) {
        if (const ParameterComparison* parameters = comparison.parameterComparisonOf(node)) {
            for (const PairNode* row : PairNode::allNodes(parameters->root())) {
                if (row->state() != DiffKind::SAME && row->state() != DiffKind::CONTAINS_CHANGES) {
                    const auto* l = row->left().as<Core::TreeNode>();
                    const auto* r = row->right().as<Core::TreeNode>();
                    differing += (l ? l->toString() : QStringLiteral("-")) + QLatin1Char('|')
                        + (r ? r->toString() : QStringLiteral("-")) + QLatin1Char('\n');
                }
            }
        }
    }
    // Below the model every pair is equal: values quoted in one form and bare in the other,
    // and the line ends the archive writes as one key, are no differences. (The model's own
    // entries differ: the archive gains its version first and lacks the saved charset.)
    const PairNode* modelPair = comparison.root()->child(0);
    // The two pairs not counted are the model pair, whose own entries differ, and the root above
    // it, which cannot be SAME while something below it differs.
    EXPECT_EQ(nodesIn(comparison, DiffKind::SAME).size(),
              PairNode::allNodes(comparison.root()).size() - 2)
        << differing.toStdString();
    for (const auto& child : modelPair->children())
        EXPECT_EQ(child->state(), DiffKind::SAME) << nameOf(child->left()).toStdString();
}

TEST_F(DiagramComparisonTest, PairsOfEqualScoreFollowTheFiles)
{
    // Equal models score every true pair alike: the pairs list blocks and lines as the files
    // do, and an unpaired right block comes after the pairs.
    const ModelBuilder model = Testing::flatModel(6);
    // The copy is taken before the insertion, so both variants share the same six blocks and
    // differ in the extra one alone.
    ModelBuilder extended = model;
    BlockSpec extra;
    extra.type = QStringLiteral("Gain");
    extra.name = QStringLiteral("Extra");
    extra.left = 900;
    extra.right = 930;
    // The new block is third in the right file, between "Block 1" and "Block 2". A list that
    // simply followed the right file would show it there, so its expected place after the pairs is
    // a real check.
    extended.root.blocks.insert(extended.root.blocks.begin() + 2, extra);
    const auto left = text(model.textForm());
    for (const bool withExtra : {false, true}) {
        SCOPED_TRACE(withExtra);
        const auto right = text((withExtra ? extended : model).textForm());
        const DiagramComparison comparison(*left, *right, strictOptions());
        QStringList order;
        for (const auto& child : comparison.root()->child(0)->children())
            order << nameOf(child->left()) + QLatin1Char('|') + nameOf(child->right());
        // With the extra block the expected order is the six block pairs, then "-|Extra", then the
        // five line pairs. The unpaired block closes the group of blocks and does not move behind
        // the lines.
        QStringList expected;
        for (int i = 0; i < 6; ++i)
            expected << QStringLiteral("Block %1|Block %1").arg(i);
        if (withExtra)
            expected << QStringLiteral("-|Extra");
        for (int i = 0; i < 5; ++i)
            expected << QStringLiteral("<line %1>|<line %1>").arg(i);
        EXPECT_EQ(order, expected) << treeText(comparison).toStdString();
    }
}

TEST_F(DiagramComparisonTest, LinesWithBranchesKeepTheirPlaceInTheFile)
{
    // A line with branches scores higher than a plain one; the pairs still follow the file.
    ModelBuilder model = Testing::flatModel(6);
    LineSpec& branched = model.root.lines[2];
    // The destination is cleared because the line now ends in its two branches, at port 1 of
    // "Block 3" and port 2 of "Block 5".
    branched.dstBlock.clear();
    branched.branches = {{QStringLiteral("Block 3"), QStringLiteral("1"), {}},
                         {QStringLiteral("Block 5"), QStringLiteral("2"), {}}};
    const auto left = text(model.textForm());
    const auto right = text(model.textForm());
    const DiagramComparison comparison(*left, *right, strictOptions());
    QStringList order;
    for (const auto& child : comparison.root()->child(0)->children()) {
        // The cast keeps the line pairs and drops the blocks. A pair without a left element is
        // dropped as well, which the comparison with five expected entries would reveal as a
        // missing line.
        if (dynamic_cast<const LineElement*>(DiagramComparison::elementOf(child->left())))
            order << nameOf(child->left()) + QLatin1Char('|') + nameOf(child->right());
    }
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("<line %1>|<line %1>").arg(i);
    EXPECT_EQ(order, expected) << treeText(comparison).toStdString();
}

TEST_F(DiagramComparisonTest, ArchiveCopiesUnderOtherNamesAreEqual)
{
    // The archive records no model name; the one made from the file name is not compared.
    const QByteArray xml = Testing::flatModel(4).archiveXml();
    const auto left = archive(xml, QStringLiteral("copy-one"));
    const auto right = archive(xml, QStringLiteral("copy-two"));
    // Makes sure that the two names really differ; with equal names the check below would prove
    // nothing about ignoring them.
    EXPECT_NE(left->model().name(), right->model().name());
    const DiagramComparison comparison(*left, *right, strictOptions());
    EXPECT_EQ(nodesIn(comparison, DiffKind::SAME).size(),
              PairNode::allNodes(comparison.root()).size())
        << treeText(comparison).toStdString();
}

TEST_F(DiagramComparisonTest, ARemovedBlockLeavesTheBlocksAfterItUnchanged)
{
    // The builder numbers SIDs by position, so the blocks after the gap differ in their SID
    // alone: ignored, as by default, that is no change.
    const ModelBuilder model = Testing::flatModel(8);
    ModelBuilder cut = model;
    cut.root.blocks.erase(cut.root.blocks.begin() + 3);
    // Lines that start or end at the removed block go with it, or the right model would hold lines
    // naming a block it does not have.
    std::erase_if(cut.root.lines, [](const Testing::LineSpec& line) {
        return line.srcBlock == QStringLiteral("Block 3")
            || line.dstBlock == QStringLiteral("Block 3");
    });
    const auto left = text(model.textForm());
    const auto right = text(cut.textForm());
    DiagramComparisonOptions options;
    // "Block 4" is the fifth block on the left and the fourth on the right, so its SID differs by
    // one place. With this entry ignored nothing else is left to tell the two apart.
    options.ignoredDiagramParameters = QStringList {QStringLiteral("SID")};
    const DiagramComparison comparison(*left, *right, options);
    std::map<QString, DiffKind> blockStates;
    for (const auto& child : comparison.root()->child(0)->children()) {
        // Only pairs with a left element of kind block are recorded, under the left name, so
        // "Block 3" is found here although it has no partner.
        if (kindName(DiagramComparison::elementOf(child->left())) == QStringLiteral("block"))
            blockStates[nameOf(child->left())] = child->state();
    }
    const QString tree = treeText(comparison);
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("Block %1").arg(i);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(blockStates[name], i == 3 ? DiffKind::ONE_SIDED : DiffKind::SAME)
            << tree.toStdString();
    }
}

TEST_F(DiagramComparisonTest, ARightOnlyBlockIsOneSidedBelowAContainingPair)
{
    ModelBuilder model = ModelBuilder::generated(20);
    // The left document is made before the model is changed, so the same builder can serve for
    // both sides.
    const auto left = text(model.textForm());
    BlockSpec extra;
    extra.type = QStringLiteral("Gain");
    extra.name = QStringLiteral("Extra");
    extra.left = 400;
    extra.right = 430;
    // "Block 9" is a subsystem, and the new block goes inside it, one level below the blocks of
    // the model.
    model.root.blocks[9].system->blocks.push_back(extra);
    const auto right = text(model.textForm());
    const DiagramComparison comparison(*left, *right, strictOptions());
    const auto oneSided = nodesIn(comparison, DiffKind::ONE_SIDED);
    ASSERT_EQ(oneSided.size(), 1u) << treeText(comparison).toStdString();
    EXPECT_TRUE(oneSided[0]->left().isNull());
    EXPECT_EQ(nameOf(oneSided[0]->right()), QStringLiteral("Extra"));
    // The new block alone is one-sided. The pair it lies in, and every pair from there up to the
    // root, reports that it contains a change, which keeps a path from the top of the tree to the
    // difference.
    EXPECT_EQ(oneSided[0]->parent()->state(), DiffKind::CONTAINS_CHANGES);
    EXPECT_EQ(nameOf(oneSided[0]->parent()->left()), QStringLiteral("Block 9"));
    EXPECT_EQ(comparison.root()->state(), DiffKind::CONTAINS_CHANGES);
}

// Each case adds entries to "Block 2" on one or both sides and states what becomes of the block's
// pair under a given ignore list.
TEST_F(DiagramComparisonTest, IgnoreListsDecideWhichParameterDifferencesCount)
{
    const ModelBuilder model = ModelBuilder::generated(5);
    const QByteArray base = model.textForm();
    // The extra text is placed right after this entry and so becomes part of the block.
    // QByteArray::replace changes every occurrence, so the anchor has to be text found in this
    // block alone; the closing quote keeps longer names such as "Block 20" out.
    const QByteArray anchor = "Name \"Block 2\"";
    struct Case
    {
        const char* name;
        QByteArray leftExtra;
        QByteArray rightExtra;
        QStringList ignored;
        DiffKind state;
    };
    // The cases set the reach of an ignored name. An ignored entry does not count when changed,
    // when present on one side, or when inside a section. An ignored section hides differences
    // within it when both sides have it, but a section on one side alone is a change even if its
    // name is listed. In the deeper case Gain is ignored, yet Other goes from 1 to 2 and keeps the
    // block changed.
    const Case cases[] = {
        {"changed value", "\n Gain \"2\"", "\n Gain \"3\"", {}, DiffKind::CHANGED},
        {"ignored value",
         "\n Gain \"2\"",
         "\n Gain \"3\"",
         {QStringLiteral("Gain")},
         DiffKind::SAME},
        {"ignored one-sided", "", "\n Gain \"3\"", {QStringLiteral("Gain")}, DiffKind::SAME},
        {"other key", "", "\n Gain \"3\"", {QStringLiteral("Other")}, DiffKind::CHANGED},
        {"one-sided section",
         "",
         "\n Mask {\n  Gain \"1\"\n }",
         {QStringLiteral("Mask")},
         DiffKind::CHANGED},
        {"inside a section",
         "\n Mask {\n  Gain \"1\"\n }",
         "\n Mask {\n  Gain \"2\"\n }",
         {},
         DiffKind::CHANGED},
        {"ignored inside a section",
         "\n Mask {\n  Gain \"1\"\n }",
         "\n Mask {\n  Gain \"2\"\n }",
         {QStringLiteral("Gain")},
         DiffKind::SAME},
        {"deeper inside a section",
         "\n Mask {\n  Dialog {\n   Gain \"1\"\n   Other \"1\"\n  }\n }",
         "\n Mask {\n  Dialog {\n   Gain \"2\"\n   Other \"2\"\n  }\n }",
         {QStringLiteral("Gain")},
         DiffKind::CHANGED},
        {"an ignored section",
         "\n Mask {\n  Gain \"1\"\n }",
         "\n Mask {\n  Gain \"2\"\n }",
         {QStringLiteral("Mask")},
         DiffKind::SAME},
        {"quotes alone", "\n Gain 2", "\n Gain \"2\"", {}, DiffKind::SAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The replacement works in place, so it is done on a copy: base has to stay as it is for
        // the other side and the following cases.
        const auto left = text(QByteArray(base).replace(anchor, QByteArray(anchor + c.leftExtra)));
        const auto right
            = text(QByteArray(base).replace(anchor, QByteArray(anchor + c.rightExtra)));
        DiagramComparisonOptions options;
        options.ignoredDiagramParameters = c.ignored;
        // The same names in the chart list change nothing for blocks.
        options.ignoredChartParameters = QStringList {QStringLiteral("Gain")};
        const DiagramComparison comparison(*left, *right, options);
        const PairNode* node
            = comparison.pairNodeOf(left->model().findBlock(QStringLiteral("Block 2")));
        ASSERT_NE(node, nullptr);
        // A difference in a block's own parameters, even one deep inside a section, makes the
        // block itself CHANGED. CONTAINS_CHANGES is for pairs whose difference lies in a child
        // element.
        EXPECT_EQ(node->state(), c.state) << treeText(comparison).toStdString();
    }
}

// The text of a chart belongs to its block and not to a child pair, so a difference in it shows as
// the state of the block. The ignore lists for parameters do not reach it; only the whitespace
// option does.
TEST_F(DiagramComparisonTest, DifferingChartTextsKeepABlockChanged)
{
    const ModelBuilder model = ModelBuilder::generated(5);
    struct Case
    {
        const char* name;
        const char* rightText;
        bool ignoreWhitespace;
        DiffKind state;
    };
    // The second and third case differ from the left text in blanks alone. Counted, two trailing
    // blanks are enough for a change; ignored, blanks on both ends make no difference.
    const Case cases[] = {
        {"other text", "y = 2*u;", false, DiffKind::CHANGED},
        {"blanks, counted", "y = u;  ", false, DiffKind::CHANGED},
        {"blanks, ignored", "  y = u;  ", true, DiffKind::SAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto left = text(model.textForm() + fnChart(QStringLiteral("y = u;")).textForm());
        const auto right
            = text(model.textForm() + fnChart(QString::fromLatin1(c.rightText)).textForm());
        DiagramComparisonOptions options;
        options.ignoreWhitespace = c.ignoreWhitespace;
        // Every parameter difference is ignorable; the text still counts.
        options.ignoredDiagramParameters = QStringList {QStringLiteral("script")};
        options.ignoredChartParameters = QStringList {QStringLiteral("script")};
        const DiagramComparison comparison(*left, *right, options);
        const BlockElement* fn = left->model().findBlock(QStringLiteral("Block 0"));
        EXPECT_EQ(comparison.pairNodeOf(fn)->state(), c.state)
            << treeText(comparison).toStdString();
    }
}

// A chart with two states and one transition, attached to "Block 1". The bounds of the first state
// and the label position of the transition are left to the caller, so that two charts can differ
// in just these values. The transition names the states by their ids, 10 and 11, and has to be
// changed along with them.
ChartBuilder stateChart(const QString& elementBounds, const QString& labelPosition)
{
    ChartBuilder part;
    part.modelName = QStringLiteral("generated");
    part.charts.push_back({2, QStringLiteral("generated/Block 1"), {}});
    part.link(4, QStringLiteral("Block 1"), 2);
    // The reference points into the first element of part.charts, so no further chart may be added
    // while it is in use: growing the vector could move that element.
    auto& objects = part.charts[0].objects;
    objects.push_back(ChartBuilder::element(10, 2, QStringLiteral("Idle"), elementBounds));
    objects.push_back(
        ChartBuilder::element(11, 2, QStringLiteral("Busy"), QStringLiteral("[200 0 50 50]")));
    ChartItem go = ChartBuilder::transition(20, 2, 10, 11, QStringLiteral("go"),
                                            QStringLiteral("[60 10 5 5]"));
    // The label position is addressed by its place, the third value that ChartBuilder::transition
    // writes. If the builder's order changes, this index has to follow, or another value is
    // overwritten. The change is made before the push below, which stores a copy.
    go.values[2].second = labelPosition;
    objects.push_back(go);
    return part;
}

TEST_F(DiagramComparisonTest, ChartObjectsAreJudgedByTheChartIgnoreListAndTheirEnds)
{
    // The element's bounds and the transition's label position differ.
    const QByteArray model = ModelBuilder::generated(5).textForm();
    // The sides differ in two values: the first state is 50 wide here and 60 on the right, and the
    // label moves from [3 4] to [30 40]. The ids and the ends of the transition are the same.
    const auto left = text(
        model + stateChart(QStringLiteral("[0 0 50 50]"), QStringLiteral("[3 4]")).textForm());
    const auto right = text(
        model + stateChart(QStringLiteral("[0 0 60 50]"), QStringLiteral("[30 40]")).textForm());
    struct Case
    {
        const char* name;
        QStringList diagramIgnored;
        QStringList chartIgnored;
        bool byConnections;
        DiffKind element;
        DiffKind transition;
    };
    // The second case shows that the diagram list has no say over chart objects: the state stays
    // changed, and the transition is equal because it is judged by its ends, 10 to 11 on both
    // sides. In the third case the chart list covers the state's bounds, but the transition's
    // difference is stored under another key and still counts.
    const Case cases[] = {
        {"strict", {}, {}, false, DiffKind::CHANGED, DiffKind::CHANGED},
        {"in the diagram list only",
         {QStringLiteral("position")},
         {},
         true,
         DiffKind::CHANGED,
         DiffKind::SAME},
        {"in the chart list",
         {},
         {QStringLiteral("position")},
         false,
         DiffKind::SAME,
         DiffKind::CHANGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramComparisonOptions options;
        options.ignoredDiagramParameters = c.diagramIgnored;
        options.ignoredChartParameters = c.chartIgnored;
        options.transitionsByConnections = c.byConnections;
        const DiagramComparison comparison(*left, *right, options);
        const ChartSection& chart = left->chart();
        EXPECT_EQ(comparison.pairNodeOf(chart.elements()[0].get())->state(), c.element)
            << treeText(comparison).toStdString();
        EXPECT_EQ(comparison.pairNodeOf(chart.transitions()[0].get())->state(), c.transition)
            << treeText(comparison).toStdString();
        // The second state is identical on both sides and has to be SAME under every set of
        // options, so a difference does not spill over to its neighbours.
        EXPECT_EQ(comparison.pairNodeOf(chart.elements()[1].get())->state(), DiffKind::SAME);
        const BlockElement* block = left->model().findBlock(QStringLiteral("Block 1"));
        // Unlike a chart with nothing but a text, this one puts its objects below the block as
        // child pairs. The block therefore contains the changes and is not changed itself, and it
        // becomes SAME only when both objects are.
        EXPECT_EQ(comparison.pairNodeOf(block)->state(),
                  c.element == DiffKind::SAME && c.transition == DiffKind::SAME
                      ? DiffKind::SAME
                      : DiffKind::CONTAINS_CHANGES);
    }
}

/// The default ignore lists, as a new user has them.
DiagramComparisonOptions defaultOptions()
{
    return DiagramComparisonOptions::from(DiagramDifferSettings(), false);
}

// Library-linked blocks of recent archives keep their values in an instance section: a
// sample time changed there is a change of the block, as one of its own entries would be,
// while a block that only moved stays equal.
TEST_F(DiagramComparisonTest, AValueChangedInsideALinkedBlocksInstanceSectionIsAChange)
{
    ModelBuilder model = ModelBuilder::generated(5);
    const QByteArray xml = model.archiveXml();
    // The shape recent releases write for a block linked to a library block.
    const auto linked = [&](const QString& firstTime, const QString& secondTime, int shift) {
        QString form = QString::fromUtf8(xml);
        for (const auto& [name, time] : {std::pair {QStringLiteral("Block 1"), firstTime},
                                         std::pair {QStringLiteral("Block 2"), secondTime}}) {
            const QString block = QStringLiteral("<Block BlockType=\"Gain\" Name=\"%1\"").arg(name);
            const qsizetype at = form.indexOf(block);
            // Two characters are added to step over the bracket and the line break, so the new
            // entries start right behind the block's opening tag, as its first children.
            const qsizetype end = form.indexOf(QStringLiteral(">\n"), at) + 2;
            form.insert(end,
                        QStringLiteral("<P Name=\"SourceBlock\">simulink/Discrete/Unit Delay</P>\n"
                                       "<P Name=\"SourceType\">Unit Delay</P>\n"
                                       "<InstanceData>\n"
                                       "<P Name=\"InitialCondition\">0</P>\n"
                                       "<P Name=\"SampleTime\">%1</P>\n"
                                       "</InstanceData>\n")
                            .arg(time));
            // The tag is rewritten after the insertion on purpose. The insertion lies behind the
            // tag and leaves its position valid, while the new type is longer than the old one and
            // would have made the insertion point wrong.
            form.replace(at, block.size(),
                         QStringLiteral("<Block BlockType=\"Reference\" Name=\"%1\"").arg(name));
        }
        // With a shift of 40 the entry becomes [90, 0, 120, 30], a pure move that keeps the size;
        // with 0 it stays as it was.
        form.replace(QStringLiteral("<P Name=\"Position\">[50, 0, 80, 30]</P>"),
                     QStringLiteral("<P Name=\"Position\">[%1, 0, %2, 30]</P>")
                         .arg(50 + shift)
                         .arg(80 + shift));
        return form.toUtf8();
    };
    const auto left = archive(linked(QStringLiteral("0.01"), QStringLiteral("0.01"), 0),
                              QStringLiteral("before"));
    // "Block 1" keeps the sample time 0.01, while that of "Block 2" goes from 0.01 to 0.1, so a
    // single value inside an instance section differs.
    const auto right = archive(linked(QStringLiteral("0.01"), QStringLiteral("0.1"), 40),
                               QStringLiteral("after"));
    const DiagramComparison comparison(*left, *right, defaultOptions());
    const PairNode* moved
        = comparison.pairNodeOf(left->model().findBlock(QStringLiteral("Block 1")));
    const PairNode* changed
        = comparison.pairNodeOf(left->model().findBlock(QStringLiteral("Block 2")));
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(moved->state(), DiffKind::SAME) << treeText(comparison).toStdString();
    EXPECT_EQ(changed->state(), DiffKind::CHANGED) << treeText(comparison).toStdString();
    // The sample time is the one thing that may show up as changed. The pairs above it do not
    // count here, as they are in the state CONTAINS_CHANGES.
    ASSERT_EQ(nodesIn(comparison, DiffKind::CHANGED).size(), 1u)
        << treeText(comparison).toStdString();
}

// A block inserted before a row of delays moves them all one place on: each delay keeps
// its partner of the same name and SID, though the next one's name differs in one digit and
// now stands where it stood.
TEST_F(DiagramComparisonTest, SameNamedBlocksArePairedBeforeSimilarOnes)
{
    // Builds the row of five delays, with or without a block in front. "Gain" is just the name of
    // the inserted block: the loop below gives it the same type and size as the delays, so that it
    // could be mistaken for one of them.
    const auto row = [](bool inserted) {
        ModelBuilder model;
        model.modelName = QStringLiteral("delays");
        int place = 0;
        if (inserted)
            model.root.blocks.push_back(Testing::lonelyBlock(QStringLiteral("Gain"), 0));
        for (const QString& name : {QStringLiteral("Unit Delay"), QStringLiteral("Unit Delay1"),
                                    QStringLiteral("Unit Delay2"), QStringLiteral("Unit Delay3"),
                                    QStringLiteral("Unit Delay4")})
            model.root.blocks.push_back(Testing::lonelyBlock(name, 0));
        for (BlockSpec& block : model.root.blocks) {
            block.type = QStringLiteral("UnitDelay");
            // Each block stands 100 further right than the one before. With the insertion "Unit
            // Delay" moves from 0 to 100, exactly where "Unit Delay1" is on the other side, so
            // position speaks for the wrong partner.
            block.left = 100 * place++;
            block.top = 50;
            block.right = block.left + 30;
            block.bottom = 80;
        }
        // Connects each block to the next, which makes the neighbours as misleading as the
        // positions: on the right a line leads into "Unit Delay", which on the left is the start
        // of the row.
        for (std::size_t i = 1; i < model.root.blocks.size(); ++i) {
            model.root.lines.push_back({QString(),
                                        model.root.blocks[i - 1].name,
                                        QStringLiteral("1"),
                                        model.root.blocks[i].name,
                                        QStringLiteral("1"),
                                        QString(),
                                        {}});
        }
        // The modelling tool gives a new block the next free SID; the others keep theirs.
        QString form = QString::fromUtf8(model.textForm());
        for (std::size_t i = 0; i < model.root.blocks.size(); ++i) {
            // Gives each delay the same SID in both forms. "Unit Delay" is at index 0 without the
            // insertion and gets 0 + 1, and at index 1 with it and gets 1. The inserted block gets
            // 9, which none of the delays has.
            const int key = inserted ? (i == 0 ? 9 : int(i)) : int(i) + 1;
            // The closing quote after the name is part of the pattern, so "Unit Delay" does not
            // match the entries of "Unit Delay1" and the others.
            const QRegularExpression sid(
                QStringLiteral("(Name \"%1\"\\s+SID \")\\d+\"")
                    .arg(QRegularExpression::escape(model.root.blocks[i].name)));
            // The pattern has a single group, so \1 followed by a digit is read as that group and
            // then the digit: \19 gives the matched text and a 9, not a group 19.
            form.replace(sid, QStringLiteral("\\1%1\"").arg(key));
        }
        return form.toUtf8();
    };
    const auto left = text(row(false));
    const auto right = text(row(true));
    const DiagramComparison comparison(*left, *right, defaultOptions());
    QStringList blocks;
    for (const auto& child : comparison.root()->child(0)->children()) {
        // The inserted block has no left element, so the kind has to be taken from the right one,
        // or the filter would drop it.
        const Tree::Element any = child->left().isNull() ? child->right() : child->left();
        if (kindName(DiagramComparison::elementOf(any)) == QStringLiteral("block"))
            blocks << nameOf(child->left()) + QLatin1Char('|') + nameOf(child->right())
                    + QLatin1Char(' ') + QString::fromLatin1(Core::enumName(child->state()));
    }
    // Both lists are sorted because this test is about who is paired with whom; the order of the
    // pairs is the subject of others.
    blocks.sort();
    QStringList expected {
        QStringLiteral("-|Gain ONE_SIDED"),
        QStringLiteral("Unit Delay|Unit Delay SAME"),
        QStringLiteral("Unit Delay1|Unit Delay1 SAME"),
        QStringLiteral("Unit Delay2|Unit Delay2 SAME"),
        QStringLiteral("Unit Delay3|Unit Delay3 SAME"),
        QStringLiteral("Unit Delay4|Unit Delay4 SAME"),
    };
    expected.sort();
    EXPECT_EQ(blocks, expected) << treeText(comparison).toStdString();
}

// Annotations brought to the front or sent back differ in their drawing order alone: the
// default ignore list applies to them as to blocks, so "next difference" skips them.
TEST_F(DiagramComparisonTest, AnnotationsDifferingInIgnoredParametersAreSame)
{
    ModelBuilder model = ModelBuilder::generated(5);
    model.root.annotations.push_back({QStringLiteral("Controller"), 100, 200});
    model.root.annotations.push_back({QStringLiteral("Plant"), 300, 200});
    const QByteArray xml = model.archiveXml();
    // Adds a drawing order to both annotations by inserting an entry after each name, and replaces
    // the text of the second one. The replaced strings include the whole name entry, so no other
    // text in the XML is touched by accident.
    const auto ordered = [&](int first, int second, const QString& plantText) {
        QString form = QString::fromUtf8(xml);
        form.replace(QStringLiteral("<P Name=\"Name\">Controller</P>\n"),
                     QStringLiteral("<P Name=\"Name\">Controller</P>\n<P Name=\"ZOrder\">%1</P>\n")
                         .arg(first));
        form.replace(QStringLiteral("<P Name=\"Name\">Plant</P>\n"),
                     QStringLiteral("<P Name=\"Name\">%1</P>\n<P Name=\"ZOrder\">%2</P>\n")
                         .arg(plantText)
                         .arg(second));
        return form.toUtf8();
    };
    // Both annotations get a new drawing order, -1 to -3 and -2 to -4, but only the second also
    // gets a new text. The first shows that the ignored entry does not count, the second that a
    // real change next to it still does.
    const auto left = archive(ordered(-1, -2, QStringLiteral("Plant")), QStringLiteral("before"));
    const auto right
        = archive(ordered(-3, -4, QStringLiteral("Plant model")), QStringLiteral("after"));
    const DiagramComparison comparison(*left, *right, defaultOptions());
    QStringList states;
    for (const auto& child : comparison.root()->child(0)->children()) {
        if (kindName(DiagramComparison::elementOf(child->left())) == QStringLiteral("annotation"))
            states << nameOf(child->left()) + QLatin1Char(' ')
                    + QString::fromLatin1(Core::enumName(child->state()));
    }
    // The names come from the left side. "Plant" and "Plant model" are thus still one pair in
    // spite of the different text, reported as changed and not as two one-sided annotations.
    EXPECT_EQ(states,
              (QStringList {QStringLiteral("Controller SAME"), QStringLiteral("Plant CHANGED")}))
        << treeText(comparison).toStdString();
    ASSERT_EQ(nodesIn(comparison, DiffKind::CHANGED).size(), 1u)
        << treeText(comparison).toStdString();
}

// The chart of stateChart as the modelling tool numbers it: the chart, its objects and the
// link each get the ids it assigns from `chartId` and `firstId` on.
ChartBuilder numberedChart(int chartId, int firstId)
{
    ChartBuilder part;
    part.modelName = QStringLiteral("generated");
    part.charts.push_back({chartId, QStringLiteral("generated/Block 1"), {}});
    part.link(firstId + 5, QStringLiteral("Block 1"), chartId);
    const QString view = QString::number(chartId);
    auto& objects = part.charts[0].objects;
    objects.push_back(ChartBuilder::element(firstId, chartId, QStringLiteral("Idle"),
                                            QStringLiteral("[0 0 50 50]")));
    objects.push_back(ChartBuilder::element(firstId + 1, chartId, QStringLiteral("Busy"),
                                            QStringLiteral("[200 0 50 50]")));
    objects.push_back(ChartBuilder::transition(firstId + 2, chartId, firstId, firstId + 1,
                                               QStringLiteral("go"),
                                               QStringLiteral("[60 10 5 5]")));
    // Every object, the transition included, stores the id of the chart as a value, so a new chart
    // number changes the parameters of all of them.
    for (ChartItem& object : objects)
        object.values.emplace_back(QString(ModelFormat::TRANSITION_VIEW_KEY), view);
    // The two states also name the chart and each other here: for 2 and 10 the values are [2 0 0
    // 11] and [2 0 10 0]. Renumbering therefore changes entries that are not ids of the state
    // itself.
    objects[0].values.emplace_back(QStringLiteral("treeNode"),
                                   QStringLiteral("[%1 0 0 %2]").arg(chartId).arg(firstId + 1));
    objects[1].values.emplace_back(QStringLiteral("treeNode"),
                                   QStringLiteral("[%1 0 %2 0]").arg(chartId).arg(firstId));
    return part;
}

// Nothing but ids differs between the two sides. The default ignore lists have to hide that
// completely, in the text form as well as in the archive form.
TEST_F(DiagramComparisonTest, AChartRenumberedOnSavingShowsNoChangeByDefault)
{
    const ModelBuilder model = ModelBuilder::generated(5);
    const std::pair<std::unique_ptr<ModelDocument>, std::unique_ptr<ModelDocument>> forms[] = {
        {text(model.textForm() + numberedChart(2, 10).textForm()),
         text(model.textForm() + numberedChart(7, 30).textForm())},
        {archive(numberedChart(2, 10).addTo(model.archiveXml()), QStringLiteral("before")),
         archive(numberedChart(7, 30).addTo(model.archiveXml()), QStringLiteral("after"))},
    };
    for (const auto& [left, right] : forms) {
        // Checks that the charts put together by hand load without complaint, so that a slip in
        // their numbering shows up here and not as a puzzling state further down.
        ASSERT_FALSE(left->hasProblems()) << Testing::problemText(*left).toStdString();
        ASSERT_FALSE(right->hasProblems()) << Testing::problemText(*right).toStdString();
        const DiagramComparison comparison(
            *left, *right, DiagramComparisonOptions::from(DiagramDifferSettings(), false));
        EXPECT_TRUE(nodesIn(comparison, DiffKind::CHANGED).empty())
            << treeText(comparison).toStdString();
        // Keeps the loop that follows from passing on an empty list.
        ASSERT_EQ(left->chart().elements().size(), 2u);
        for (const auto& element : left->chart().elements())
            EXPECT_EQ(comparison.pairNodeOf(element.get())->state(), DiffKind::SAME);
        // The ids are all that differs: with no ignore list the states are changed.
        const DiagramComparison strict(*left, *right, strictOptions());
        EXPECT_EQ(strict.pairNodeOf(left->chart().elements()[0].get())->state(), DiffKind::CHANGED);
    }
}

TEST_F(DiagramComparisonTest, LinesJoiningTheSamePortsAreSameWhileTheSwitchIsOn)
{
    const ModelBuilder model = ModelBuilder::generated(5);
    QByteArray moved = model.textForm();
    // All four lines of the model have this route, and the replacement changes each of them, so
    // the sides differ in the points of every line and in nothing else.
    moved.replace("Points [10, 0; 0, 10]", "Points [40, 0; 0, 40]");
    const auto left = text(model.textForm());
    const auto right = text(moved);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        DiagramComparisonOptions options;
        options.linesByConnections = on;
        const DiagramComparison comparison(*left, *right, options);
        const auto changed = nodesIn(comparison, DiffKind::CHANGED);
        // With the switch on, the same ends are enough and no line is changed. With it off the
        // parameters are compared, and the four different routes give four changed pairs.
        EXPECT_EQ(changed.size(), on ? 0u : 4u) << treeText(comparison).toStdString();
        for (const PairNode* node : changed)
            EXPECT_EQ(kindName(DiagramComparison::elementOf(node->left())), QStringLiteral("line"));
    }
}

// A line moved to another source, as when a switch before a chart's input is replaced by a
// reading block, keeps its route and parameters: the pair is still a change, whether the
// lines are judged by their connections or by their parameters.
TEST_F(DiagramComparisonTest, ALineJoiningOtherBlocksIsChangedThoughItsParametersAreEqual)
{
    const ModelBuilder model = Testing::flatModel(4);
    ModelBuilder moved = model;
    // The blocks are joined in a row, so one line starts at "Block 2", the third one. It now runs
    // from "Block 0" to "Block 3", and its other values are left alone.
    for (LineSpec& line : moved.root.lines) {
        if (line.srcBlock == QStringLiteral("Block 2"))
            line.srcBlock = QStringLiteral("Block 0");
    }
    const auto left = archive(model.archiveXml(), QStringLiteral("before"));
    const auto right = archive(moved.archiveXml(), QStringLiteral("after"));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        DiagramComparisonOptions options = defaultOptions();
        options.linesByConnections = on;
        const DiagramComparison comparison(*left, *right, options);
        QStringList lines;
        for (const auto& child : comparison.root()->child(0)->children()) {
            if (kindName(DiagramComparison::elementOf(child->left())) == QStringLiteral("line"))
                lines << QString::fromLatin1(Core::enumName(child->state()));
        }
        // The first two lines are untouched. The third is one changed pair, not a removed and an
        // added line, since it is still paired although its source is another block.
        EXPECT_EQ(lines,
                  (QStringList {QStringLiteral("SAME"), QStringLiteral("SAME"),
                                QStringLiteral("CHANGED")}))
            << treeText(comparison).toStdString();
    }
}

TEST_F(DiagramComparisonTest, ALineFromAnotherOutputOfAPairedBlockIsStillPaired)
{
    // The source scores 0.5 instead of 1 and the destination 1: the lines pair, and the
    // changed port keeps the pair changed.
    ModelBuilder rightModel = ModelBuilder::generated(3);
    // The line still joins the same two blocks, but leaves the first one at output 2. Lines judged
    // by their connections are compared by port as well, so this counts as a change.
    rightModel.root.lines[0].srcPort = QStringLiteral("2");
    const auto left = text(ModelBuilder::generated(3).textForm());
    const auto right = text(rightModel.textForm());
    const DiagramComparison comparison(*left, *right, DiagramComparisonOptions {});
    const QString tree = treeText(comparison);
    EXPECT_TRUE(tree.contains(QStringLiteral("line <line 0>|<line 0> CHANGED")))
        << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("line <line 1>|<line 1> SAME"))) << tree.toStdString();
}

TEST_F(DiagramComparisonTest, OpenLinesScoreAHalfAndPair)
{
    // Lines without source and destination on both sides.
    QByteArray bytes = ModelBuilder::generated(3).textForm();
    const QByteArray anchor = "    Line {";
    bytes.insert(bytes.indexOf(anchor), "    Line {\n      Points [0, 0; 5, 5]\n    }\n");
    QByteArray moved = bytes;
    moved.replace("Points [0, 0; 5, 5]", "Points [9, 9]");
    const auto left = text(bytes);
    const auto right = text(moved);
    const DiagramComparison comparison(*left, *right, DiagramComparisonOptions {});
    const QString tree = treeText(comparison);
    // The two routes differ, yet the lines join the same ends, namely none, so the pair is equal.
    // The check for one-sided pairs below makes sure that the other lines, now one place further
    // on, have kept their partners too.
    EXPECT_TRUE(tree.contains(QStringLiteral("line <line 0>|<line 0> SAME"))) << tree.toStdString();
    EXPECT_EQ(nodesIn(comparison, DiffKind::ONE_SIDED).size(), 0u) << tree.toStdString();
}

// Tests the two rules that a parameter tree is built on: the matcher decides which rows belong
// together, the equality whether the values of a pair differ. Two entries of one key can thus be
// paired and still be unequal.
TEST(ParameterNodeMatcherTest, PairsRowsByTypeNameAndIdentifyingEntry)
{
    Core::TreeNode root(nullptr, QStringLiteral("root"));
    // Makes a section below the root with one entry, or an empty one if no key is given. The empty
    // one stands for a section that lacks its identifying entry.
    const auto section = [&](const char* name, const char* key, const char* value) {
        auto* node = new Core::TreeNode(&root, QString::fromLatin1(name));
        if (key)
            new Core::KeyValueLeaf(node, QString::fromLatin1(key), QString::fromLatin1(value));
        return node;
    };
    auto* port1 = section("Port", "PortNumber", "1");
    auto* port1Quoted = section("Port", "PortNumber", "\"1\"");
    auto* port2 = section("Port", "PortNumber", "2");
    auto* portBare = section("Port", nullptr, nullptr);
    auto* mask = section("Mask", "PortNumber", "1");
    auto* mask2 = section("Mask", "PortNumber", "2");
    auto* gain = new Core::KeyValueLeaf(&root, QStringLiteral("Gain"), QStringLiteral("1"));
    auto* gainQuoted
        = new Core::KeyValueLeaf(&root, QStringLiteral("Gain"), QStringLiteral("\"1\""));
    auto* gain2 = new Core::KeyValueLeaf(&root, QStringLiteral("Gain"), QStringLiteral("2"));
    auto* other = new Core::TreeNode(&root, QStringLiteral("Gain"));
    const auto h = [](const Core::TreeNode* node) {
        return DetailsContentProvider::handle(node);
    };
    struct Case
    {
        const char* name;
        Tree::Element left;
        Tree::Element right;
        bool paired;
    };
    // The rule for identified sections is not symmetric: a left section without the entry pairs
    // with one that has it, but not the other way round. Mask is not identified by PortNumber, so
    // there the different values do not matter. A value in quotes identifies the same section as
    // the bare one. A null handle on the left pairs with nothing and does not throw.
    const Case cases[] = {
        {"same identifying entry", h(port1), h(port1Quoted), true},
        {"other identifying entry", h(port1), h(port2), false},
        {"left without the entry", h(portBare), h(port2), true},
        {"right without the entry", h(port1), h(portBare), false},
        {"a section not identified", h(mask), h(mask2), true},
        {"other names", h(mask), h(port1), false},
        {"entries of one key", h(gain), h(gain2), true},
        {"an entry and a section of its name", h(gain), h(other), false},
        {"none", Tree::Element(), h(gain), false},
    };
    const ParameterNodeMatcher matcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matcher.equal(c.left, c.right), c.paired);
    }
    const ParameterEquality equality;
    EXPECT_TRUE(equality.equal(h(gain), h(gainQuoted)));
    EXPECT_FALSE(equality.equal(h(gain), h(gain2)));
    // Sections are equal for this check even when their entries differ, as the rows below them are
    // compared on their own.
    EXPECT_TRUE(equality.equal(h(port1), h(port2)));
    // The address of an int makes a handle that is neither null nor a parameter row. Unlike the
    // null handle in the cases above, it is rejected with an exception.
    int unknown = 0;
    EXPECT_THROW(matcher.equal(Tree::Element::of(&unknown), h(gain)), Core::IllegalArgument);
}

TEST_F(DiagramComparisonTest, TwoComparisonsBuiltAtOnceEqualSequentialBuilds)
{
    // Each comparison reads documents of its own, as each viewer does: typed values are
    // parsed on first use by the thread that owns their model.
    ModelBuilder model = ModelBuilder::generated(200);
    const QByteArray leftBytes = model.textForm();
    // The lines at 36 and 37 end and start at the block with index 37, so they have to take over
    // its new name, or they would refer to a block that no longer exists.
    model.root.blocks[37].name = QStringLiteral("Changed");
    model.root.lines[36].dstBlock = QStringLiteral("Changed");
    model.root.lines[37].srcBlock = QStringLiteral("Changed");
    const QByteArray rightBytes = model.textForm();
    const auto a = text(leftBytes);
    const auto b = text(rightBytes);
    // Both directions are built one after the other first, as the reference for the parallel
    // builds. The swapped pair makes the two threads do different work.
    const QString first = treeText(DiagramComparison(*a, *b, DiagramComparisonOptions {}));
    const QString second = treeText(DiagramComparison(*b, *a, DiagramComparisonOptions {}));
    // The documents are opened here, before the threads start, because the fixture's counter is
    // not protected. Each thread then gets two documents that nothing else uses.
    const auto a1 = text(leftBytes);
    const auto b1 = text(rightBytes);
    const auto a2 = text(leftBytes);
    const auto b2 = text(rightBytes);
    QString parallelFirst;
    QString parallelSecond;
    std::thread one([&] {
        parallelFirst = treeText(DiagramComparison(*a1, *b1, DiagramComparisonOptions {}));
    });
    std::thread two([&] {
        parallelSecond = treeText(DiagramComparison(*b2, *a2, DiagramComparisonOptions {}));
    });
    // Each thread writes to a string of its own, and the strings are read only after both joins,
    // so they need no lock.
    one.join();
    two.join();
    // Drops the first line of the tree, the root with the names of the two files. These differ
    // from run to run because every document gets a new number, while all lines below must match.
    const auto withoutFiles = [](QString tree) {
        return tree.section(QLatin1Char('\n'), 1);
    };
    EXPECT_EQ(withoutFiles(parallelFirst), withoutFiles(first));
    EXPECT_EQ(withoutFiles(parallelSecond), withoutFiles(second));
    // Makes sure that the compared trees contain a difference at all. The text does not match the
    // state CONTAINS_CHANGES, which ends in another letter.
    EXPECT_TRUE(first.contains(QStringLiteral("CHANGED")));
}

TEST_F(DiagramComparisonTest, AnElementOfNeitherModelHasNoSide)
{
    const QByteArray bytes = ModelBuilder::generated(3).textForm();
    const auto left = text(bytes);
    const auto right = text(bytes);
    // A third document with the same content. Its "Block 1" is equal to those of both sides, so
    // the exception shows that an element is recognised by its model and not by its values.
    const auto other = text(bytes);
    const DiagramComparison comparison(*left, *right, DiagramComparisonOptions {});
    EXPECT_THROW(comparison.sideOf(other->model().findBlock(QStringLiteral("Block 1"))),
                 Core::IllegalArgument);
}

// A large generated pair, one side as text and the other as an archive, compared with the default
// options. Exact counts catch both a missed change and a false one, which a check for single
// elements would let through.
TEST_F(DiagramComparisonTest, AGeneratedPairShowsExactlyItsKnownChanges)
{
    const ModelBuilder model = Testing::pairLeft(1000);
    const auto left = text(model.textForm());
    const auto right = archive(Testing::pairRight(model).archiveXml(), model.modelName);
    const DiagramComparison comparison(
        *left, *right, DiagramComparisonOptions::from(DiagramDifferSettings(), false));
    // For each kind of element, the number of pairs in each state. A new entry of the map starts
    // with four zeros, and the value of the state is used as the index, so the array needs a slot
    // for every state and the expected numbers follow the order of the enumeration.
    std::map<QString, std::array<int, 4>> counts;
    for (const PairNode* node : PairNode::allNodes(comparison.root())) {
        const DiagramElement* element = DiagramComparison::elementOf(node->left());
        if (!element)
            element = DiagramComparison::elementOf(node->right());
        ++counts[kindName(element)][std::size_t(node->state())];
    }
    // SAME, CHANGED, ONE_SIDED, CONTAINS_CHANGES.
    QString differing;
    for (const QString& line : treeText(comparison).split(QLatin1Char('\n'))) {
        // The blank before the word ties the test to the state at the end of the line, so a state
        // whose name merely ended in the same letters would still be listed.
        if (!line.endsWith(QStringLiteral(" SAME")))
            differing += line + QLatin1Char('\n');
    }
    // These add up to 1202 block pairs, of which 9 are not SAME: 4 changed, 2 without a partner
    // and 3 that contain changes. The numbers belong to the changes that pairRight makes for a
    // model of this size and have to be adjusted together with it.
    EXPECT_EQ(counts[QStringLiteral("block")], (std::array<int, 4> {1193, 4, 2, 3}))
        << differing.toStdString();
    // Of 1099 line pairs one has no partner and none is changed.
    EXPECT_EQ(counts[QStringLiteral("line")], (std::array<int, 4> {1098, 0, 1, 0}));
}

} // namespace
} // namespace Kelvane::BlockDiagram
