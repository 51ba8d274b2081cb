/*
 * Checks how block diagram models in the text form and the archive form are read into one tree of
 * systems, blocks, ports, lines, branches and annotations. Text models are pieced together by
 * small string helpers and opened through the fixture, while archive models come from
 * ModelBuilder, sometimes with their XML altered before it is packed. Faults inside a model are
 * expected as problems listed by its document, with the rest still readable; a file that cannot be
 * opened and misuse of the port classes are expected to throw. A fake block handler is registered
 * for one test, before its document is opened, because binding looks handlers up by block type.
 * The last two tests check port groups and the tree view's content provider directly.
 */
#include "modelbuilder.h"
#include "modeltesting.h"

#include <differs/blockdiagram/model/blockhandler.h>
#include <differs/blockdiagram/model/blockparameterdefaults.h>
#include <differs/blockdiagram/model/modelformat.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::ModelBuilder;
using Testing::ModelFiles;
using Testing::SystemSpec;

// A text-form model around the body of its root system.
QByteArray textModel(const QByteArray& systemBody, const QByteArray& modelExtra = {})
{
    // The extra text lands between the version and the default sections, the body inside the root
    // system. Both are pasted as they stand, so each must end with a line break. The three default
    // sections differ in face or size (Helvetica 10, Courier 12, Helvetica 9), which lets a test
    // tell from a font which section it was read from.
    return "Model {\n  Name \"m\"\n  Version 7.9\n" + modelExtra
        + "  BlockDefaults {\n    FontName \"Helvetica\"\n    FontSize 10\n"
          "    FontWeight \"normal\"\n    FontAngle \"normal\"\n    NamePlacement \"normal\"\n  }\n"
          "  AnnotationDefaults {\n    FontName \"Courier\"\n    FontSize 12\n"
          "    FontWeight \"normal\"\n    FontAngle \"normal\"\n  }\n"
          "  LineDefaults {\n    FontName \"Helvetica\"\n    FontSize 9\n"
          "    FontWeight \"normal\"\n    FontAngle \"normal\"\n  }\n"
          "  System {\n    Name \"m\"\n"
        + systemBody + "  }\n}\n";
}

// The parameters the block catalogue reads of a type, as real files give them.
QByteArray typeParameters(const char* type)
{
    // Tests that count problems exactly depend on these lines, since a block should only show the
    // fault its test puts there.
    if (qstrcmp(type, "Gain") == 0)
        return "Gain \"1\"\nMultiplication \"Element-wise(K.*u)\"\n";
    if (qstrcmp(type, "Constant") == 0)
        return "Value \"1\"\n";
    // Types without an entry, such as the made-up Mystery, get no extra parameters.
    return {};
}

// Writes one block in the text form. The type goes in without quotes and the name is pasted
// between quotes without escaping, so a name that needs escapes must bring them. The extra text
// comes last and must end with a line break; a key in it that is already written above becomes a
// second occurrence of that parameter.
QByteArray block(const char* type, const char* name, const QByteArray& extra = {})
{
    return QByteArray("Block {\nBlockType ") + type + "\nName \"" + name
        + "\"\nPosition [0, 0, 30, 30]\n" + typeParameters(type) + extra + "}\n";
}

// Writes one line in the text form, with branches or a name passed as extra text. Ports are
// written without quotes, so the same argument can hold a number, a name such as enable, or a
// broken text such as a|b|c.
QByteArray line(const char* src, const char* srcPort, const char* dst, const char* dstPort,
                const QByteArray& extra = {})
{
    QByteArray text = "Line {\n";
    // A null block name leaves out the block and its port together, which makes an open end; the
    // port argument is then not looked at and may be null too.
    if (src)
        text += QByteArray("SrcBlock \"") + src + "\"\nSrcPort " + srcPort + "\n";
    if (dst)
        text += QByteArray("DstBlock \"") + dst + "\"\nDstPort " + dstPort + "\n";
    return text + extra + "}\n";
}

// Googletest builds a new fixture for each test, so the files object, and what a test opened
// through it, is not shared between tests.
class ElementModelTest : public ::testing::Test
{
protected:
    std::unique_ptr<ModelDocument> open(const QByteArray& text,
                                        const QString& name = QStringLiteral("m.mdl"))
    {
        // The extension in the name decides which reader is used, so the default name sends the
        // text to the text-form reader.
        return files.openText(name, text);
    }

    ModelFiles files;
};

