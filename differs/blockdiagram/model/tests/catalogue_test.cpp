/*
 * Builds small models as text, or loads the shared catalogue fixture, opens them and compares what
 * the blocks look like with expected one-line descriptions. Text passes from the block, subsystem
 * and model builders to the test fixture's open, which yields a document; the describing helpers
 * then turn its blocks, ports and glyphs back into strings. Painters and glyph arithmetic are
 * tested apart from models, mostly through a recorder that lists drawing operations in order. The
 * catalogue test also compares what it saw with the handler registry, so a type or library block
 * registered without a row there fails. Blocks and ports are handled as raw pointers, so a
 * document must outlive what is taken from it.
 */
#include "modeltesting.h"

#include <differs/blockdiagram/model/blockglyphs.h>
#include <differs/blockdiagram/model/blockhandler.h>
#include <differs/blockdiagram/model/blockpainters.h>
#include <differs/blockdiagram/model/glyphs.h>
#include <differs/blockdiagram/model/modelformat.h>
#include <differs/blockdiagram/model/paintergraphics.h>
#include <differs/blockdiagram/model/ratiohandlers.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treewalk.h>
#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>
#include <thread>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::ModelFiles;

// --- Helpers -----------------------------------------------------------------------------------

QByteArray fixture()
{
    // The leading ":/" names a Qt resource built into the test program, so the working directory
    // does not matter. Text mode is not asked for, so the bytes arrive with their line endings as
    // stored.
    QFile file(QStringLiteral(":/fixtures/catalogue.mdl"));
    // Throwing makes a missing resource fail the test that asked for it, instead of passing an
    // empty model on to checks that would then fail for a misleading reason.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the catalogue fixture is missing");
    return file.readAll();
}

// Writes a port list by first names, so that a null port and a port without a name stay distinct.
// A null pointer followed by ports named "+" and "-" gives "[~,+,-]", and a lone unnamed port
// gives "[_]".
QString names(const std::vector<Port*>& ports)
{
    QStringList result;
    // The null test has to come first in this chain, because the next condition already reads the
    // port.
    for (const Port* port : ports)
        result << (!port                             ? QStringLiteral("~")
                       : port->firstName().isEmpty() ? QStringLiteral("_")
                                                     : port->firstName());
    return QLatin1Char('[') + result.join(QLatin1Char(',')) + QLatin1Char(']');
}

// What a block shows, in one line; captions measured against the width are left out.
QString describe(BlockElement& block, bool withCaption = true)
{
    // A block without an appearance gives "none". That differs from "null", which stands for an
    // appearance that has no caption.
    const auto& appearance = block.appearance();
    if (!appearance)
        return QStringLiteral("none");
    // This asks for a null string, not an empty one: an appearance with an empty caption leaves
    // nothing before the space, and so can be told from one without a caption.
    QString caption
        = appearance->caption().isNull() ? QStringLiteral("null") : appearance->caption();
    // Widths depend on the fonts of the machine, so a row for a measured caption can ask for a
    // star here and still check the painter, layout and ports.
    if (!withCaption)
        caption = QStringLiteral("*");
    // The order is caption, painter kind, layout, an optional "labels", inputs, outputs, then the
    // two side lists joined without a separator. So "side[enable,trigger][]" means two side ports
    // on the input side and none on the output side.
    return caption + QLatin1Char(' ') + appearance->painter().kind() + QLatin1Char(' ')
        + QString::fromLatin1(Core::enumName(appearance->layout()))
        + (appearance->showPortLabels() ? QStringLiteral(" labels") : QString())
        + QStringLiteral(" in") + names(block.inputSlots()) + QStringLiteral(" out")
        + names(block.outputSlots()) + QStringLiteral(" side") + names(block.inputSidePorts())
        + names(block.outputSidePorts());
}

// Collects the blocks at all depths of the tree, in the order of the walk. The pointers belong to
// the document, so the vector is of use only while the document lives.
std::vector<BlockElement*> allBlocks(ModelDocument& document)
{
    std::vector<BlockElement*> blocks;
    const ElementContentProvider provider;
    // The cast to the common base fixes the node type of the walk; the callback has to accept
    // elements of other kinds too, not just blocks.
    Core::TreeWalk::walkTree(static_cast<DiagramElement*>(&document.model()), provider,
                             [&blocks](DiagramElement* element) {
                                 // The cast gives null for an element that is not a block, which
                                 // is how such elements are passed over.
                                 if (auto* block = dynamic_cast<BlockElement*>(element))
                                     blocks.push_back(block);
                             });
    return blocks;
}

// Puts one "path: description" line per block into a single string, so that two readings of a
// model compare with one equality test. Block order and measured captions count in that
// comparison.
QString describeAll(ModelDocument& document)
{
    QStringList lines;
    for (BlockElement* block : allBlocks(document))
        lines << block->path() + QStringLiteral(": ") + describe(*block);
    return lines.join(QLatin1Char('\n'));
}

// Writes the points as "x,y" pairs parted by spaces, the notation used by the expected glyph texts
// below.
QString polylineText(const Polyline& points)
{
    QStringList result;
    for (const QPoint& p : points)
        result << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return result.join(QLatin1Char(' '));
}

// Gives one string per polyline, in the glyph's order. A glyph holds pointers to its polylines, so
// this compares coordinates, whereas comparing the entries themselves compares identity.
QStringList glyphText(const Glyph& glyph)
{
    QStringList result;
    for (const auto& polyline : glyph)
        result << polylineText(*polyline);
    return result;
}

// Wraps block sections in the smallest model these tests use: font defaults for blocks,
// annotations and lines, then one System. The argument must consist of complete sections, since it
// is pasted in just before the closing braces. No defaults for single block types are given, so
// what a block leaves out has to come from elsewhere.
QString textModel(const QString& blocks)
{
    return QStringLiteral("Model {\n Name \"m\"\n Version 7.9\n BlockDefaults {\n"
                          "  FontName \"Helvetica\"\n  FontSize 10\n  FontWeight \"normal\"\n"
                          "  FontAngle \"normal\"\n  NamePlacement \"normal\"\n }\n"
                          " AnnotationDefaults {\n  FontName \"Helvetica\"\n  FontSize 10\n"
                          "  FontWeight \"normal\"\n  FontAngle \"normal\"\n }\n"
                          " LineDefaults {\n  FontName \"Helvetica\"\n  FontSize 9\n"
                          "  FontWeight \"normal\"\n  FontAngle \"normal\"\n }\n"
                          " System {\n  Name \"m\"\n")
        + blocks + QStringLiteral(" }\n}\n");
}

// Writes one Block section whose rectangle starts at 0,0, so the right edge given in Position is
// also the width: 40 gives [0, 0, 40, 30].
QString block(const QString& type, const QString& name, int width, const QString& parameters)
{
    // The parameters are appended after the markers are filled in, so a percent sign inside them
    // is not taken for a marker. They must bring their own indentation and line ends.
    return QStringLiteral(
               "  Block {\n   BlockType %1\n   Name \"%2\"\n   Position [0, 0, %3, 30]\n")
               .arg(type, name)
               .arg(width)
        + parameters + QStringLiteral("  }\n");
}

// GoogleTest makes a new object of this class for each test, so the model files of one test are
// not shared with another through it. Documents are locals of the test bodies and are therefore
// gone before the files member is destroyed.
class CatalogueTest : public ::testing::Test
{
protected:
    // Opens a model given as text and hands ownership to the caller. Problems found while reading
    // stay in the document, so a test has to ask for them; several cases below expect exactly one.
    std::unique_ptr<ModelDocument> open(const QString& text)
    {
        return files.openText(QStringLiteral("m.mdl"), text.toUtf8());
    }

    ModelFiles files;
};

// --- The handler table -------------------------------------------------------------------------