// A model with nested subsystems, named and numbered ports, branches and annotations.
ModelBuilder sampleModel()
{
    ModelBuilder builder;
    // The systems are built from the inside out, because a block takes its nested system as a
    // shared pointer when it is added. The result nests as Sub/One, then Inner, then In1 joined to
    // Out1.
    auto inner = std::make_shared<SystemSpec>();
    inner->blocks.push_back(
        {QStringLiteral("Inport"), QStringLiteral("In1"), 0, 0, 30, 14, nullptr});
    inner->blocks.push_back(
        {QStringLiteral("Outport"), QStringLiteral("Out1"), 90, 0, 120, 14, nullptr});
    inner->lines.push_back({QString(),
                            QStringLiteral("In1"),
                            QStringLiteral("1"),
                            QStringLiteral("Out1"),
                            QStringLiteral("1"),
                            QString(),
                            {}});
    auto middle = std::make_shared<SystemSpec>();
    middle->blocks.push_back(
        {QStringLiteral("SubSystem"), QStringLiteral("Inner"), 10, 10, 60, 60, inner});
    builder.root.blocks.push_back(
        {QStringLiteral("Constant"), QStringLiteral("Source"), 0, 0, 30, 30, nullptr});
    // The slash belongs to the name of this single block and does not separate two levels, so the
    // sample also covers names that look like paths.
    builder.root.blocks.push_back(
        {QStringLiteral("SubSystem"), QStringLiteral("Sub/One"), 100, 0, 150, 50, middle});
    builder.root.blocks.push_back(
        {QStringLiteral("Scope"), QStringLiteral("Scope A"), 200, 0, 230, 30, nullptr});
    builder.root.blocks.push_back(
        {QStringLiteral("Scope"), QStringLiteral("Scope B"), 200, 90, 230, 120, nullptr});
    // The doubled backslash puts a backslash and an n into the name, which is how the format
    // spells a line break. The bound block is expected to have a real line break there, and the
    // branch that leads to it below must use the same spelling to find it.
    builder.root.blocks.push_back(
        {QStringLiteral("Gain"), QStringLiteral("Gain\\nTwo"), 200, 190, 230, 220, nullptr});
    // One line with four destinations: its own end at Sub/One, a branch to Scope A, and a branch
    // to Scope B that carries a further branch to the Gain block. Scope B is reached at port 2, so
    // its port 1 has to be made without any line naming it.
    builder.root.lines.push_back({QStringLiteral("signal"),
                                  QStringLiteral("Source"),
                                  QStringLiteral("1"),
                                  QStringLiteral("Sub/One"),
                                  QStringLiteral("1"),
                                  QStringLiteral("[10, 0; 0, 20]"),
                                  {{QStringLiteral("Scope A"), QStringLiteral("1"), {}},
                                   {QStringLiteral("Scope B"),
                                    QStringLiteral("2"),
                                    {{QStringLiteral("Gain\\nTwo"), QStringLiteral("1"), {}}}}}});
    // The destination port is a name here and not a number, which covers the other way an end can
    // refer to a port.
    builder.root.lines.push_back({QString(),
                                  QStringLiteral("Sub/One"),
                                  QStringLiteral("1"),
                                  QStringLiteral("Scope A"),
                                  QStringLiteral("trigger"),
                                  QString(),
                                  {}});
    builder.root.annotations.push_back({QStringLiteral("A note"), 40, 50});
    // An annotation without text is written to the file but is not expected in the tree, so of the
    // two given here one remains.
    builder.root.annotations.push_back({QString(), 0, 0});
    return builder;
}

// Writes the same specification in both forms and compares the printed trees as a whole, so a
// difference in any printed element fails. The checks for single lines of text guard against two
// trees that are equal but both lack something.
TEST_F(ElementModelTest, BothFormsBindToEqualElementTrees)
{
    const ModelBuilder builder = sampleModel();
    builder.writeText(files.path(QStringLiteral("demo.mdl")));
    builder.writeArchive(files.path(QStringLiteral("demo.slx")));
    const auto text = ModelFiles::open(files.path(QStringLiteral("demo.mdl")));
    const auto archive = ModelFiles::open(files.path(QStringLiteral("demo.slx")));
    EXPECT_FALSE(text->hasProblems()) << Testing::problemText(*text).toStdString();
    EXPECT_FALSE(archive->hasProblems()) << Testing::problemText(*archive).toStdString();
    EXPECT_FALSE(text->isArchiveForm());
    EXPECT_TRUE(archive->isArchiveForm());
    const QString tree = Testing::elementTree(*text);
    EXPECT_EQ(Testing::elementTree(*archive), tree);
    // The printed tree shows the slash of Sub/One once, while a path given to findBlock needs it
    // doubled.
    EXPECT_TRUE(tree.contains(QStringLiteral("block Sub/One/Inner/Out1 (Outport)")))
        << tree.toStdString();
    // Destinations are listed in pre-order: the line's own end, then each branch followed by its
    // nested branches. The name of the Gain block now holds a real line break.
    EXPECT_TRUE(
        tree.contains(QStringLiteral("from Source:1 to Sub/One:1 Scope A:1 Scope B:2 Gain\nTwo:1")))
        << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("from Sub/One:1 to Scope A:trigger")))
        << tree.toStdString();
    // The sample has two annotations, and the one with an empty text is dropped.
    EXPECT_EQ(text->model().rootSystem().annotations().size(), 1u);
}

// Loads each file alone first to get the expected trees, then loads both at the same time on two
// threads. State shared between loads that is not guarded could show up as a differing tree, a
// problem or an exception.
TEST_F(ElementModelTest, TwoDocumentsBindAtOnceAsTheyBindOneAfterTheOther)
{
    const ModelBuilder builder = ModelBuilder::generated(300);
    const QString textPath = files.path(QStringLiteral("generated.mdl"));
    const QString archivePath = files.path(QStringLiteral("generated.slx"));
    builder.writeText(textPath);
    builder.writeArchive(archivePath);
    const QString textTree = Testing::elementTree(*ModelFiles::open(textPath));
    const QString archiveTree = Testing::elementTree(*ModelFiles::open(archivePath));

    std::latch done(2);
    // Each thread writes only the array elements of its own index, so no lock is needed; the main
    // thread reads them after both threads are joined.
    std::unique_ptr<ModelDocument> documents[2];
    std::exception_ptr failures[2];
    auto load = [&](int index, const QString& path) {
        // An exception that leaves a thread's function ends the whole process, so it is caught
        // here and kept for the main thread to check.
        try {
            documents[index] = ModelFiles::open(path);
        } catch (...) {
            failures[index] = std::current_exception();
        }
        // Counted down after the catch, so a failed load also releases the waiting thread and the
        // test cannot hang.
        done.count_down();
    };
    std::thread first(load, 0, textPath);
    std::thread second(load, 1, archivePath);
    done.wait(); // the user-interface thread waits, as a loading panel's owner would not
    first.join();
    second.join();
    // These fatal checks come after the joins, because returning from the test with a thread still
    // joinable would terminate the process. They come before the documents are used, because a
    // failed load leaves its pointer null.
    ASSERT_FALSE(failures[0]);
    ASSERT_FALSE(failures[1]);
    EXPECT_FALSE(documents[0]->hasProblems());
    EXPECT_EQ(Testing::elementTree(*documents[0]), textTree);
    EXPECT_EQ(Testing::elementTree(*documents[1]), archiveTree);
    EXPECT_EQ(archiveTree, textTree);
}

// Paths join block names with a slash, and a slash within a name is written twice. The path x//y
// therefore means the one block named x/y, while x/y means a block y inside a block x, which this
// model does not have.
TEST_F(ElementModelTest, PathsAndFindBlock)
{
    const QByteArray nested
        = block("SubSystem", "A",
                "System {\nName \"A\"\n"
                    + block("SubSystem", "B", "System {\nName \"B\"\n" + block("Gain", "C") + "}\n")
                    + "}\n");
    const auto document = open(textModel(nested + block("Gain", "x/y")));
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    ModelElement& model = document->model();
    BlockElement* c = model.findBlock(QStringLiteral("A/B/C"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->path(), QStringLiteral("A/B/C"));
    EXPECT_EQ(c->system().path(), QStringLiteral("A/B"));
    // The model's own path is its name, but paths below it do not start with it: the block A has
    // the path A and not m/A.
    EXPECT_EQ(model.path(), QStringLiteral("m"));
    EXPECT_EQ(model.findBlock(QStringLiteral("A"))->path(), QStringLiteral("A"));
    ASSERT_NE(model.findBlock(QStringLiteral("x//y")), nullptr);
    EXPECT_EQ(model.findBlock(QStringLiteral("x//y"))->name(), QStringLiteral("x/y"));
    EXPECT_EQ(model.findBlock(QStringLiteral("x/y")), nullptr);
    // Each level has to be named. C lies in B, which lies in A, so leaving out B finds nothing,
    // and an empty path gives null as well.
    EXPECT_EQ(model.findBlock(QStringLiteral("A/C")), nullptr);
    EXPECT_EQ(model.findBlock(QString()), nullptr);
}

TEST_F(ElementModelTest, ALineMakesTheNumberedPortsUpToItsPort)
{
    // A type the catalogue does not know: its slots are its ports.
    const auto document = open(
        textModel(block("Constant", "S") + block("Mystery", "G") + line("S", "1", "G", "3")));
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    BlockElement* g = document->model().findBlock(QStringLiteral("G"));
    const std::vector<Port*> ports = g->numberedInputs();
    // The line names only input 3, yet inputs 1 and 2 are made as well, so the port with number n
    // stands at index n - 1.
    ASSERT_EQ(ports.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ports[std::size_t(i)]->number(), i + 1);
        EXPECT_TRUE(ports[std::size_t(i)]->isInput());
    }
    // A port made only to fill the gap has the default name and no connection; the line is
    // attached to the port it named.
    EXPECT_EQ(ports[0]->firstName(), ModelFormat::DEFAULT_PORT_NAME);
    EXPECT_EQ(ports[0]->connection(), nullptr);
    const LineElement& theLine = *document->model().rootSystem().lines().front();
    EXPECT_EQ(ports[2]->connection(), &theLine);
    EXPECT_EQ(theLine.destinationPort(), ports[2]);
    // Without labels from a handler, the slots are the numbered ports in the same order.
    EXPECT_EQ(g->inputSlots(), ports);
    EXPECT_EQ(document->model().findBlock(QStringLiteral("S"))->numberedOutputs().size(), 1u);
}

TEST_F(ElementModelTest, PortsMadeUpToHighNumbersAreBoundedPerDocument)
{
    // Every line names input 10000 of a block of its own: ports are made up to it, until the
    // document's bound; the lines beyond it are problems, not gigabytes.
    QByteArray body = block("Constant", "S");
    // Twelve lines that each ask for 10,000 inputs come to 120,000 ports, more than one document
    // may make. Each line has its own block, so a limit kept per block would not stop them.
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "G" + QByteArray::number(i);
        body += block("Mystery", name.constData()) + line("S", "1", name.constData(), "10000");
    }
    const auto document = open(textModel(body));
    qint64 made = 0;
    for (const auto& b : document->model().rootSystem().blocks())
        made += qint64(b->numberedInputs().size());
    EXPECT_LE(made, ReadLimits::MIN_PORT_BUDGET + 4 * 200);
    // The lower bound shows that the limit is not hit too early: at least as many ports as nine of
    // the lines ask for must exist.
    EXPECT_GE(made, 90000);
    EXPECT_TRUE(Testing::problemText(*document).contains(QStringLiteral("ports")))
        << Testing::problemText(*document).toStdString();
}