TEST_F(CatalogueTest, EveryFiledTypeHasItsAppearanceAndPorts)
{
    const auto document = files.openText(QStringLiteral("catalogue.mdl"), fixture());
    // This does not stop the test, so the rows below still report which blocks look wrong when
    // reading also recorded problems.
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();

    // Ports: "_" an unlabelled one, "~" an empty position; "*" a caption measured against the
    // block's width (tested below).
    struct Row
    {
        const char* path;
        const char* expected;
        // Rows leave this out for fixed captions. True makes describe write a star, which the
        // expected text of such a row must then contain too.
        bool measured = false;
    };
    // In "in[_,@falling edge,x0] out[_,_] side[][state]", the reset integrator has its unlabelled
    // data input, the reset and the initial condition, then two outputs, and a state port on the
    // output side. A line break in an expected text is a real one, as in the two-line caption "1"
    // over "s".
    const Row rows[] = {
        {"Random Number", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Uniform Random\\nNumber", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Digital Clock", "12:34 ShapePainter SIDES in[] out[_] side[][]"},
        {"Ground", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Signal\\nGenerator", "null PanelPainter SIDES in[] out[_] side[][]"},
        {"Step", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Clock", "null ClockPainter SIDES in[] out[_] side[][]"},
        {"Clock Shown", "time ShapePainter SIDES in[] out[_] side[][]"},
        {"From Workspace", "* ShapePainter SIDES labels in[] out[_] side[][]", true},
        {"From Workspace Narrow", "* ShapePainter SIDES labels in[] out[_] side[][]", true},
        {"Pulse\\nGenerator", "pulse ShapePainter SIDES labels in[t] out[_] side[][]"},
        {"Constant", "3.5 ShapePainter SIDES in[] out[_] side[][]"},
        {"From File", "untitled.mat ShapePainter SIDES in[] out[_] side[][]"},
        {"Sine Wave", "null OutlinedGlyphPainter SIDES labels in[] out[_] side[][]"},
        {"Manual Switch", "null TerminalDotsPainter SIDES in[_,_] out[_] side[][]"},
        {"Switch", "> 0.5 OutlinedGlyphPainter SIDES labels in[_,_,_] out[_] side[][]"},
        {"Vector\\nConcatenate", "null OutlinedGlyphPainter SIDES in[_,_,_] out[_] side[][]"},
        {"From", "[A] GlyphOnlyPainter SIDES in[] out[_] side[][]"},
        {"From Named", "[B <x>] GlyphOnlyPainter SIDES in[] out[_] side[][]"},
        {"Goto", "{A} GlyphOnlyPainter SIDES in[_] out[] side[][]"},
        {"Data Store\\nMemory", "A OutlinedGlyphPainter SIDES in[] out[] side[][]"},
        {"Data Store\\nRead", "A OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Data Store\\nWrite", "A OutlinedGlyphPainter SIDES in[_] out[] side[][]"},
        {"Demux", "null FilledBlockPainter SIDES in[_] out[_,_,_] side[][]"},
        {"Merge", "Merge ShapePainter SIDES in[_,_] out[_] side[][]"},
        {"Bus\\nCreator", "null BandedBarPainter SIDES in[_,_,_] out[_] side[][]"},
        {"Bus\\nSelector", "null BandedBarPainter SIDES in[_] out[_,_] side[][]"},
        {"Mux", "null ShapePainter SIDES labels in[signal1,speed,signal3] out[_] side[][]"},
        {"Goto Tag\\nVisibility", "{A} ShapePainter SIDES in[] out[] side[][]"},
        {"Multiport\\nSwitch", "null ShapePainter SIDES labels in[ctrl,0,1,2,*] out[_] side[][]"},
        {"Selector", "2-D ShapePainter SIDES labels in[U,Idx2] out[Y] side[][]"},
        {"Bus\\nAssignment", "null ShapePainter SIDES labels in[Bus,:= a,:= b] out[Bus] side[][]"},
        {"Terminator", "null OutlinedGlyphPainter SIDES in[_] out[] side[][]"},
        {"Display", "null ValueFieldPainter SIDES in[_] out[] side[][]"},
        {"Stop Simulation", "STOP GlyphOnlyPainter SIDES in[_] out[] side[][]"},
        {"Scope", "null OutlinedGlyphPainter SIDES in[_,_] out[] side[][]"},
        {"Triggered\\nSubsystem",
         "null ShapePainter SIDES labels in[b,a] out[y] side[enable,trigger][]"},
        {"Triggered\\nSubsystem/Enable", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Triggered\\nSubsystem/Trigger", "null OutlinedGlyphPainter SIDES in[] out[] side[][]"},
        {"Referenced\\nSubsystem", "null ShapePainter SIDES labels in[] out[] side[enable][]"},
        {"Action\\nSubsystem", "null ShapePainter SIDES labels in[] out[Out1] side[ifaction][]"},
        {"Action\\nSubsystem/Action Port", "else { } ShapePainter SIDES in[] out[] side[][]"},
        {"Gain", "* GlyphOnlyPainter SIDES in[_] out[_] side[][]", true},
        {"Divide", "null ShapePainter SIDES labels in[\u2734,Inv,\u2734] out[_] side[][]"},
        {"Sum", "null CircleGlyphPainter CIRCLE labels in[~,+,-] out[_] side[][]"},
        {"Fcn", "* ShapePainter SIDES in[_] out[_] side[][]", true},
        {"S-Function", "sfun_demo ShapePainter SIDES in[] out[] side[][]"},
        {"Band-Limited\\nWhite Noise", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Ramp", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Chirp Signal", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Counter\\nFree-Running", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Counter\\nLimited", "null LabelledStaircasePainter SIDES in[] out[_] side[][]"},
        {"Repeating\\nSequence", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Repeating Sequence\\nInterpolated",
         "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Repeating\\nSequence\\nStair", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Signal From\\nWorkspace", "simsig ShapePainter SIDES labels in[] out[_] side[][]"},
        {"Linked Manual Switch", "null TerminalDotsPainter SIDES in[_,_] out[_] side[][]"},
        {"Environment\\nController",
         "null ShapePainter SIDES labels in[Sim,Coder] out[Out] side[][]"},
        {"XY Graph", "null ScreenOvalPainter SIDES in[_,_] out[] side[][]"},
        {"Transfer Fcn", "1\n1s\u00B2+2s+1 ShapePainter SIDES in[_] out[_] side[][]"},
        {"Integrator", "1\ns FractionBarPainter SIDES labels in[_] out[_] side[][]"},
        {"Integrator\\nReset",
         "1\ns FractionBarPainter SIDES labels in[_,@falling edge,x0] "
         "out[_,_] side[][state]"},
        {"Integrator\\nLimited",
         "null SaturationCaptionPainter SIDES labels in[_,@level hold] out[_] side[][]"},
        {"Bare Ramp", "null OutlinedGlyphPainter SIDES in[] out[_] side[][]"},
        {"Unknown Library Block", "Reference ShapePainter SIDES in[] out[] side[][]"},
        {"Unknown Type", "PMIOPort ShapePainter SIDES in[] out[] side[][]"},
    };
    ModelElement& model = document->model();
    // These two sets gather what the rows touch and are held against the registry after the loop.
    // They are filled from the blocks found, not from the row texts, so a row whose name suggests
    // another type cannot hide a gap.
    QSet<QString> typesSeen;
    QSet<QString> selectorsSeen;
    for (const Row& row : rows) {
        // Adds the row's path to failure messages, since the checks below share the same source
        // lines for all rows.
        SCOPED_TRACE(row.path);
        // Rows name blocks as the file writes them; names read with their line breaks.
        BlockElement* found = model.findBlock(
            QString::fromUtf8(row.path).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        // The pointer is used straight afterwards, so a missing block must end the test here.
        ASSERT_NE(found, nullptr);
        // The expected texts contain characters such as the superscript two and the asterisk sign
        // of the product, hence the decoding as UTF-8.
        EXPECT_EQ(describe(*found, !row.measured), QString::fromUtf8(row.expected));
        typesSeen.insert(found->blockType());
        // The key is looked for among the block's own parameters; the lookup gives null for a
        // block that has none, and such a block adds just its type.
        if (const Core::KeyValueLeaf* selector
            = found->parameters().find(ModelFormat::LIBRARY_BLOCK_KEY)) {
            // Works on a copy of the value. Quotes are taken out here and the two-character line
            // break escape becomes a real break below, so that the text can equal a selector from
            // the registry.
            QString text = selector->value();
            text.remove(QLatin1Char('"'));
            selectorsSeen.insert(text.replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        }
    }
    // The lines call the subsystems' trigger and action ports by the file's names; the ports
    // still show their kind.
    QStringList shown;
    // These paths hold real line breaks, so they need no replacement as the rows do. The results
    // are used without a null test because the rows above have already asserted that both blocks
    // exist.
    for (const char* path : {"Triggered\nSubsystem", "Action\nSubsystem"}) {
        for (const Port* port : model.findBlock(QString::fromUtf8(path))->inputSidePorts())
            shown << port->secondName();
    }
    // The order follows the loops: two ports of the first subsystem, then one of the second. The
    // second name carries the detail, "trigger rising edge", where the first name is just
    // "trigger".
    EXPECT_EQ(shown.join(QLatin1Char(',')),
              QStringLiteral("enable,trigger rising edge,action else { }"));
    // The fixture has a block of every filed type and of every library block.
    for (const QString& type : BlockHandlerRegistry::instance().blockTypes())
        EXPECT_TRUE(typesSeen.contains(type)) << type.toStdString();
    // A selector without a block in the rows is named in the message, so adding a library block to
    // the registry means adding it to the fixture and to the rows.
    for (const QString& selector : BlockHandlerRegistry::instance().librarySelectors())
        EXPECT_TRUE(selectorsSeen.contains(selector)) << selector.toStdString();
}

TEST_F(CatalogueTest, EveryHandlerIsNewForItsBlock)
{
    // Two blocks of one type keep their own answers, whatever the order they are read in.
    const auto document = open(
        textModel(block(QStringLiteral("Sum"), QStringLiteral("A"), 30,
                        QStringLiteral("   IconShape \"round\"\n   Inputs \"+-\"\n"))
                  + block(QStringLiteral("Sum"), QStringLiteral("B"), 30,
                          QStringLiteral("   IconShape \"rectangular\"\n   Inputs \"-\"\n"))));
    // The lookups below need both blocks to have been read properly, so a problem ends the test
    // here.
    ASSERT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    BlockHandlerRegistry& registry = BlockHandlerRegistry::instance();
    BlockElement* a = document->model().findBlock(QStringLiteral("A"));
    BlockElement* b = document->model().findBlock(QStringLiteral("B"));
    // The registry takes the version beside the block, so the lookup is made with the one of the
    // model that holds the blocks.
    const Platform::Version version = document->model().version();
    // Both lookups are made before either handler is questioned. Were one object handed out twice,
    // A would then answer with B's single minus sign and rectangular layout.
    const auto forA = registry.lookup(*a, version);
    const auto forB = registry.lookup(*b, version);
    ASSERT_TRUE(forA && forB);
    // Compares the addresses, since two equal answers alone would not prove two objects.
    EXPECT_NE(forA.get(), forB.get());
    EXPECT_EQ(forA->inputPortLabels(), QStringList({QStringLiteral("+"), QStringLiteral("-")}));
    // The same type takes a different layout by its parameter: IconShape "round" leads to CIRCLE,
    // "rectangular" to SIDES.
    EXPECT_EQ(forA->appearance().layout(), PortLayout::CIRCLE);
    EXPECT_EQ(forB->inputPortLabels(), QStringList({QStringLiteral("-")}));
    EXPECT_EQ(forB->appearance().layout(), PortLayout::SIDES);
}

// --- Parameters, defaults and bad values --------------------------------------------------------

TEST_F(CatalogueTest, ABlockThatCannotBeReadHasOneProblemAndThePlainLook)
{
    struct Case
    {
        const char* name;
        QString type;
        QString parameters;
        // A fragment that the problem text has to contain, not the whole message.
        const char* message;
    };
    // The count limit is tried from several sides: 10001 plus signs are one above the 10000 named
    // in the message, as is the display with 10001 inputs. The others break a value's form: an
    // empty count, " 2" with its leading blank, a sign that is neither plus nor minus, an unknown
    // enumeration text, or a parameter given twice. The index kind is expected in the message
    // without its blank, as "Indexslice".
    const Case cases[] = {
        {"a product of 999999999 inputs", QStringLiteral("Product"),
         QStringLiteral("   Inputs \"999999999\"\n   Multiplication \"Matrix(*)\"\n"), "10000"},
        {"a sum of 99999999 inputs", QStringLiteral("Sum"),
         QStringLiteral("   Inputs \"99999999\"\n   IconShape \"round\"\n"), "10000"},
        {"a sum of more signs than ports", QStringLiteral("Sum"),
         QStringLiteral("   Inputs \"%1\"\n   IconShape \"round\"\n")
             .arg(QString(10001, QLatin1Char('+'))),
         "10000"},
        {"an empty product count", QStringLiteral("Product"),
         QStringLiteral("   Inputs \"\"\n   Multiplication \"Matrix(*)\"\n"), "number"},
        {"a bad sign", QStringLiteral("Sum"),
         QStringLiteral("   Inputs \"+*\"\n   IconShape \"round\"\n"), "*"},
        {"port counts above the limit", QStringLiteral("Mux"),
         QStringLiteral("   Ports [20000, 1]\n   DisplayOption \"none\"\n"), "20000"},
        {"negative port counts", QStringLiteral("Demux"),
         QStringLiteral("   Ports [1, -2]\n   DisplayOption \"none\"\n"), "-2"},
        {"a display of 10001 inputs", QStringLiteral("Scope"),
         QStringLiteral("   NumInputPorts \"10001\"\n"), "10000"},
        {"a display count that is no number", QStringLiteral("Scope"),
         QStringLiteral("   NumInputPorts \" 2\"\n"), "number"},
        {"no bands", QStringLiteral("Concatenate"),
         QStringLiteral("   Mode \"Vector\"\n   NumInputs \"0\"\n   ConcatenateDimension \"1\"\n"),
         "one input"},
        {"too many bands", QStringLiteral("Concatenate"),
         QStringLiteral("   Mode \"Vector\"\n   NumInputs \"2147483647\"\n"
                        "   ConcatenateDimension \"1\"\n"),
         "10000"},
        {"an unknown criterion", QStringLiteral("Switch"),
         QStringLiteral("   Criteria \"u2 < Threshold\"\n   Threshold \"1\"\n"), "u2 < Threshold"},
        {"an unknown index kind", QStringLiteral("Selector"),
         QStringLiteral("   NumberOfDimensions \"1\"\n   IndexOptions \"Index slice\"\n"),
         "Indexslice"},
        {"an index list too short", QStringLiteral("MultiPortSwitch"),
         QStringLiteral("   Inputs \"2\"\n   DataPortOrder \"Specify indices\"\n"
                        "   DataPortForDefault \"Last data port\"\n   DataPortIndices \"{\"\n"),
         "{"},
        {"a missing parameter without defaults", QStringLiteral("GotoTagVisibility"), QString(),
         "'GotoTagVisibility'"},
        {"an enumeration text naming no constant", QStringLiteral("Sum"),
         QStringLiteral("   Inputs \"++\"\n   IconShape \"square\"\n"), "square"},
        {"a parameter given twice", QStringLiteral("Constant"),
         QStringLiteral("   Value \"1\"\n   Value \"2\"\n"), "twice"},
    };
    // Each case gets a model with a single block, so the problem counted below can come from no
    // other block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = open(textModel(block(c.type, QStringLiteral("B"), 30, c.parameters)));
        // Exactly one problem is demanded: none would mean that the bad value went unnoticed, and
        // two that one failure was reported again at a later step.
        ASSERT_EQ(document->problems().size(), 1u) << Testing::problemText(*document).toStdString();
        EXPECT_TRUE(Testing::problemText(*document).contains(QString::fromUtf8(c.message)))
            << Testing::problemText(*document).toStdString();
        BlockElement* b = document->model().findBlock(QStringLiteral("B"));
        // The plain look is the type as caption, a ShapePainter and no ports at all, even where
        // the text declared some: the Mux with Ports [20000, 1] does not keep its one output.
        EXPECT_EQ(describe(*b), c.type + QStringLiteral(" ShapePainter SIDES in[] out[] side[][]"));
    }
}

// --- Port blocks as older and recent releases write them ----------------------------------------

struct InnerPortsCase
{
    const char* name;
    // Block sections that subsystemOf places in the System of S.
    QString inside;
    // What the subsystem S shows, and the second name of its action port ("-" for none).
    QString shown;
    QString actionPort;
    // A block inside S and what it shows; empty for none.
    QString innerBlock;
    QString innerShown;
};

// GoogleTest finds this through the namespace of the type and uses it when it prints a parameter.
// Without it, the parameter would be shown as the raw bytes of its strings.
void PrintTo(const InnerPortsCase& c, std::ostream* out)
{
    *out << c.name;
}

// Nests a System in a block named S. No Ports entry is written, so the ports that S shows in the
// tests have to come from the port blocks inside.
QString subsystemOf(const QString& inside)
{
    return QStringLiteral("  Block {\n   BlockType SubSystem\n   Name \"S\"\n"
                          "   Position [0, 0, 60, 60]\n   System {\n    Name \"S\"\n")
        + inside + QStringLiteral("   }\n  }\n");
}

// Writes a port block that carries its port in a List instead of a Port parameter. The name serves
// both as the block's name and as its Element, and blocks given the same number and bus name share
// one port of the subsystem.
QString busElement(const QString& type, const QString& name, int port, const QString& busName)
{
    return block(type, name, 10,
                 QStringLiteral("   List {\n    ListType InterfaceData\n    Version \"0\"\n"
                                "    PortNumber \"%1\"\n    PortName \"%2\"\n"
                                "    Element \"%3\"\n   }\n")
                     .arg(port)
                     .arg(busName, name));
}

// Joins the fixture with the parameter interface, so the test body can use both open and GetParam.
class InnerPortBlocksTest : public CatalogueTest,
                            public ::testing::WithParamInterface<InnerPortsCase>
{ };

TEST_P(InnerPortBlocksTest, ReadAsTheFileMeansThemAndLabelTheSubsystem)
{
    const InnerPortsCase& c = GetParam();
    const auto document = open(textModel(subsystemOf(c.inside)));
    // Not an assertion, so the description of S is still compared and shows what a reported
    // problem did to it.
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    BlockElement* subsystem = document->model().findBlock(QStringLiteral("S"));
    ASSERT_NE(subsystem, nullptr);
    // The ports of S and their labels are the outcome of reading the inner blocks, so this one
    // line checks the numbering, the sharing and the names together.
    EXPECT_EQ(describe(*subsystem), c.shown);
    const std::vector<Port*> side = subsystem->inputSidePorts();
    // The action port is looked for as the last side port on the input side. A subsystem without
    // side ports gives "-", which keeps the vector's back from being read when it is empty.
    EXPECT_EQ(side.empty() ? QStringLiteral("-") : side.back()->secondName(), c.actionPort);
    // Cases whose inner block adds nothing new leave its path empty. Where it is set, it runs
    // through the subsystem, as in "S/Action Port".
    if (!c.innerBlock.isEmpty()) {
        BlockElement* inner = document->model().findBlock(c.innerBlock);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(describe(*inner), c.innerShown);
    }
}

// Neither block gives a port number, and together they produce the in[u] out[y] of the cases
// below. Namespace-scope objects of one source file are initialised in the order written, so this
// one must stand above the parameters that use it.
const QString s_ioBlocks = block(QStringLiteral("Inport"), QStringLiteral("u"), 30, QString())
    + block(QStringLiteral("Outport"), QStringLiteral("y"), 30, QString());

// A label is reduced to its kind: "if(u1 > 0.5)" and the older type "then" both end as "action if
// { }", while "unset" leaves the bare "ifaction". In the bus case five inner blocks make three
// ports: two elements share input 1, the block with bars is input 2, and two more elements share
// the output. With zeroidx on, three inputs are labelled 0, 1, 2, followed by the star.
INSTANTIATE_TEST_SUITE_P(
    Releases, InnerPortBlocksTest,
    ::testing::Values(
        InnerPortsCase {"a recent case port, known by its label",
                        block(QStringLiteral("ActionPort"), QStringLiteral("Action Port"), 30,
                              QStringLiteral("   ActionPortLabel \"case [ 1 ]:\"\n"))
                            + s_ioBlocks,
                        QStringLiteral("null ShapePainter SIDES labels in[u] out[y] side[ifaction][]"),
                        QStringLiteral("action case: { }"), QStringLiteral("S/Action Port"),
                        QStringLiteral("case: { } ShapePainter SIDES in[] out[] side[][]")},
        InnerPortsCase {"a recent if port with a condition in its label",
                        block(QStringLiteral("ActionPort"), QStringLiteral("Action Port"), 30,
                              QStringLiteral("   ActionPortLabel \"if(u1 > 0.5)\"\n"))
                            + s_ioBlocks,
                        QStringLiteral("null ShapePainter SIDES labels in[u] out[y] side[ifaction][]"),
                        QStringLiteral("action if { }"), QString(), QString()},
        InnerPortsCase {"an older then port",
                        block(QStringLiteral("ActionPort"), QStringLiteral("Action Port"), 30,
                              QStringLiteral("   ActionType \"then\"\n"))
                            + s_ioBlocks,
                        QStringLiteral("null ShapePainter SIDES labels in[u] out[y] side[ifaction][]"),
                        QStringLiteral("action if { }"), QString(), QString()},
        InnerPortsCase {"a port joined to nothing",
                        block(QStringLiteral("ActionPort"), QStringLiteral("Action Port"), 30,
                              QStringLiteral("   ActionType \"unset\"\n"))
                            + s_ioBlocks,
                        QStringLiteral("null ShapePainter SIDES labels in[u] out[y] side[ifaction][]"),
                        QStringLiteral("ifaction"), QStringLiteral("S/Action Port"),
                        QStringLiteral("Action ShapePainter SIDES in[] out[] side[][]")},
        InnerPortsCase {"bus elements sharing their ports beside a port named with bars",
                        busElement(QStringLiteral("Inport"), QStringLiteral("Bus Element In1"), 1,
                                   QStringLiteral("bus"))
                            + busElement(QStringLiteral("Inport"),
                                         QStringLiteral("Bus Element In2"), 1,
                                         QStringLiteral("bus"))
                            + block(QStringLiteral("Inport"), QStringLiteral("|X_in|"), 30,
                                    QStringLiteral("   Port \"2\"\n"))
                            + busElement(QStringLiteral("Outport"),
                                         QStringLiteral("Bus Element Out1"), 1,
                                         QStringLiteral("out"))
                            + busElement(QStringLiteral("Outport"),
                                         QStringLiteral("Bus Element Out2"), 1,
                                         QStringLiteral("out")),
                        QStringLiteral("null ShapePainter SIDES labels in[bus,|X_in|] out[out] "
                                       "side[][]"),
                        QStringLiteral("-"), QString(), QString()},
        InnerPortsCase {"an older multiport switch counting from zero",
                        block(QStringLiteral("MultiPortSwitch"), QStringLiteral("M"), 30,
                              QStringLiteral("   Inputs \"3\"\n   zeroidx on\n"))
                            + s_ioBlocks,
                        QStringLiteral("null ShapePainter SIDES labels in[u] out[y] side[][]"),
                        QStringLiteral("-"), QStringLiteral("S/M"),
                        QStringLiteral("null ShapePainter SIDES labels in[ctrl,0,1,2,*] out[_] side[][]")}));

TEST_F(CatalogueTest, InnerPortBlocksThatCannotStandForTheirPortsSayWhichAndWhy)
{
    // In the first case the block without a number takes port 1, and two blocks give ports 1 to 2,
    // so a claim to port 3 lies outside. In the second, that implied 1 meets an explicit 1.
    // Sharing a number is accepted for bus elements, as tested above, but not for plain port
    // blocks.
    const struct
    {
        const char* name;
        QString inside;
        const char* message;
    } cases[] = {
        {"a number beyond the ports",
         block(QStringLiteral("Inport"), QStringLiteral("a"), 30, QString())
             + block(QStringLiteral("Inport"), QStringLiteral("far"), 30,
                     QStringLiteral("   Port \"3\"\n")),
         "The inner port block \"far\" stands for port 3, but the port blocks inside give ports "
         "1 to 2 only"},
        {"two plain blocks of one number",
         block(QStringLiteral("Inport"), QStringLiteral("a"), 30, QString())
             + block(QStringLiteral("Inport"), QStringLiteral("b"), 30,
                     QStringLiteral("   Port \"1\"\n")),
         "The inner port blocks \"a\" and \"b\" both stand for port 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = open(textModel(subsystemOf(c.inside)));
        // Compares the whole problem text, so a second problem would fail here as well as a
        // different wording.
        EXPECT_EQ(Testing::problemText(*document), QString::fromUtf8(c.message));
    }
}

// --- Polynomial ratios and resettable states ----------------------------------------------------

TEST(PolynomialTextTest, CoefficientsPowersAndSigns)
{
    const QString squared = QString(QChar(0x00B2));
    struct Case
    {
        const char* name;
        QStringList coefficients;
        QString expected;
    };
    // Thirteen coefficients make 12 the highest power, so the superscripts of 10, 11 and 12 need
    // two digits each.
    QStringList thirteen(13, QStringLiteral("1"));
    // The power of a term is the number of coefficients after it: of 1, 2, 1 the first gets s with
    // a superscript two, the second a bare s and the last nothing. Terms are joined by a plus
    // whatever their sign, so "a" and "-0.5" give "as+-0.5". An empty list may give a null or an
    // empty string, as QString treats the two as equal.
    const Case cases[] = {
        {"no coefficients", {}, QString()},
        {"a constant", {QStringLiteral("1")}, QStringLiteral("1")},
        {"a square",
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")},
         QStringLiteral("1s") + squared + QStringLiteral("+2s+1")},
        {"signs are left as written",
         {QStringLiteral("a"), QStringLiteral("-0.5")},
         QStringLiteral("as+-0.5")},
        {"a power of 12", thirteen,
         QStringLiteral("1s\u00B9\u00B2+1s\u00B9\u00B9+1s\u00B9\u2070+1s\u2079+1s\u2078+"
                        "1s\u2077+1s\u2076+1s\u2075+1s\u2074+1s\u00B3+1s\u00B2+1s+1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolynomialRatioBlockHandler::polynomialText(c.coefficients), c.expected);
    }
    // The position in this string is the digit. The characters for 1, 2 and 3 lie apart from the
    // others in Unicode, so adding the digit to one base character would go wrong for them, and
    // all ten are checked.
    const QString superscripts
        = QStringLiteral("\u2070\u00B9\u00B2\u00B3\u2074\u2075\u2076\u2077\u2078\u2079");
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_EQ(PolynomialRatioBlockHandler::superscriptOf(QChar(u'0' + digit)),
                  superscripts[digit]);
    // A character that is not a digit is refused with an exception instead of being passed
    // through.
    EXPECT_THROW(PolynomialRatioBlockHandler::superscriptOf(u'x'), Core::IllegalArgument);
}

TEST_F(CatalogueTest, PolynomialRatiosAndResettableStates)
{
    struct Case
    {
        const char* name;
        QString type;
        QString parameters;
        const char* expected;
        // Compared for equality with the document's state, so cases without it also prove that no
        // problem was recorded.
        bool problem = false;
    };
    const QString integrator = QStringLiteral("Integrator");
    // Writes the five integrator parameters a case varies. The reset kind and the source are
    // quoted, the three switches are bare on or off, in the order limited, second output, state
    // port.
    const auto state = [](const char* reset, const char* source, const char* limited,
                          const char* second, const char* statePort) {
        return QStringLiteral("   ExternalReset \"%1\"\n   InitialConditionSource \"%2\"\n"
                              "   LimitOutput %3\n   ShowSaturationPort %4\n"
                              "   ShowStatePort %5\n")
            .arg(QLatin1String(reset), QLatin1String(source), QLatin1String(limited),
                 QLatin1String(second), QLatin1String(statePort));
    };
    // The integrator's inputs keep one order: data, then the reset if there is one, then x0 if the
    // initial condition is external. ShowSaturationPort adds a second output even with LimitOutput
    // off, and the state port goes to the output side. An empty numerator leaves an empty first
    // line, and a zero coefficient is written out, so "[2, 0]" reads "2s+0".
    const Case cases[] = {
        {"a ratio", QStringLiteral("TransferFcn"),
         QStringLiteral("   Numerator \"[1]\"\n   Denominator \"[1 2 1]\"\n"),
         "1\n1s\u00B2+2s+1 ShapePainter SIDES in[_] out[_] side[][]"},
        {"an empty numerator", QStringLiteral("TransferFcn"),
         QStringLiteral("   Numerator \"[]\"\n   Denominator \"[2, 0]\"\n"),
         "\n2s+0 ShapePainter SIDES in[_] out[_] side[][]"},
        {"no reset, internal", integrator, state("none", "internal", "off", "off", "off"),
         "1\ns FractionBarPainter SIDES labels in[_] out[_] side[][]"},
        {"falling, external", integrator, state("falling", "external", "off", "off", "off"),
         "1\ns FractionBarPainter SIDES labels in[_,@falling edge,x0] out[_] side[][]"},
        {"rising", integrator, state("rising", "internal", "off", "off", "off"),
         "1\ns FractionBarPainter SIDES labels in[_,@rising edge] out[_] side[][]"},
        {"either", integrator, state("either", "internal", "off", "off", "off"),
         "1\ns FractionBarPainter SIDES labels in[_,@either edge] out[_] side[][]"},
        {"level", integrator, state("level", "internal", "off", "off", "off"),
         "1\ns FractionBarPainter SIDES labels in[_,@level] out[_] side[][]"},
        {"level hold", integrator, state("level hold", "external", "off", "off", "off"),
         "1\ns FractionBarPainter SIDES labels in[_,@level hold,x0] out[_] side[][]"},
        {"a second output", integrator, state("none", "internal", "off", "on", "off"),
         "1\ns FractionBarPainter SIDES labels in[_] out[_,_] side[][]"},
        {"a state port", integrator, state("none", "internal", "off", "off", "on"),
         "1\ns FractionBarPainter SIDES labels in[_] out[_] side[][state]"},
        {"limited", integrator, state("none", "internal", "on", "off", "off"),
         "null SaturationCaptionPainter SIDES labels in[_] out[_] side[][]"},
        {"an unknown reset kind", integrator, state("sideways", "internal", "off", "off", "off"),
         "Integrator ShapePainter SIDES in[] out[] side[][]", true},
        {"missing parameters take the format's defaults", integrator,
         QStringLiteral("   ExternalReset \"level\"\n"),
         "1\ns FractionBarPainter SIDES labels in[_,@level] out[_] side[][]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = open(textModel(block(c.type, QStringLiteral("B"), 40, c.parameters)));
        BlockElement* b = document->model().findBlock(QStringLiteral("B"));
        ASSERT_NE(b, nullptr);
        // The case with the unknown reset kind expects the plain look, the same fallback that the
        // bad-value cases above show.
        EXPECT_EQ(describe(*b), QString::fromUtf8(c.expected));
        EXPECT_EQ(document->hasProblems(), c.problem)
            << Testing::problemText(*document).toStdString();
    }
    // A limited block draws its caption itself, in the model's primary font.
    const auto document = open(textModel(
        block(integrator, QStringLiteral("L"), 40, state("none", "internal", "on", "off", "off"))));
    // This refers into the document, which therefore stays a named local until the last check.
    const auto& appearance = document->model().findBlock(QStringLiteral("L"))->appearance();
    // The optional has to hold a value before the painter can be reached through it.
    ASSERT_TRUE(appearance.has_value());
    // Casting a pointer gives null for another painter, which the next assertion reports; casting
    // a reference would throw.
    const auto* painter = dynamic_cast<const SaturationCaptionPainter*>(&appearance->painter());
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->font(), document->model().primaryDefaults().font());
}

TEST_F(CatalogueTest, TypeDefaultsFillWhatTheBlockLeavesOut)
{
    // Both entries of the Sum matter: IconShape is missing from the block below and must be filled
    // in, while Inputs is there and must not be replaced. The Constant's default Value is a
    // section, which cannot serve as a plain value.
    const QString defaults = QStringLiteral(
        " BlockParameterDefaults {\n  Block {\n   BlockType Sum\n   IconShape \"round\"\n"
        "   Inputs \"|++\"\n  }\n  Block {\n   BlockType Constant\n   Value {\n   }\n  }\n }\n");
    QString text = textModel(
        block(QStringLiteral("Sum"), QStringLiteral("S"), 30, QStringLiteral("   Inputs \"-\"\n"))
        + block(QStringLiteral("Constant"), QStringLiteral("C"), 30, {}));
    // The defaults go in front of the System section. The replacement would act on further matches
    // too, but there is just the one, as none of the blocks used here is a subsystem.
    text.replace(QStringLiteral(" System {"), defaults + QStringLiteral(" System {"));
    const auto document = open(text);
    // The one problem expected comes from the section given as a value; the Sum must read without
    // any.
    ASSERT_EQ(document->problems().size(), 1u) << Testing::problemText(*document).toStdString();
    EXPECT_TRUE(Testing::problemText(*document).contains(QStringLiteral("section")));
    // The round shape comes from the defaults, giving CIRCLE, while the block's own "-" wins over
    // the default "|++", giving a single input.
    EXPECT_EQ(describe(*document->model().findBlock(QStringLiteral("S"))),
              QStringLiteral("null CircleGlyphPainter CIRCLE in[-] out[_] side[][]"));
}

// --- Caption fitting
// ------------------------------------------------------------------------------

TEST_F(CatalogueTest, ACaptionShowsWhenTheBlockIsAsWideAsTheText)
{
    struct Case
    {
        QString type;
        QString parameters;
        QString text;
        // What the block shows instead when the text is wider than the block; it differs by type.
        QString placeholder;
    };
    const Case cases[] = {
        {QStringLiteral("FromWorkspace"), QStringLiteral("   VariableName \"speed_in\"\n"),
         QStringLiteral("speed_in"), QStringLiteral("[...]")},
        {QStringLiteral("Fcn"), QStringLiteral("   Expr \"sin(u(1))*u(2)\"\n"),
         QStringLiteral("sin(u(1))*u(2)"), QStringLiteral("f(u)")},
        {QStringLiteral("Gain"),
         QStringLiteral("   Gain \"[1 2 3]\"\n   Multiplication \"Element-wise(K.*u)\"\n"),
         QStringLiteral("[1 2 3]"), QStringLiteral("-K-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The width the text needs in the model's font, measured here as a figure would.
        const auto probe = open(textModel(block(c.type, QStringLiteral("B"), 1, c.parameters)));
        const QFont font = probe->model().primaryDefaults().font();
        // Rounding up gives the smallest whole width that holds the text: an advance of 41.3 needs
        // 42, and 41 is too narrow. An advance that is already whole is its own limit.
        const int needed = int(std::ceil(QFontMetricsF(font).horizontalAdvance(c.text)));
        // The two widths lie on either side of the limit, so a comparison that is off by one fails
        // in one of them.
        for (const int width : {needed, needed - 1}) {
            const auto document
                = open(textModel(block(c.type, QStringLiteral("B"), width, c.parameters)));
            ASSERT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
            const BlockElement* b = document->model().findBlock(QStringLiteral("B"));
            // At exactly the needed width the full text is expected, so equality counts as
            // fitting.
            EXPECT_EQ(b->appearance()->caption(), width == needed ? c.text : c.placeholder);
        }
    }
}

// --- Threads
// ----------------------------------------------------------------------------------------

TEST_F(CatalogueTest, TwoDocumentsBoundAtOnceLookAsWhenBoundOneAfterTheOther)
{
    // Written once and then just read, so the three openings see the same bytes.
    const QString path = files.write(QStringLiteral("catalogue.mdl"), fixture());
    // The document is a temporary that lives to the end of the statement. The description is a
    // string of its own, so nothing refers to the document afterwards.
    const QString sequential = describeAll(*ModelFiles::open(path));
    QString first;
    QString second;
    // Each thread opens its own document and writes to its own string, which leaves the code
    // shared by the readings, such as the handler lookup, as what can interfere.
    std::thread one([&] { first = describeAll(*ModelFiles::open(path)); });
    std::thread two([&] { second = describeAll(*ModelFiles::open(path)); });
    // Joining both threads before the strings are read gives the results a defined order; reading
    // them earlier would be a data race.
    one.join();
    two.join();
    EXPECT_EQ(first, sequential);
    EXPECT_EQ(second, sequential);
}

TEST_F(CatalogueTest, BindingNeedsNothingOfTheWaitingUiThread)
{
    const QString path = files.write(QStringLiteral("catalogue.mdl"), fixture());
    Core::Testing::Counter done;
    QString described;
    std::thread loader([&] {
        // The description is stored before the counter is raised, so a successful wait means that
        // the whole model was read and described.
        described = describeAll(*ModelFiles::open(path));
        done.add();
    });
    // The UI thread waits without running its event loop, as it would on a latch.
    const bool finished = done.waitFor(1);
    // The join stands before the assertion because a failing ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the program. It also makes the string's
    // contents visible to this thread.
    loader.join();
    ASSERT_TRUE(finished);
    // A piece of the catalogue's text proves that real blocks were described, since an empty model
    // could finish in time as well.
    EXPECT_TRUE(described.contains(QStringLiteral("Sum: null CircleGlyphPainter CIRCLE")));
}

// --- Glyphs
// -------------------------------------------------------------------------------------------

TEST(GlyphTest, ComputedAndDerivedGlyphs)
{
    const Glyph& chirp = BlockGlyphs::chirp();
    // Both sizes are asserted because the lines below read the first polyline and its ends.
    ASSERT_EQ(chirp.size(), 1u);
    ASSERT_EQ(chirp.front()->size(), 51u);
    // The end points fix where the computed curve starts and stops. Its points in between are
    // checked by number, not one by one.
    EXPECT_EQ(chirp.front()->front(), QPoint(3, 50));
    EXPECT_EQ(chirp.front()->back(), QPoint(96, 56));

    // The vertical axis points down, so going from 75 to 25 climbs: an edge with an arrowhead
    // lying on it.
    EXPECT_EQ(glyphText(BlockGlyphs::rising()),
              QStringList({QStringLiteral("25,75 50,75 50,25 75,25"),
                           QStringLiteral("35,60 50,40 65,60")}));
    // The rising edge sits above the middle and the falling one below. The edges mirror each other
    // about 50, with 11 against 89, but the arrowheads add up to 99, with 21 against 78, so one
    // half is not an exact reflection of the other.
    EXPECT_EQ(
        glyphText(BlockGlyphs::either()),
        QStringList({QStringLiteral("25,45 50,45 50,11 75,11"), QStringLiteral("35,34 50,21 65,34"),
                     QStringLiteral("25,55 50,55 50,89 75,89"),
                     QStringLiteral("35,65 50,78 65,65")}));
    // Shared polylines are the same objects.
    EXPECT_EQ(BlockGlyphs::noise1()[0], BlockGlyphs::noise2()[0]);
    EXPECT_EQ(BlockGlyphs::noise1()[1], BlockGlyphs::noise2()[1]);
    // The second noise glyph has a further polyline after the two it shares.
    EXPECT_EQ(BlockGlyphs::noise2()[2]->size(), 11u);
    EXPECT_EQ(BlockGlyphs::markedPulse()[0], BlockGlyphs::pulse()[0]);
    EXPECT_EQ(BlockGlyphs::negatedSigma()[0], BlockGlyphs::sigma()[0]);
}

TEST(GlyphTest, OrientationsTurnsAndMirrors)
{
    // Angles are reduced by full turns first: -90 becomes 270, 450 becomes 90 and -720 becomes 0.
    // An angle that is not a multiple of 90 has no orientation and throws.
    EXPECT_EQ(GlyphPainter::orientationOf(-90), Orientation::R270);
    EXPECT_EQ(GlyphPainter::orientationOf(450), Orientation::R90);
    EXPECT_EQ(GlyphPainter::orientationOf(-720), Orientation::R0);
    EXPECT_THROW(GlyphPainter::orientationOf(45), Core::IllegalArgument);

    // Points turn about the middle of a 100 by 100 square. For R90 a point x,y goes to 100-y,x, so
    // 30,70 becomes 30,30; for R180 it goes to 100-x,100-y, giving 70,30; for R270 it goes to
    // y,100-x, giving 70,70.
    const std::pair<Orientation, const char*> turns[] = {
        {Orientation::R0, "100,0 0,0 30,70"},
        {Orientation::R90, "100,100 100,0 30,30"},
        {Orientation::R180, "0,100 100,100 70,30"},
        {Orientation::R270, "0,0 0,100 70,70"},
    };
    for (const auto& [orientation, expected] : turns) {
        // Turning changes the points in place, so each orientation starts from a new copy.
        Polyline points {{100, 0}, {0, 0}, {30, 70}};
        GlyphPainter::rotate(points, orientation);
        EXPECT_EQ(polylineText(points), QString::fromUtf8(expected));
    }
    // Mirroring replaces x by 100-x and leaves y alone: 10,20 becomes 90,20, and 100,0 becomes
    // 0,0.
    EXPECT_EQ(glyphText(GlyphPainter::mirrorAll(makeGlyph({{{10, 20}, {100, 0}}}))),
              QStringList({QStringLiteral("90,20 0,0")}));
    // A turn or scale whose result leaves the int range fails instead of wrapping.
    Polyline far {{0, std::numeric_limits<int>::min()}};
    // This turn computes 100 minus the smallest int, which no int can hold. The scale in the next
    // check fails on the same coordinate by doubling it.
    EXPECT_THROW(GlyphPainter::rotate(far, Orientation::R90), Core::IllegalArgument);
    EXPECT_THROW(GlyphPainter::scale(far, 1.0F, 2.0F), Core::IllegalArgument);
    Polyline point {{1, 1}};
    EXPECT_THROW(GlyphPainter::scale(point, std::numeric_limits<float>::infinity(), 1.0F),
                 Core::IllegalArgument);
    // NaN compares false with any bound, so a check that merely looks for values beyond the limits
    // would let it through.
    EXPECT_THROW(GlyphPainter::scale(point, std::numeric_limits<float>::quiet_NaN(), 1.0F),
                 Core::IllegalArgument);
    // A glyph that cannot be placed is not drawn at all.
    RecordingGraphics graphics;
    // The rectangle is one pixel wide at the largest int. A glyph's origin lies one pixel inside
    // its bounds, as the translations in the painter cases show, and that step does not fit in an
    // int.
    EXPECT_THROW(GlyphPainter::drawGlyph(graphics,
                                         QRect(QPoint(std::numeric_limits<int>::max(), 0),
                                               QPoint(std::numeric_limits<int>::max(), 0)),
                                         BlockGlyphs::step()),
                 Core::IllegalArgument);
    // Not even a translation may be recorded, so the failure has to come before the first drawing
    // operation; a half-drawn glyph would also leave the origin shifted.
    EXPECT_TRUE(graphics.operations().isEmpty());
}

// --- Painters on the recording graphics
// ------------------------------------------------------------

QStringList painted(const ShapePainter& painter, const QRect& bounds)
{
    // A new recorder for each call keeps the operations of one painter apart from the next.
    RecordingGraphics graphics;
    painter.paint(graphics, bounds);
    return graphics.operations();
}

TEST(PainterTest, PaintersDrawTheirShapes)
{
    struct Case
    {
        const char* name;
        // Held by pointer to the base, so that one table can mix painter types while keeping them
        // alive for the loop.
        std::shared_ptr<ShapePainter> painter;
        QRect bounds;
        // An empty list does not mean that nothing is drawn; it sends the case to the separate
        // check in the loop.
        QStringList expected;
    };
    // Outlines are one less than the bounds, 99 by 49 for 100 by 50, while filled rectangles take
    // the full size. Glyphs are fitted one pixel inside: for the switch dots the factors are 1.98
    // and 0.98, cut to whole numbers, so 87,50 lands on 172,49. Single-point lines also get a dot
    // 13 wide, placed on the full size: 0,25 gives -6,19. A capsule counts as upright when square,
    // and its sides then have no length.
    const Case cases[] = {
        {"a glyph at scale 1",
         std::make_shared<GlyphOnlyPainter>(BlockGlyphs::step()),
         QRect(0, 0, 102, 102),
         {QStringLiteral("translate 1 1"), QStringLiteral("polyline 5,95 50,95 50,5 95,5"),
          QStringLiteral("translate -1 -1")}},
        {"the panel",
         std::make_shared<PanelPainter>(),
         QRect(0, 0, 100, 50),
         {QStringLiteral("rectangle 0 0 99 49"), QStringLiteral("rectangle 11 7 12 8"),
          QStringLiteral("rectangle 33 7 12 8"), QStringLiteral("rectangle 55 7 12 8"),
          QStringLiteral("rectangle 77 7 12 8"), QStringLiteral("oval 22 22 12 8"),
          QStringLiteral("oval 44 22 12 8")}},
        {"switch dots",
         std::make_shared<TerminalDotsPainter>(
             makeGlyph({{{0, 25}}, {{0, 75}}, {{100, 50}}, {{87, 50}, {5, 30}}})),
         QRect(10, 20, 200, 100),
         {QStringLiteral("translate 11 21"), QStringLiteral("polyline 0,24"),
          QStringLiteral("polyline 0,73"), QStringLiteral("polyline 198,49"),
          QStringLiteral("polyline 172,49 9,29"), QStringLiteral("translate -11 -21"),
          QStringLiteral("translate 10 20"), QStringLiteral("fillOval -6 19 13 13 #ffffff"),
          QStringLiteral("oval -6 19 13 13"), QStringLiteral("fillOval -6 69 13 13 #ffffff"),
          QStringLiteral("oval -6 69 13 13"), QStringLiteral("fillOval 194 44 13 13 #ffffff"),
          QStringLiteral("oval 194 44 13 13"), QStringLiteral("translate -10 -20")}},
        {"a screen at scale 1",
         std::make_shared<ScreenOvalPainter>(),
         QRect(0, 0, 101, 101),
         {QStringLiteral("rectangle 0 0 100 100"), QStringLiteral("translate 0 0"),
          QStringLiteral("rectangle 8 8 84 46"), QStringLiteral("oval 21 11 58 40"),
          QStringLiteral("translate 0 0")}},
        {"a wide value field",
         std::make_shared<ValueFieldPainter>(),
         QRect(0, 0, 200, 30),
         {QStringLiteral("rectangle 0 0 199 29"), QStringLiteral("rectangle 5 5 70 10")}},
        {"a narrow value field",
         std::make_shared<ValueFieldPainter>(),
         QRect(0, 0, 40, 30),
         {QStringLiteral("rectangle 0 0 39 29"), QStringLiteral("rectangle 5 5 34 10")}},
        {"an upright capsule",
         std::make_shared<CapsulePainter>(),
         QRect(0, 0, 20, 20),
         {QStringLiteral("arc 0 0 20 20 0 180"), QStringLiteral("arc 0 0 20 20 180 180"),
          QStringLiteral("line 0 10 0 10"), QStringLiteral("line 20 10 20 10")}},
        {"a lying capsule",
         std::make_shared<CapsulePainter>(),
         QRect(0, 0, 40, 20),
         {QStringLiteral("arc 0 0 20 20 90 180"), QStringLiteral("arc 20 0 20 20 270 180"),
          QStringLiteral("line 10 0 30 0"), QStringLiteral("line 10 20 30 20")}},
        {"a horizontal band",
         std::make_shared<BandedBarPainter>(true),
         QRect(0, 0, 40, 20),
         {QStringLiteral("fillRectangle 0 0 40 20 #000000"),
          QStringLiteral("fillRectangle 1 6 38 9 #ffffff"), QStringLiteral("rectangle 0 9 39 2")}},
        {"a solid bar",
         std::make_shared<FilledBlockPainter>(),
         QRect(1, 2, 5, 60),
         {QStringLiteral("fillRectangle 1 2 5 60 #000000")}},
        {"cubes and their number",
         std::make_shared<CubesNumberPainter>(QStringLiteral("3")),
         QRect(0, 0, 102, 102),
         {}},
        {"a fraction bar",
         std::make_shared<FractionBarPainter>(),
         QRect(10, 20, 41, 31),
         {QStringLiteral("rectangle 10 20 40 30"), QStringLiteral("line 27 35 33 35")}},
        {"a saturation curve beside its caption (no label maker without the views)",
         std::make_shared<SaturationCaptionPainter>(QFont()),
         QRect(0, 0, 102, 102),
         {QStringLiteral("rectangle 0 0 101 101"), QStringLiteral("line 22 51 28 51"),
          QStringLiteral("translate 1 1"), QStringLiteral("polyline 50,80 60,80 75,20 85,20"),
          QStringLiteral("translate -1 -1")}},
        {"a chart icon",
         std::make_shared<ChartIconPainter>(),
         QRect(0, 0, 101, 101),
         {QStringLiteral("roundRectangle 0 0 101 101 20 20"), QStringLiteral("translate 0 0"),
          QStringLiteral("roundRectangle 40 35 10 10 3 3"),
          QStringLiteral("roundRectangle 50 55 10 10 3 3"),
          QStringLiteral("polygon 45,45 47,48 43,48"), QStringLiteral("polygon 53,52 57,52 55,55"),
          QStringLiteral("arc 45 36 10 24 180 90"), QStringLiteral("arc 45 40 10 24 0 90"),
          QStringLiteral("translate 0 0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList operations = painted(*c.painter, c.bounds);
        // Told apart by the empty list. This check looks at the first and last operations and does
        // not fix the glyph between them.
        if (c.expected.isEmpty()) {
            // The cubes: outline, glyph, then the number 11 from the right and 18 from the
            // bottom.
            ASSERT_FALSE(operations.isEmpty());
            EXPECT_EQ(operations.front(), QStringLiteral("rectangle 0 0 101 101"));
            // With bounds of 102 by 102 the position is 102-11 = 91 and 102-18 = 84. Being last,
            // the number is drawn over the cubes.
            EXPECT_EQ(operations.back(), QStringLiteral("text 91 84 3"));
            continue;
        }
        EXPECT_EQ(operations, c.expected);
    }
}

TEST_F(CatalogueTest, EveryAppearancePaintsOnAQPainter)
{
    const auto document = files.openText(QStringLiteral("catalogue.mdl"), fixture());
    // Larger than the rectangle painted into, so drawing slightly outside the bounds still lands
    // on the image.
    QImage image(200, 200, QImage::Format_ARGB32);
    for (BlockElement* block : allBlocks(*document)) {
        SCOPED_TRACE(block->path().toStdString());
        // The image is reused, so without this a block that draws nothing would pass on what its
        // predecessor left behind.
        image.fill(Qt::white);
        {
            // The inner braces end the painter before the pixels are read, as Qt expects for an
            // image that is being painted on.
            QPainter painter(&image);
            PainterGraphics graphics(painter);
            block->appearance()->painter().paint(graphics, QRect(10, 10, 120, 80));
        }
        // One pixel that is not white is enough, and both loops stop there. White fills on their
        // own do not count as drawing.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_TRUE(drawn);
    }
}

TEST_F(CatalogueTest, TurnedAndMirroredGlyphsFollowTheBlock)
{
    // The four blocks cover a source, a sink, a block both mirrored and turned, and one just
    // mirrored. No ports or lines are needed, because the glyph depends on the block's own
    // parameters.
    const auto document = open(textModel(
        block(QStringLiteral("Goto"), QStringLiteral("Sink"), 30,
              QStringLiteral(
                  "   GotoTag \"A\"\n   IconDisplay \"Tag\"\n   TagVisibility \"global\"\n"))
        + block(QStringLiteral("From"), QStringLiteral("Source"), 30,
                QStringLiteral("   GotoTag \"A\"\n   IconDisplay \"Tag\"\n"
                               "   TagVisibility \"global\"\n"))
        + block(QStringLiteral("Switch"), QStringLiteral("Mirrored"), 30,
                QStringLiteral("   Criteria \"u2 ~= 0\"\n   Threshold \"0\"\n   BlockMirror on\n"
                               "   BlockRotation 90\n"))
        + block(QStringLiteral("Gain"), QStringLiteral("Left"), 30,
                QStringLiteral("   Gain \"1\"\n   Multiplication \"Matrix(K*u)\"\n"
                               "   BlockMirror on\n"))));
    ASSERT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    // The glyph sits in one of two painter types. The first cast is tried on a pointer and may
    // give null; the second is on a reference and throws for any other painter, which fails the
    // test with no wrong glyph returned.
    const auto glyphOf = [&](const char* name) {
        const ShapePainter& painter
            = document->model().findBlock(QString::fromUtf8(name))->appearance()->painter();
        if (const auto* only = dynamic_cast<const GlyphOnlyPainter*>(&painter))
            return glyphText(only->glyph());
        return glyphText(dynamic_cast<const OutlinedGlyphPainter&>(painter).glyph());
    };
    // The tag's point: right for a source at 0, left for a sink.
    EXPECT_EQ(glyphOf("Source"), QStringList(QStringLiteral("0,0 75,0 100,50 75,100 0,100 0,0")));
    // The sink's tag is the source's turned by 180 degrees: each x,y becomes 100-x,100-y, so the
    // tip at 100,50 moves to 0,50 and the start at 0,0 to 100,100.
    EXPECT_EQ(glyphOf("Sink"),
              QStringList(QStringLiteral("100,100 25,100 0,50 25,0 100,0 100,100")));
    // Mirrored first, then turned; the triangle of a mirrored gain points left.
    EXPECT_EQ(glyphOf("Mirrored").front(), QStringLiteral("50,0 50,20 85,57"));
    EXPECT_EQ(glyphOf("Left"), QStringList(QStringLiteral("100,100 0,50 100,0 100,100")));
    // The caption drops the leading "u2" of the criterion, and neither the mirroring nor the turn
    // changes it.
    EXPECT_EQ(document->model().findBlock(QStringLiteral("Mirrored"))->appearance()->caption(),
              QStringLiteral("~= 0"));
}

} // namespace
} // namespace Kelvane::BlockDiagram