TEST_F(ElementModelTest, LinesBetweenBlocksFindTheFirstBlockOfAName)
{
    // Lines may come between blocks; each finds the first block of the name listed so far.
    const auto document = open(textModel(
        block("Constant", "S") + block("Mystery", "X") + line("S", "1", "X", "1")
        + "Block {\nBlockType Mystery\nPosition [0, 0, 30, 30]\n}\n" + block("Mystery", "X")
        + line("S", "1", "X", "2") + block("Mystery", "Y") + line("S", "1", "Y", "1")));
    // The blocks in order are S, X, one without a name, a second X, and Y. The second line comes
    // after the second X and still goes to index 1, and the nameless block must not disturb the
    // lookup of Y at index 4.
    const auto& blocks = document->model().rootSystem().blocks();
    const auto& lines = document->model().rootSystem().lines();
    ASSERT_EQ(blocks.size(), 5u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(&lines[0]->destinationPort()->block(), blocks[1].get());
    EXPECT_EQ(&lines[1]->destinationPort()->block(), blocks[1].get());
    EXPECT_EQ(&lines[2]->destinationPort()->block(), blocks[4].get());
    EXPECT_EQ(document->model().rootSystem().findBlockByName(QStringLiteral("X")), blocks[1].get());
}

TEST_F(ElementModelTest, TextsReadAsTheFormatQuotesThem)
{
    struct Case
    {
        const char* name;
        QByteArray written; // the value as the text form writes it
        QString name_; // what name() reads
        QString display; // what displayName() reads
    };
    // Each value is escaped once for C++ and once for the format. In the second case the file
    // holds a, two backslashes, n, b; the pair becomes one backslash and the n stays a letter, so
    // no line break appears. Only the first case has a display name that differs from the name,
    // with a space in place of the line break.
    const std::vector<Case> cases = {
        {"a line break", "\"Bus\\nSelector\"", QStringLiteral("Bus\nSelector"),
         QStringLiteral("Bus Selector")},
        {"an escaped backslash before n", "\"a\\\\nb\"", QStringLiteral("a\\nb"),
         QStringLiteral("a\\nb")},
        {"escaped quotes and a tab", "\"say \\\"hi\\\"\\tnow\"", QStringLiteral("say \"hi\"\tnow"),
         QStringLiteral("say \"hi\"\tnow")},
        {"a backslash before another letter stays", "\"C:\\\\x\\q\"", QStringLiteral("C:\\x\\q"),
         QStringLiteral("C:\\x\\q")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is spelled out by hand because the written value brings its own quotes and the
        // type is quoted too, which the block helper does not do. The same value serves as the
        // block's name and as the line's destination, so both must be unescaped alike for the line
        // to find its block.
        const QByteArray text = textModel(
            "Block {\nBlockType \"S-Function\"\nFunctionName \"f\"\nName " + c.written
            + "\nPosition [0, 0, 30, 30]\n}\n" + block("Constant", "S") + "Line {\nSrcBlock \"S\"\n"
            + "SrcPort 1\nDstBlock " + c.written + "\nDstPort 1\n}\n");
        const auto document = open(text);
        EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
        const BlockElement& b = *document->model().rootSystem().blocks().front();
        EXPECT_EQ(b.name(), c.name_);
        EXPECT_EQ(b.displayName(), c.display);
        // The line finds the block by the same name, and the quoted type its handler.
        EXPECT_EQ(document->model().rootSystem().lines().front()->destinationPort(),
                  b.numberedInputs().at(0));
        EXPECT_EQ(b.blockType(), QStringLiteral("S-Function"));
        ASSERT_TRUE(b.appearance());
        EXPECT_NE(b.appearance()->caption(), QStringLiteral("\"S-Function\""));
    }
}

TEST_F(ElementModelTest, ValuesThatDoNotParseAreProblemsOfTheDocument)
{
    const auto document
        = open(textModel(block("Constant", "Turned", "BlockRotation ninety\nShowName maybe\n")
                         + "Block {\nBlockType Mystery\nName \"Bad\"\nPosition [1, 2, 3]\n}\n"));
    // Values with a default take it, each a problem; nothing throws when they are read.
    const BlockElement& turned = *document->model().findBlock(QStringLiteral("Turned"));
    // The two bad values, ninety and maybe, fall back to an angle of 0 and a shown name, and
    // account for the two problems counted below. The position with three numbers is not among
    // them yet, as nothing has asked for it.
    EXPECT_EQ(turned.angle(), 0);
    EXPECT_TRUE(turned.nameShown());
    EXPECT_EQ(document->problems().size(), 2u) << Testing::problemText(*document).toStdString();
    // A value parsed only when it is shown is reported through the document, once.
    const BlockElement& bad = *document->model().findBlock(QStringLiteral("Bad"));
    // The position is read twice to show that a repeated read gives the fallback again without a
    // second report: the count goes from 2 to 3 and not to 4.
    for (int i = 0; i < 2; ++i) {
        const QRect position = readOrReport(
            bad, [&bad] { return bad.position(); }, QRect());
        EXPECT_EQ(position, QRect());
    }
    ASSERT_EQ(document->problems().size(), 3u);
    EXPECT_EQ(document->problems().back().element(), &bad);
    EXPECT_TRUE(document->problems().back().message().contains(QStringLiteral("[1, 2, 3]")));
    // The document can be found from any element in its tree, here from a block in the root
    // system.
    EXPECT_EQ(ModelDocument::of(&bad), document.get());
}

TEST_F(ElementModelTest, ResolvesTheEndsOfLines)
{
    struct EndCase
    {
        const char* name;
        QByteArray line;
        bool hasSource;
        bool hasDestination;
        int problems;
    };
    // The counts keep apart ends that are merely open from ends that are wrong. A missing source
    // and the port RConn1 leave an end null without a problem, while an unknown block or an
    // impossible port number leaves it null with one. A bad destination does not cost the line its
    // source.
    const std::vector<EndCase> cases = {
        {"both ends", line("S", "1", "G", "1"), true, true, 0},
        {"an open source end", line(nullptr, nullptr, "G", "1"), false, true, 0},
        {"a port text with the no-port mark", line("S", "1", "G", "RConn1"), true, false, 0},
        {"a named port", line("S", "1", "G", "enable"), true, true, 0},
        {"a block no block has", line("S", "1", "Nobody", "1"), true, false, 1},
        {"port 2,000,000,000", line("S", "1", "G", "2000000000"), true, false, 1},
        {"a port number beyond int", line("S", "1", "G", "99999999999"), true, false, 1},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = open(textModel(block("Constant", "S") + block("Gain", "G") + c.line));
        EXPECT_EQ(int(document->problems().size()), c.problems)
            << Testing::problemText(*document).toStdString();
        const LineElement& theLine = *document->model().rootSystem().lines().front();
        EXPECT_EQ(theLine.sourcePort() != nullptr, c.hasSource);
        EXPECT_EQ(theLine.destinationPort() != nullptr, c.hasDestination);
        // The huge port numbers must be refused before ports are made up to them, so the Gain
        // block has at most one input in every case.
        EXPECT_LE(document->model().findBlock(QStringLiteral("G"))->numberedInputs().size(), 1u);
    }
}

TEST_F(ElementModelTest, NamesLinesAndBranchesAndListsDestinationsInPreOrder)
{
    // The first branch goes to B; the second goes to C and holds a nested branch to D.
    const QByteArray branches = "Branch {\nDstBlock \"B\"\nDstPort 1\n}\n"
                                "Branch {\nDstBlock \"C\"\nDstPort 1\n"
                                "Branch {\nDstBlock \"D\"\nDstPort 1\n}\n}\n";
    const auto document = open(textModel(
        block("Constant", "S") + block("Gain", "A") + block("Gain", "B") + block("Gain", "C")
        + block("Gain", "D") + line("S", "1", "A", "1", branches) + line("S", "1", nullptr, nullptr)
        + line("S", "1", nullptr, nullptr, "Name \"named\"\n")));
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    const auto& lines = document->model().rootSystem().lines();
    ASSERT_EQ(lines.size(), 3u);
    // An element without a name is named by its index in the list that holds it. The count starts
    // again at each level, so the branch nested in branch 1 is branch 0.
    EXPECT_EQ(lines[0]->name(), QStringLiteral("<line 0>"));
    EXPECT_EQ(lines[1]->name(), QStringLiteral("<line 1>"));
    EXPECT_EQ(lines[2]->name(), QStringLiteral("named"));
    const auto& first = *lines[0];
    ASSERT_EQ(first.branches().size(), 2u);
    EXPECT_EQ(first.branches()[1]->name(), QStringLiteral("<branch 1>"));
    const BranchElement& nested = *first.branches()[1]->branches().front();
    EXPECT_EQ(nested.name(), QStringLiteral("<branch 0>"));
    // From a nested branch this leads to the outermost line, not to the branch directly above.
    EXPECT_EQ(&const_cast<BranchElement&>(nested).line(), &first);
    EXPECT_EQ(nested.path(), QStringLiteral("<line 0>/<branch 1>/<branch 0>"));
    QStringList destinations;
    for (const Port* port : first.destinationPorts())
        destinations.append(Testing::portText(port));
    EXPECT_EQ(destinations.join(QLatin1Char(' ')), QStringLiteral("A:1 B:1 C:1 D:1"));
    // Only the line holds the source; its branches have destinations alone.
    EXPECT_EQ(nested.sourcePort(), nullptr);
}

TEST_F(ElementModelTest, KeepsWhatNoBindingTakes)
{
    const auto document = open(
        textModel(block("Gain", "G"), "  Unknown 1\n  Extra {\n    Inner 2\n  }\n  Later 3\n"));
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    // Entries that no binding takes stay in file order, and an unknown section keeps its children,
    // here the single Inner below Extra. The default sections and the system are bound to elements
    // of their own and so are missing from this list.
    QStringList names;
    for (const Core::TreeNode* entry : document->model().parameters().entries())
        names.append(entry->name());
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("Name,Version,Unknown,Extra,Later"));
    EXPECT_EQ(document->model().parameters().entries()[3]->children().size(), 1u);
}

TEST_F(ElementModelTest, RecordsTheProblemsOfTheFile)
{
    struct ProblemCase
    {
        const char* name;
        QByteArray text;
        int problems;
        const char* message;
    };
    // Each text holds a single fault, and the expected message is only a fragment of the full one.
    // The block without a position is written by hand but still gets the usual Gain parameters, so
    // that the position is all it lacks.
    const std::vector<ProblemCase> cases = {
        {"an empty file", "", 1, "\"Model\""},
        {"a model and a library", textModel(block("Gain", "G")) + "Library {\n}\n", 1,
         "bound twice"},
        {"a block without position",
         textModel("Block {\nBlockType Gain\nName \"G\"\n" + typeParameters("Gain") + "}\n"), 1,
         "Position"},
        {"a parameter given twice",
         textModel(block("Gain", "G", "BlockRotation 90\nBlockRotation 180\n")), 1, "given twice"},
        {"a line to a port name too long",
         textModel(block("Constant", "S") + block("Gain", "G") + line("S", "1", "G", "a|b|c")), 1,
         "The port name \"a|b|c\" holds more than two names"},
    };
    for (const ProblemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = open(c.text);
        const QString problems = Testing::problemText(*document);
        EXPECT_EQ(int(document->problems().size()), c.problems) << problems.toStdString();
        EXPECT_TRUE(problems.contains(QString::fromUtf8(c.message))) << problems.toStdString();
        // Having problems does not make a document incomplete; the two are recorded apart.
        EXPECT_FALSE(document->isIncomplete());
        QString printed;
        QTextStream stream(&printed);
        for (const ProblemRecord& problem : document->problems())
            problem.printTo(stream);
        EXPECT_FALSE(printed.isEmpty());
    }
    // A printed problem names the element by its path and gives the message.
    const auto unplaced
        = open(textModel(block("SubSystem", "S",
                               "System {\nName \"S\"\nBlock {\nBlockType Gain\nName "
                               "\"G\"\n"
                                   + typeParameters("Gain") + "}\n}\n")));
    // The faulty block lies in a subsystem, so its printed path has to show the parent as well:
    // S/G.
    ASSERT_EQ(unplaced->problems().size(), 1u);
    QString printed;
    QTextStream stream(&printed);
    unplaced->problems().front().printTo(stream);
    stream.flush();
    EXPECT_TRUE(printed.contains(QStringLiteral("Element: S/G\n"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Message: The parameter \"Position\"")))
        << printed.toStdString();

    const auto both = open(textModel(block("Gain", "G")) + "Library {\n}\n");
    // When a model and a library both stand in one file, the first one stays bound and usable, and
    // the second only adds the problem.
    EXPECT_EQ(both->model().name(), QStringLiteral("m"));
    EXPECT_NE(both->model().findBlock(QStringLiteral("G")), nullptr);
}

TEST_F(ElementModelTest, ChoosesTheReaderByName)
{
    // Extensions are matched with regard to case, so MDL is not taken for mdl. The refusal names
    // the extension as it was written.
    const QString text = files.write(QStringLiteral("m.MDL"), textModel(block("Gain", "G")));
    try {
        ModelFiles::open(text);
        FAIL() << "read a file of an unknown extension";
    } catch (const Core::IllegalArgument& refused) {
        EXPECT_TRUE(Core::failureMessage(refused).endsWith(QStringLiteral("MDL")));
    }
    EXPECT_THROW(ModelFiles::open(files.path(QStringLiteral("missing.mdl"))), Core::CoreFailure);
    // A suffix such as orig after the extension is looked past, so m.slx.orig counts as an
    // archive. In m.slx.mdl the last suffix is a known extension itself and decides.
    EXPECT_TRUE(ModelDocument::isArchiveName(QStringLiteral("m.slx.orig")));
    EXPECT_FALSE(ModelDocument::isArchiveName(QStringLiteral("m.slx.mdl")));
}

TEST_F(ElementModelTest, AnArchiveModelIsNamedAfterItsFileUnlessItSaysOtherwise)
{
    // This XML gives the model no name, so the name comes from the file with only the last
    // extension removed: plant.v2.slx gives plant.v2. The root system takes the same name.
    const QByteArray xml = ModelBuilder().archiveXml();
    ModelBuilder::writeArchive(files.path(QStringLiteral("plant.v2.slx")),
                               {{QString(ModelFormat::MODEL_ENTRY_NAME), xml}});
    const auto named = ModelFiles::open(files.path(QStringLiteral("plant.v2.slx")));
    EXPECT_EQ(named->model().name(), QStringLiteral("plant.v2"));
    EXPECT_EQ(named->model().version().toString(), QStringLiteral("7.9.0"));
    EXPECT_EQ(named->model().rootSystem().name(), QStringLiteral("plant.v2"));
    EXPECT_FALSE(named->hasProblems()) << Testing::problemText(*named).toStdString();

    QByteArray own = xml;
    // The replacement needs the builder's plain Model tag to match; if it did not, the text would
    // stay unchanged and the name check below would fail. A name in the XML wins over the file
    // name, and version 8.1 reads as 8.1.0.
    own.replace("<Model>", "<Model Name=\"own\"><P Name=\"Version\">8.1</P>");
    ModelBuilder::writeArchive(files.path(QStringLiteral("file.slx")),
                               {{QString(ModelFormat::MODEL_ENTRY_NAME), own}});
    const auto owned = ModelFiles::open(files.path(QStringLiteral("file.slx")));
    EXPECT_EQ(owned->model().name(), QStringLiteral("own"));
    EXPECT_EQ(owned->model().version().toString(), QStringLiteral("8.1.0"));
    EXPECT_FALSE(owned->hasProblems()) << Testing::problemText(*owned).toStdString();
}

TEST_F(ElementModelTest, AnArchiveEndWithoutSeparatorIsAProblemOfItsLine)
{
    ModelBuilder builder;
    builder.root.blocks.push_back(
        {QStringLiteral("Constant"), QStringLiteral("S"), 0, 0, 30, 30, nullptr});
    builder.root.blocks.push_back(
        {QStringLiteral("Gain"), QStringLiteral("G"), 0, 0, 30, 30, nullptr});
    builder.root.lines.push_back({QString(),
                                  QStringLiteral("S"),
                                  QStringLiteral("1"),
                                  QStringLiteral("G"),
                                  QStringLiteral("1"),
                                  QString(),
                                  {}});
    QByteArray xml = builder.archiveXml();
    // An archive end is a block key, a hash sign, the side and the port. G was added second, so
    // its end reads 2#in:1, and without the hash sign the key can no longer be told from the rest.
    xml.replace("<P Name=\"Dst\">2#in:1</P>", "<P Name=\"Dst\">2in:1</P>");
    ModelBuilder::writeArchive(files.path(QStringLiteral("m.slx")),
                               {{QString(ModelFormat::MODEL_ENTRY_NAME), xml}});
    const auto document = ModelFiles::open(files.path(QStringLiteral("m.slx")));
    ASSERT_EQ(document->problems().size(), 1u) << Testing::problemText(*document).toStdString();
    const LineElement& theLine = *document->model().rootSystem().lines().front();
    EXPECT_EQ(document->problems().front().element(), &theLine);
    // The source text was left intact, but a malformed end costs the line both of its ends, unlike
    // a port that is merely wrong.
    EXPECT_EQ(theLine.sourcePort(), nullptr);
    EXPECT_EQ(theLine.destinationPort(), nullptr);

    // An empty port text reads as a number, and fails as one.
    xml.replace("<P Name=\"Dst\">2in:1</P>", "<P Name=\"Dst\">2#in:</P>");
    ModelBuilder::writeArchive(files.path(QStringLiteral("m.slx")),
                               {{QString(ModelFormat::MODEL_ENTRY_NAME), xml}});
    const auto empty = ModelFiles::open(files.path(QStringLiteral("m.slx")));
    ASSERT_EQ(empty->problems().size(), 1u) << Testing::problemText(*empty).toStdString();
    EXPECT_NE(empty->model().rootSystem().lines().front()->sourcePort(), nullptr);
    EXPECT_EQ(empty->model().rootSystem().lines().front()->destinationPort(), nullptr);
}

TEST_F(ElementModelTest, DefaultsKeysAndAnnotations)
{
    const auto document = open(textModel(
        block("Gain", "First", "SID \"7\"\n") + block("Gain", "Second", "SID \"7\"\n")
            + "Annotation {\nName \"\"\nPosition [1, 2]\n}\nAnnotation {\nName \"kept\"\nPosition "
              "[3, 4]\n}\n",
        "  BlockParameterDefaults {\n    Block {\n      BlockType Gain\n      Gain \"1\"\n    }\n"
        "    Block {\n      BlockType Gain\n      Gain \"2\"\n    }\n  }\n"));
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    ModelElement& model = document->model();
    // When two blocks share a key, the later one is found, whereas a lookup by name gives the
    // first block.
    EXPECT_EQ(model.rootSystem().blockByKey(QStringLiteral("7"))->name(), QStringLiteral("Second"));
    ASSERT_EQ(model.rootSystem().annotations().size(), 1u);
    EXPECT_EQ(model.rootSystem().annotations().front()->name(), QStringLiteral("kept"));
    const BlockTypeDefaults* gain
        = model.blockParameterDefaults().defaultsFor(QStringLiteral("Gain"));
    ASSERT_NE(gain, nullptr);
    // Of two default sections for the same type the later one counts. The value is kept as written
    // in the file, with its quotes.
    EXPECT_EQ(gain->parameters().find(QStringLiteral("Gain"))->value(), QStringLiteral("\"2\""));
    // The primary defaults come from the block section, where Helvetica 10 is turned into the
    // replacement face at 8 points. The secondary ones come from the annotation section, whose
    // Courier stays as it is.
    EXPECT_EQ(model.primaryDefaults().font().family(), ModelFormat::REPLACEMENT_FACE);
    EXPECT_EQ(model.primaryDefaults().font().pointSize(), 8);
    EXPECT_EQ(model.secondaryDefaults().font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(model.primaryDefaults().placementText(), QStringLiteral("normal"));
    BlockElement* first = model.findBlock(QStringLiteral("First"));
    // The block gives none of these parameters itself, so these are the values an element has when
    // the file is silent.
    EXPECT_EQ(first->angle(), 0);
    EXPECT_TRUE(first->nameShown());
    EXPECT_FALSE(first->option());
    EXPECT_FALSE(first->isPlacementOpposite());

    const auto bare = open(textModel(block("Gain", "G")));
    // Without a section in the file the defaults object still exists and can be asked; it reports
    // itself unbound and knows no type.
    EXPECT_EQ(bare->model().blockParameterDefaults().defaultsFor(QStringLiteral("Gain")), nullptr);
    EXPECT_TRUE(bare->model().blockParameterDefaults().isUnbound());
}

// A handler of the catalogue's kind, with fixed answers; every handler made notes the
// blocks it is bound to in one shared list.
class DoubleHandler : public BlockHandler
{
public:
    // The list is shared because the registry's factory, each handler and the test all hold it,
    // and none of them has to outlive the others.
    explicit DoubleHandler(std::shared_ptr<QStringList> bound)
        : m_bound(std::move(bound))
    { }
    std::optional<QStringList> inputPortLabels() override
    {
        // The separator between the two labels stands for a gap: it takes up a slot but no port
        // number, so a is input 1 and b is input 2.
        return QStringList {QStringLiteral("a"), QString(ModelFormat::PORT_NAME_SEPARATOR),
                            QStringLiteral("b")};
    }
    std::optional<QStringList> inputSideConnectionNames() override
    {
        // These are inputs that lines reach by name. A line to x therefore finds its port, while a
        // name missing from here, such as z, is a problem.
        return QStringList {QStringLiteral("x"), QStringLiteral("y")};
    }
    BlockAppearance appearance() override
    {
        return BlockAppearance(QStringLiteral("double"), true);
    }
    void bind(BlockElement& block, const Platform::Version& modelVersion) override
    {
        m_bound->append(block.name() + QLatin1Char('@') + modelVersion.toString());
    }

private:
    std::shared_ptr<QStringList> m_bound;
};

// Keeps the type Double registered for as long as the object lives. The registry is shared by the
// whole process, so the destructor has to take the entry out again, also when a fatal check leaves
// the test early; otherwise later tests would find it.
class HandlerScope
{
public:
    explicit HandlerScope(std::shared_ptr<QStringList> bound)
    {
        // The factory makes a new handler on every call and captures the list by value, which
        // keeps the list alive while the type is registered.
        BlockHandlerRegistry::instance().registerHandler(
            QStringLiteral("Double"), [bound] { return std::make_unique<DoubleHandler>(bound); });
    }
    ~HandlerScope() { BlockHandlerRegistry::instance().removeHandler(QStringLiteral("Double")); }
};

TEST_F(ElementModelTest, ResolvesAppearancesThroughTheCatalogue)
{
    const auto bound = std::make_shared<QStringList>();
    // Must stand before the document is opened, since blocks are bound to their handlers during
    // opening.
    const HandlerScope scope(bound);
    const auto document = open(textModel(block("Mystery", "S") + block("Double", "D")
                                         + block("Double", "E") + block("Mystery", "M")
                                         + line("S", "1", "D", "x") + line("S", "1", "E", "z")));
    ASSERT_EQ(document->problems().size(), 1u) << Testing::problemText(*document).toStdString();
    EXPECT_TRUE(document->problems().front().message().contains(QStringLiteral("\"z\"")));
    // E is bound like D, although the line to its port z fails; the Mystery blocks do not reach
    // this handler.
    EXPECT_EQ(bound->join(QLatin1Char(' ')), QStringLiteral("D@7.9.0 E@7.9.0"));

    ModelElement& model = document->model();
    BlockElement* d = model.findBlock(QStringLiteral("D"));
    EXPECT_EQ(d->appearance()->caption(), QStringLiteral("double"));
    EXPECT_TRUE(d->appearance()->showPortLabels());
    const std::vector<Port*> slots = d->inputSlots();
    // Two labels and the separator make three slots. The middle one is null, so code that walks
    // the slots has to expect null entries, and b still has number 2.
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0]->firstName(), QStringLiteral("a"));
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(slots[2]->firstName(), QStringLiteral("b"));
    EXPECT_EQ(slots[2]->number(), 2);
    // The port the line found by name is still the one filed under that name.
    const Port* x = model.rootSystem().lines()[0]->destinationPort();
    ASSERT_EQ(d->inputSidePorts().size(), 2u);
    EXPECT_EQ(d->inputSidePorts()[0], x);
    EXPECT_EQ(d->inputSidePorts()[1]->firstName(), QStringLiteral("y"));
    const std::vector<Port*>& inputs = d->inputPorts();
    // All inputs are the numbered ones followed by the side ones: a, b, x, y. That puts x at index
    // 2.
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0]->number(), 1);
    EXPECT_EQ(inputs[2], x);

    BlockElement* e = model.findBlock(QStringLiteral("E"));
    // After the failed connection E does not keep the handler's appearance: it shows its type name
    // as caption, no port labels, and is the element the problem belongs to.
    ASSERT_TRUE(e->appearance());
    EXPECT_EQ(e->appearance()->caption(), QStringLiteral("Double"));
    EXPECT_FALSE(e->appearance()->showPortLabels());
    EXPECT_EQ(document->problems().front().element(), e);

    BlockElement* m = model.findBlock(QStringLiteral("M"));
    // A type without a handler is drawn with the plain painter, its type name as caption and ports
    // on the sides.
    EXPECT_EQ(m->appearance()->caption(), QStringLiteral("Mystery"));
    EXPECT_EQ(m->appearance()->layout(), PortLayout::SIDES);
    EXPECT_EQ(&m->appearance()->painter(), BlockAppearance::plainPainter().get());
}

TEST(PortTest, NamesAndNumbering)
{
    ModelFiles files;
    const auto document = files.openText(QStringLiteral("m.mdl"), textModel(block("Gain", "G")));
    BlockElement* g = document->model().findBlock(QStringLiteral("G"));
    // A group made apart from the block's own, so the ports added here do not touch those of the
    // block.
    PortGroup group(*g, true);
    // Port numbers run from 1 to the fixed maximum, and both neighbours of that range are refused.
    EXPECT_THROW(group.port(0), Core::IllegalArgument);
    EXPECT_THROW(group.port(ReadLimits::MAX_PORT_NUMBER + 1), Core::IllegalArgument);
    // Asking for port 2 makes it, so adding another port with number 2 must fail: a number is
    // unique within its group.
    group.port(2);
    EXPECT_THROW(group.addPort(std::make_unique<Port>(*g, QString(), 2, true)),
                 Core::IllegalArgument);
    // With no labels given, the slots fall back to the ports themselves.
    group.setPortLabels(std::nullopt);
    EXPECT_EQ(group.slots(), group.ports());

    // A port text holds up to two names divided by a bar. An empty text gives a placeholder as
    // first name, a| gives an empty second name, and a third part is refused.
    Port port(*g, QStringLiteral("in|out"), 1, true);
    EXPECT_EQ(port.firstName(), QStringLiteral("in"));
    EXPECT_EQ(port.secondName(), QStringLiteral("out"));
    port.setName(QString());
    EXPECT_EQ(port.firstName(), ModelFormat::UNNAMED_PORT_TEXT);
    port.setName(QStringLiteral("a|"));
    EXPECT_EQ(port.secondName(), QString());
    EXPECT_THROW(port.setName(QStringLiteral("a|b|c")), Core::IllegalArgument);
}

// The content provider leaves systems out of the tree: what a system holds appears directly below
// the model or the subsystem block that owns it, and asking for the parent skips the system in the
// same way.
TEST(ElementContentProviderTest, SystemsAreNoNodes)
{
    ModelFiles files;
    const auto document = files.openText(
        QStringLiteral("m.mdl"),
        textModel(block("SubSystem", "S", "System {\nName \"S\"\n" + block("Gain", "Inner") + "}\n")
                  + block("Gain", "G") + "Annotation {\nName \"n\"\nPosition [1, 2]\n}\n"
                  + line("G", "1", "S", "1", "Branch {\nDstBlock \"G\"\nDstPort 1\n}\n")));
    const ElementContentProvider provider;
    ModelElement& model = document->model();
    QStringList names;
    for (DiagramElement* child : provider.children(&model))
        names.append(child->name());
    // The order is blocks, then annotations, then lines, whatever the kind of element.
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("S,G,n,<line 0>"));
    BlockElement* s = model.findBlock(QStringLiteral("S"));
    ASSERT_EQ(provider.children(s).size(), 1u);
    EXPECT_EQ(provider.parent(provider.children(s).front()), s);
    EXPECT_EQ(provider.parent(s), &model);
    // The document stands above the model as the root of the tree, and the model is its first
    // child.
    EXPECT_EQ(provider.parent(&model), document.get());
    EXPECT_EQ(provider.children(document.get()).front(), &model);
    EXPECT_TRUE(provider.children(model.findBlock(QStringLiteral("G"))).empty());
    const LineElement& theLine = *model.rootSystem().lines().front();
    EXPECT_EQ(provider.parent(theLine.branches().front().get()), &theLine);
    EXPECT_EQ(provider.parent(const_cast<LineElement*>(&theLine)), &model);
    // As systems are never shown as nodes, passing one is treated as a caller's mistake and not as
    // an empty node.
    EXPECT_THROW(provider.children(&model.rootSystem()), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::BlockDiagram
