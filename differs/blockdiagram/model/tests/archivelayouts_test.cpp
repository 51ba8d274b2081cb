// The layouts that archive-form files take in the releases that wrote them: one model entry
// holding everything; the defaults and the charts in parts of their own; every system and
// every chart in a part of its own; a file that holds one subsystem in place of a model.
// Each fixture is made here from one model and must read to the same elements.

#include "modelbuilder.h"
#include "modeltesting.h"

#include <core/services/collections/keyvalueleaf.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/chartsection.h>
#include <differs/blockdiagram/model/defaultselement.h>
#include <differs/blockdiagram/model/modelformat.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include <cstring>
#include <functional>
#include <map>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::BlockSpec;
using Testing::ModelBuilder;
using Testing::ModelFiles;

using Parts = std::map<QString, QByteArray>;

// Kept as a QString because it is the key under which the fixtures and tests look the model entry
// up in a Parts map.
const QString s_modelEntry(ModelFormat::MODEL_ENTRY_NAME);

// A model with nested subsystems, a line with branches and an annotation, and a chart block.
ModelBuilder layoutModel()
{
    // The generated model supplies the numbered blocks that the extra line below names as its
    // ends, so a smaller generated model could leave those ends without a block.
    ModelBuilder builder = ModelBuilder::generated(21);
    builder.modelName = QStringLiteral("plant");
    // The line has no destination of its own. One branch ends at Block 3, and the other has no end
    // and holds a further branch to Block 5. That makes three branches at two depths, so a count
    // that stops at the first level gives two and fails.
    builder.root.lines.push_back(
        {QStringLiteral("fan"),
         QStringLiteral("Block 0"),
         QStringLiteral("1"),
         QString(),
         QString(),
         QString(),
         {{QStringLiteral("Block 3"), QStringLiteral("1"), {}},
          {QString(), QString(), {{QStringLiteral("Block 5"), QStringLiteral("1"), {}}}}}});
    builder.root.annotations.push_back({QStringLiteral("A note"), 40, 50});
    // Both blocks are plain subsystems with an empty system each. What makes them chart blocks is
    // their names, which must equal the instance names in stateflowXml for the charts to be linked
    // to them.
    for (const char* name : {"Chart", "Fn"}) {
        BlockSpec chart;
        chart.type = QStringLiteral("SubSystem");
        chart.name = QString::fromLatin1(name);
        chart.system = std::make_shared<Testing::SystemSpec>();
        builder.root.blocks.push_back(chart);
    }
    return builder;
}

// A chart as the archive form writes it: objects nested in the containers of what holds
// them, with no parent ids, ids under the archive's key, an empty chart text on every
// state, and the link beside the root object.
QByteArray chartXml()
{
    // The tests rely on these ids. Chart 2 is named by an instance in stateflowXml and by the
    // chart_2 part. Transition 5 lies in state 3, has an empty label and no source id, and ends at
    // state 4. Transition 7 joins states 1 and 3 from the chart's own level. Junction 6 and the
    // label "go" serve later tests as the places where they insert text.
    return QByteArrayLiteral(
        "<chart id=\"2\">\n"
        "<P Name=\"name\">Chart</P>\n"
        "<subviewS/>\n"
        "<Children>\n"
        "<state SSID=\"1\"><P Name=\"labelString\">Off</P>"
        "<P Name=\"position\">[10 10 100 60]</P><P Name=\"type\">OR_STATE</P><eml/></state>\n"
        "<state SSID=\"3\"><P Name=\"labelString\">On</P>"
        "<P Name=\"position\">[150 10 200 150]</P><P Name=\"type\">OR_STATE</P><eml/>\n"
        "<Children>\n"
        "<state SSID=\"4\"><P Name=\"labelString\">Fast</P>"
        "<P Name=\"position\">[160 40 80 40]</P><P Name=\"type\">OR_STATE</P><eml/></state>\n"
        "<transition SSID=\"5\"><P Name=\"labelString\"/>"
        "<P Name=\"labelPosition\">[165 30 2 8]</P>"
        "<src><P Name=\"intersection\">[1 0 -1 0 10 20 0 0]</P></src>"
        "<dst><P Name=\"SSID\">4</P><P Name=\"intersection\">[1 0 -1 0 10 20 0 0]</P></dst>"
        "<P Name=\"midPoint\">[3 4]</P></transition>\n"
        "</Children>\n"
        "</state>\n"
        "<junction SSID=\"6\"><P Name=\"position\">[120 200 7]</P>"
        "<P Name=\"type\">CONNECTIVE_JUNCTION</P></junction>\n"
        "<transition SSID=\"7\"><P Name=\"labelString\">go</P>"
        "<P Name=\"labelPosition\">[110 30 40 4]</P>"
        "<src><P Name=\"SSID\">1</P><P Name=\"intersection\">[1 0 -1 0 10 20 0 0]</P></src>"
        "<dst><P Name=\"SSID\">3</P><P Name=\"intersection\">[1 0 -1 0 10 20 0 0]</P></dst>"
        "<P Name=\"midPoint\">[3 4]</P></transition>\n"
        "<data SSID=\"8\" name=\"u\"><P Name=\"scope\">INPUT_DATA</P></data>\n"
        "</Children>\n"
        "</chart>\n");
}

// The chart of a function block: one closed state that carries the function's text.
QByteArray functionChartXml()
{
    // The id must stay 11, as the second instance in stateflowXml and the chart_11 reference use
    // it. State id 1 also occurs in the other chart, so state ids are distinct within one chart,
    // not across the fixture. The last line of the script is what the layout test looks for.
    return QByteArrayLiteral(
        "<chart id=\"11\">\n"
        "<P Name=\"name\">Fn</P>\n"
        "<eml><P Name=\"name\">fn</P></eml>\n"
        "<Children>\n"
        "<state SSID=\"1\"><P Name=\"labelString\">eML_blk_kernel()</P>"
        "<P Name=\"position\">[18 64.5 118 66]</P><P Name=\"superState\">SUBCHART</P>"
        "<P Name=\"type\">FUNC_STATE</P>"
        "<eml><P Name=\"isEML\">1</P><P Name=\"script\">function y = fn(u)\ny = 2*u;</P></eml>"
        "</state>\n"
        "</Children>\n"
        "</chart>\n");
}

// The argument may hold whole chart elements or references to chart parts; the wrapping is the
// same. Each instance ties a block name to a chart id (Chart to 2, Fn to 11), and these pairs are
// fixed here, so a changed id in a chart fixture needs the same change here.
QByteArray stateflowXml(const QByteArray& charts)
{
    return "<Stateflow>\n<machine id=\"1\">\n<P Name=\"created\">today</P>\n<Children>\n"
           "<target id=\"9\" name=\"sfun\"/>\n"
        + charts
        + "</Children>\n</machine>\n"
          "<instance id=\"10\"><P Name=\"name\">Chart</P><P Name=\"machine\">1</P>"
          "<P Name=\"chart\">2</P></instance>\n"
          "<instance id=\"12\"><P Name=\"name\">Fn</P><P Name=\"machine\">1</P>"
          "<P Name=\"chart\">11</P></instance>\n</Stateflow>\n";
}

QByteArray xmlDeclared(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body;
}

// Moves the model's defaults sections out of the model entry into the defaults part.
void splitDefaults(Parts& parts)
{
    // This reference stays valid while the defaults part is added below, because inserting into a
    // std::map does not move its other elements. A container that rehashes would leave it
    // dangling.
    QByteArray& model = parts[s_modelEntry];
    // The cut is one stretch of text, from the opening tag of the first section to the closing tag
    // and line end of the last. It takes whatever lies between them, so it depends on archiveXml
    // writing the defaults sections next to each other and in this order.
    const QByteArray first = "<" + QByteArray(ModelFormat::PRIMARY_DEFAULTS_SECTION.data()) + ">";
    const QByteArray last = "</" + QByteArray(ModelFormat::BLOCK_DEFAULTS_SECTION.data()) + ">\n";
    const qsizetype from = model.indexOf(first);
    const qsizetype to = model.indexOf(last) + last.size();
    // A failed ASSERT returns from this helper alone, and it can be used here because the function
    // returns void. That is also why the parts are changed in place instead of being returned.
    ASSERT_TRUE(from > 0 && to > from);
    parts[QString(ModelFormat::DEFAULTS_PART_NAME)] = xmlDeclared(
        "<BlockDiagramDefaults>\n" + model.mid(from, to - from) + "</BlockDiagramDefaults>\n");
    // Comes after the text was copied into the new part. Removing it first would make the offsets
    // point at other text.
    model.remove(from, to - from);
}

// Moves every system into a part of its own, innermost first, leaving a reference.
void splitSystems(Parts& parts)
{
    QByteArray& model = parts[s_modelEntry];
    int number = 100;
    // The last "<System>" in the text has no other one opened after it, so the first "</System>"
    // that follows is its own end and no nesting needs to be counted. The reference put in its
    // place reads "<System Ref=", which the search text does not match, so every turn leaves one
    // system fewer and the loop ends.
    for (qsizetype start = model.lastIndexOf("<System>"); start >= 0;
         start = model.lastIndexOf("<System>")) {
        const qsizetype end = model.indexOf("</System>", start) + qsizetype(strlen("</System>"));
        // When nothing earlier matches, this is the root system. It is cut last, when its nested
        // systems are already references, and takes the name system_root. The others are numbered
        // in the order they are cut: the one opened last in the entry becomes system_100, the next
        // system_101. Tests below use system_100 and system_root by name.
        const bool outermost = model.lastIndexOf("<System>", start - 1) < 0;
        const QByteArray name = outermost ? QByteArray("system_root")
                                          : QByteArray("system_" + QByteArray::number(number++));
        parts[QString(ModelFormat::SYSTEM_PART_FOLDER) + QString::fromLatin1(name)
              + QLatin1String(".xml")]
            = xmlDeclared(model.mid(start, end - start) + '\n');
        // The reference holds the bare part name, without the folder or the ".xml" ending that the
        // part's key has. For a nested system the replaced text still lies inside its parent, so
        // the parent's part will carry the reference.
        model.replace(start, end - start, QByteArray("<System Ref=\"" + name + "\"/>"));
    }
}

// Where package() puts the two charts: nowhere, inside the model entry, together in one part, or
// as a machine part with references and one more part for each chart.
enum class ChartForm { NONE, IN_MODEL_ENTRY, ONE_PART, PART_PER_CHART };

// Builds the whole file in the model entry first and then moves pieces out of it, so that every
// layout comes from the same text and a difference between two read models can only come from the
// layout.
Parts package(const ModelBuilder& model, bool defaultsApart, bool systemsApart, ChartForm charts,
              bool subsystemFile = false)
{
    QByteArray entry = model.archiveXml();
    if (subsystemFile) {
        // The closing bracket is part of the searched text, which keeps the enclosing
        // ModelInformation element, whose name starts the same way, from being renamed as well.
        entry.replace("<Model>", "<Subsystem>");
        entry.replace("</Model>", "</Subsystem>");
    }
    Parts parts;
    // The charts go just before the end of the enclosing element, so they stand beside the model
    // and not inside it. This has to be done before the entry is stored in the parts.
    if (charts == ChartForm::IN_MODEL_ENTRY)
        entry.insert(entry.lastIndexOf("</ModelInformation>"),
                     stateflowXml(chartXml() + functionChartXml()));
    parts[s_modelEntry] = entry;
    if (charts == ChartForm::ONE_PART)
        parts[QStringLiteral("simulink/stateflow.xml")]
            = xmlDeclared(stateflowXml(chartXml() + functionChartXml()));
    // The machine part refers to the charts by bare names, chart_2 and chart_11, which must match
    // the file names of the two parts added after it.
    if (charts == ChartForm::PART_PER_CHART) {
        parts[QStringLiteral("simulink/stateflow/machine.xml")]
            = xmlDeclared(stateflowXml("<chart Ref=\"chart_2\"/>\n<chart Ref=\"chart_11\"/>\n"));
        parts[QStringLiteral("simulink/stateflow/chart_2.xml")] = xmlDeclared(chartXml());
        parts[QStringLiteral("simulink/stateflow/chart_11.xml")] = xmlDeclared(functionChartXml());
    }
    // Both splits edit the entry stored under s_modelEntry, so they follow its assignment. They
    // are independent switches, and the tests combine them as each layout needs.
    if (defaultsApart)
        splitDefaults(parts);
    if (systemsApart)
        splitSystems(parts);
    // Holds no System or Branch element, so walkParts reads it and adds nothing to the counts.
    parts[QStringLiteral("[Content_Types].xml")] = QByteArrayLiteral("<Types/>");
    return parts;
}

// The parts come out of the map sorted by name, so the archive's entries are written in that
// order, whatever order the fixture added them in.
std::unique_ptr<ModelDocument> openPackage(const ModelFiles& files, const QString& name,
                                           const Parts& parts)
{
    std::vector<std::pair<QString, QByteArray>> entries(parts.begin(), parts.end());
    ModelBuilder::writeArchive(files.path(name), entries);
    return ModelFiles::open(files.path(name));
}

struct Counts
{
    int systems = 0;
    int blocks = 0;
    int lines = 0;
    int branches = 0;
    int annotations = 0;

    // Compares all five counts, so one equality check covers every kind of element that is
    // counted.
    bool operator==(const Counts&) const = default;
};

// Lets a failed EXPECT_EQ print the counts by name, where the test library would otherwise show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "systems " << c.systems << " blocks " << c.blocks << " lines " << c.lines
               << " branches " << c.branches << " annotations " << c.annotations;
}

// What the parts hold, counted with an XML reader of their own: a system for every System
// element but a reference (each part is referred to once), and the blocks, lines and
// annotations of systems and the branches at any depth.
Counts walkParts(const Parts& parts)
{
    // Works on the raw parts and shares no code with the model reader. An element that the reader
    // drops in every layout alike would pass a comparison of trees, but it makes these counts
    // differ from those of countBound.
    Counts counts;
    for (const auto& [name, bytes] : parts) {
        QXmlStreamReader xml(bytes);
        QStringList open;
        // Parts that are not XML, such as the binary ones the package text test adds, make the
        // reader stop with an error. atEnd() is then true and the part adds nothing.
        while (!xml.atEnd()) {
            // The list is the stack of open elements. The reader reports a start and an end for a
            // self-closed element too, so each removal here has a matching append below.
            if (xml.readNext() == QXmlStreamReader::EndElement) {
                open.removeLast();
                continue;
            }
            if (!xml.isStartElement())
                continue;
            const QString element = xml.name().toString();
            // Taken before the element itself is pushed, so it names the enclosing element, or is
            // null for the root of a part. A system in its own part is such a root, and its blocks
            // still have System as their parent.
            const QString parent = open.isEmpty() ? QString() : open.last();
            open.append(element);
            // With a reference counted as well, each split system would be counted twice: once
            // where it is referred to and once in its own part.
            if (element == QLatin1String("System")
                && !xml.attributes().hasAttribute(QLatin1String("Ref")))
                ++counts.systems;
            // Blocks, lines and annotations count when they lie directly in a system, which leaves
            // out elements of the same names elsewhere, such as the Block entries of the defaults
            // sections. A branch lies in a line or in another branch, so it is counted under any
            // parent but a system. The "fan" line thus adds one line and three branches.
            if (parent != QLatin1String("System"))
                counts.branches += element == QLatin1String("Branch");
            else if (element == QLatin1String("Block"))
                ++counts.blocks;
            else if (element == QLatin1String("Line"))
                ++counts.lines;
            else if (element == QLatin1String("Annotation"))
                ++counts.annotations;
        }
    }
    return counts;
}

// Counts what hangs below the connection, not the connection itself. The caller counts the line,
// and each branch is counted by the level above it, so nothing is counted twice.
void countBound(const ConnectionElement& connection, Counts& counts)
{
    for (const auto& branch : connection.branches()) {
        ++counts.branches;
        countBound(*branch, counts);
    }
}

void countBound(const SystemElement& system, Counts& counts)
{
    // Every block hands out a nested system by reference, whether or not the file gave it one. The
    // unbound ones were not in the file, so they must not count, and they also end the recursion.
    if (system.isUnbound())
        return;
    ++counts.systems;
    counts.annotations += int(system.annotations().size());
    for (const auto& line : system.lines()) {
        ++counts.lines;
        countBound(*line, counts);
    }
    for (const auto& block : system.blocks()) {
        ++counts.blocks;
        countBound(block->nestedSystem(), counts);
    }
}

Counts countBound(const ModelDocument& document)
{
    Counts counts;
    countBound(document.model().rootSystem(), counts);
    return counts;
}

// A missing object shows as "-". The unlabelled transition in the fixture has no source, so it
// reads "from -".
QString labelOf(const ChartObject* object)
{
    return object ? object->label() : QStringLiteral("-");
}

// The chart objects with what linking made of them, one a line.
QString chartShape(const ChartSection& section)
{
    // The order of the groups (charts, states, junctions, transitions, data) is part of the text
    // that s_chartShape expects, so a change to one needs a change to the other.
    QStringList lines;
    for (const auto& chart : section.charts()) {
        // Either the link or its block may be null. A chart that was read but not tied to a block
        // then shows "-", and the comparison fails with a readable line instead of a crash.
        const BlockElement* block = chart->link() ? chart->link()->block() : nullptr;
        lines << QStringLiteral("chart %1 block %2")
                     .arg(chart->label(), block ? block->path() : QStringLiteral("-"));
    }
    for (const auto& element : section.elements())
        lines << QStringLiteral("state %1 in %2")
                     .arg(element->label(), labelOf(element->parentNode()));
    for (const auto& node : section.pointNodes())
        lines << QStringLiteral("junction in %1").arg(labelOf(node->parentNode()));
    for (const auto& transition : section.transitions()) {
        // The call with four strings fills %1 to %4 in one pass, so a label that holds a percent
        // sign and a digit is not taken for a place marker by the texts after it. The view is a
        // number, which that overload does not take, so it goes in through a second call.
        lines << QStringLiteral("transition %1 from %2 to %3 on %4 in view %5")
                     .arg(transition->label(), labelOf(transition->sourceNode()),
                          labelOf(transition->destinationNode()), labelOf(transition->owner()))
                     .arg(transition->parentId());
    }
    // Data are compared by their number alone; the fixture has one, the input u.
    lines << QStringLiteral("data %1").arg(section.itemsA().size());
    return lines.join(QLatin1Char('\n'));
}

// Objects directly in a chart come before those nested deeper: "go" precedes the transition inside
// On, although the XML writes that one first. An object without a label is shown by its kind and
// id, as in "<transition 5>". Both transitions are in view 2, the id of their chart, since neither
// names another view.
const QString s_chartShape = QStringLiteral("chart Chart block Chart\n"
                                            "chart Fn block Fn\n"
                                            "state Off in Chart\n"
                                            "state On in Chart\n"
                                            "state Fast in On\n"
                                            "state eML_blk_kernel() in Fn\n"
                                            "junction in Chart\n"
                                            "transition go from Off to On on Chart in view 2\n"
                                            "transition <transition 5> from - to Fast on On "
                                            "in view 2\n"
                                            "data 1");

struct LayoutCase
{
    const char* name;
    bool defaultsApart;
    bool systemsApart;
    ChartForm charts;
    bool subsystemFile;
};

TEST(ArchiveLayoutTest, EveryLayoutReadsToTheElementsOfTheSingleEntry)
{
    ModelFiles files;
    const ModelBuilder model = layoutModel();
    // The single entry has to stay first, as its tree is the one the later cases are compared
    // with.
    const std::vector<LayoutCase> cases = {
        {"everything in the model entry", false, false, ChartForm::IN_MODEL_ENTRY, false},
        {"defaults and charts in parts of their own", true, false, ChartForm::ONE_PART, false},
        {"every system and every chart in a part", true, true, ChartForm::PART_PER_CHART, false},
        {"a file of one subsystem", true, true, ChartForm::PART_PER_CHART, true},
    };
    QString singleEntryTree;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Parts parts
            = package(model, c.defaultsApart, c.systemsApart, c.charts, c.subsystemFile);
        const auto document = openPackage(files, QStringLiteral("plant.slx"), parts);
        EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
        const QString tree = Testing::elementTree(*document);
        // The string is null in the first round alone, so the first comparison is of the tree with
        // itself and the later ones are those that test something.
        if (singleEntryTree.isNull())
            singleEntryTree = tree;
        EXPECT_EQ(tree, singleEntryTree);
        // Equal trees could still lack the same element in every layout. Checking against the
        // counts from the raw XML rules that out for systems, blocks, lines, branches and
        // annotations.
        EXPECT_EQ(countBound(*document), walkParts(parts));
        EXPECT_EQ(chartShape(document->chart()), s_chartShape);
        // The text is reached from the block, so this covers the whole way from the block named Fn
        // through its instance to chart 11 and the script of its state.
        const ChartLookup* script
            = ChartLookup::chartTextOf(document->model().findBlock(QStringLiteral("Fn")));
        ASSERT_NE(script, nullptr);
        EXPECT_TRUE(script->text().endsWith(QStringLiteral("y = 2*u;")))
            << script->text().toStdString();
    }
}

TEST(ArchiveLayoutTest, AFileOfOneSubsystemKeepsItsSectionName)
{
    ModelFiles files;
    const auto document = openPackage(files, QStringLiteral("part.slx"),
                                      package(layoutModel(), true, true, ChartForm::NONE, true));
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    // The node is used in the next statement, so an unbound model has to stop the test here.
    ASSERT_FALSE(document->model().isUnbound());
    EXPECT_EQ(document->model().node()->name(), ModelFormat::MODEL_SECTION_SUBSYSTEM);
}

struct UnreadCase
{
    const char* name;
    std::function<void(Parts&)> change;
    const char* named;
};

TEST(ArchiveLayoutTest, WhatIsNotReadIsNamedAndTheRestIsRead)
{
    // The name splitSystems gives the first system it cuts, a nested one. Damage to it leaves the
    // root system readable, which is what the test needs to see that the rest is still read. If
    // the numbering there starts elsewhere, this name must follow.
    const QString inner = QStringLiteral("simulink/systems/system_100.xml");
    const std::vector<UnreadCase> cases = {
        {"a missing system part", [&](Parts& parts) { parts.erase(inner); }, "system_100.xml"},
        {"a system part of another element",
         [&](Parts& parts) { parts[inner] = "<Block BlockType=\"Gain\"/>"; }, "system_100.xml"},
        {"a part nothing refers to",
         [](Parts& parts) { parts[QStringLiteral("simulink/systems/system_7.xml")] = "<System/>"; },
         "system_7.xml"},
        {"a reference that names no part",
         [](Parts& parts) {
             // The replaced text must be exactly what splitSystems writes. The problem is expected
             // to quote the reference as it stands in the file, with its leading dots.
             parts[s_modelEntry].replace("<System Ref=\"system_root\"/>",
                                         "<System Ref=\"../system_root\"/>");
         },
         "../system_root"},
        {"a chart part of another element",
         [](Parts& parts) {
             parts[QStringLiteral("simulink/stateflow/chart_2.xml")] = "<state SSID=\"1\"/>";
         },
         "chart_2.xml"},
    };
    ModelFiles files;
    for (const UnreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the change edits the parts in place and would
        // otherwise carry over into the next one.
        Parts parts = package(layoutModel(), true, true, ChartForm::PART_PER_CHART);
        c.change(parts);
        const auto document = openPackage(files, QStringLiteral("plant.slx"), parts);
        ASSERT_FALSE(document->problems().empty());
        // Looks at the first problem alone. One damaged part may lead to further problems, and
        // their number is left open, but the first has to name the cause.
        EXPECT_TRUE(document->problems().front().message().contains(QString::fromUtf8(c.named)))
            << Testing::problemText(*document).toStdString();
        // Both are required together: the document says that something is missing, and the model
        // that could be read is still there.
        EXPECT_TRUE(document->isIncomplete());
        EXPECT_FALSE(document->model().isUnbound());
    }
}

TEST(ArchiveLayoutTest, AnEntryOfNoKnownLayoutIsOneProblemThatNamesWhatItHolds)
{
    ModelFiles files;
    const auto document
        = openPackage(files, QStringLiteral("future.slx"),
                      {{s_modelEntry,
                        "<ModelInformation><Diagram><P Name=\"Name\">x</P></Diagram>"
                        "<Diagram/><Extras/></ModelInformation>"}});
    // The entry holds three elements, none of them a model or a subsystem. One problem is expected
    // for all of them, not one for each, with the names found at the end of its message.
    ASSERT_EQ(document->problems().size(), 1u) << Testing::problemText(*document).toStdString();
    EXPECT_TRUE(document->problems().front().message().endsWith(QStringLiteral("Diagram, Extras")))
        << Testing::problemText(*document).toStdString();
}

TEST(ArchiveLayoutTest, AReferenceLoopReadsEachPartOnce)
{
    ModelFiles files;
    Parts parts;
    // The split is used for its reference to system_root in the entry. The part it made is then
    // overwritten, under the same key, by a system whose block refers back to system_root.
    parts[s_modelEntry] = ModelBuilder().archiveXml();
    splitSystems(parts);
    parts[QStringLiteral("simulink/systems/system_root.xml")]
        = "<System><Block BlockType=\"SubSystem\" Name=\"Loop\" SID=\"1\">"
          "<P Name=\"Position\">[0, 0, 30, 30]</P><System Ref=\"system_root\"/></Block></System>";
    const auto document = openPackage(files, QStringLiteral("loop.slx"), parts);
    // Following the inner reference again would nest the Loop block without end. It has to be
    // reported once instead, and the root system keeps the single block it got from the first
    // reading.
    ASSERT_EQ(document->problems().size(), 1u) << Testing::problemText(*document).toStdString();
    EXPECT_TRUE(document->problems().front().message().contains(QStringLiteral("system_root")));
    EXPECT_EQ(document->model().rootSystem().blocks().size(), 1u);
}

// A model of the blocks whose looks come from defaults, in the single entry; the gather block
// writes its port counts as recent releases do, as an element of their own.
QByteArray defaultedBlocksXml()
{
    ModelBuilder builder;
    for (const char* type : {"Mux", "Gain", "Sum", "Product", "Constant"})
        builder.root.blocks.push_back(
            {QString::fromLatin1(type), QString::fromLatin1(type), 0, 0, 30, 30, {}});
    QByteArray xml = builder.archiveXml();
    // The element goes in after the first line end behind the block's opening tag, which makes it
    // the block's first child. This relies on archiveXml ending the line after that tag.
    const qsizetype mux = xml.indexOf("<Block BlockType=\"Mux\"");
    xml.insert(xml.indexOf('\n', mux) + 1, "<PortCounts in=\"3\" out=\"1\"/>\n");
    return xml;
}

void removeDefaults(QByteArray& xml)
{
    // Removes everything from the first defaults section to the end of the last one, including any
    // sections between them, so the model has no defaults of its own left.
    const qsizetype from = xml.indexOf("<BlockDefaults>");
    const QByteArray last("</BlockParameterDefaults>\n");
    xml.remove(from, xml.indexOf(last) + last.size() - from);
}

struct DefaultsCase
{
    const char* name;
    std::function<void(QByteArray&)> change;
    // The font size expected of the tertiary defaults. It is the value that tells the two sources
    // apart: 10 when the model's own defaults are read, 9 when the format's take their place.
    int lineFontSize;
};

TEST(ArchiveLayoutTest, AModelWithoutDefaultsReadsWithTheFormatsOwn)
{
    const std::vector<DefaultsCase> cases = {
        {"the model's own defaults", [](QByteArray&) {}, 10},
        {"no defaults at all", removeDefaults, 9},
        {"the name placement under its newer key",
         [](QByteArray& xml) {
             // The searched text stops after the value and leaves the closing tag in place, so the
             // key and the value change while the element stays well formed.
             xml.replace("<P Name=\"NamePlacement\">normal", "<P Name=\"NameLocation\">bottom");
         },
         10},
    };
    ModelFiles files;
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray xml = defaultedBlocksXml();
        c.change(xml);
        const auto document
            = openPackage(files, QStringLiteral("recent.slx"), {{s_modelEntry, xml}});
        EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
        ModelElement& model = document->model();
        // This font is the same from both sources, Helvetica at 10, so it holds in every case and
        // shows that removing the defaults leaves no gap.
        EXPECT_EQ(model.primaryDefaults().font(),
                  DefaultsElement::defaultsFont(QStringLiteral("Helvetica"), 10));
        EXPECT_EQ(model.tertiaryDefaults().font(),
                  DefaultsElement::defaultsFont(QStringLiteral("Helvetica"), c.lineFontSize));
        BlockElement* mux = model.findBlock(QStringLiteral("Mux"));
        ASSERT_NE(mux, nullptr);
        // The added element says 3 inputs and 1 output. It must give three input ports and also
        // appear as the parameter "[3, 1]", the same value that a file with a plain ports entry
        // would hold.
        EXPECT_EQ(mux->numberedInputs().size(), 3u);
        ASSERT_TRUE(mux->parameters().find(ModelFormat::PORTS_KEY));
        EXPECT_EQ(mux->parameters().find(ModelFormat::PORTS_KEY)->value(),
                  QStringLiteral("[3, 1]"));
        // The fixture adds port counts to the Mux block alone. Sum has to come out with two inputs
        // in all three cases, also when the model's defaults are gone.
        EXPECT_EQ(model.findBlock(QStringLiteral("Sum"))->numberedInputs().size(), 2u);
    }
}

TEST(ArchiveLayoutTest, PhysicalConnectionEndsAreNoPorts)
{
    ModelBuilder builder;
    builder.root.blocks.push_back({QStringLiteral("Gain"), QStringLiteral("A"), 0, 0, 30, 30, {}});
    builder.root.blocks.push_back(
        {QStringLiteral("Gain"), QStringLiteral("B"), 90, 0, 120, 30, {}});
    QByteArray xml = builder.archiveXml();
    // The last closing tag is that of the root system, so the line becomes the root's last child.
    xml.insert(xml.lastIndexOf("</System>"),
               "<Line><P Name=\"Src\">1#rconn:1</P><P Name=\"Dst\">2#lconn:2</P>"
               "<Branch><P Name=\"Dst\">2#lconn:1</P></Branch></Line>\n");
    ModelFiles files;
    const auto document = openPackage(files, QStringLiteral("physical.slx"), {{s_modelEntry, xml}});
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    const auto& lines = document->model().rootSystem().lines();
    ASSERT_EQ(lines.size(), 1u);
    // The ends stay null and yet no problem is reported, since such an end is valid in a file. The
    // line and its branch are still kept as elements.
    EXPECT_EQ(lines.front()->sourcePort(), nullptr);
    EXPECT_EQ(lines.front()->destinationPort(), nullptr);
    EXPECT_EQ(lines.front()->branches().size(), 1u);
}

// A transition nested in a state is drawn in the chart's view, unless it names the view of a
// closed state it lies in.
TEST(ArchiveLayoutTest, ATransitionIsDrawnInTheViewItNames)
{
    struct ViewCase
    {
        const char* name;
        QByteArray viewer;
        int view;
    };
    // Without an entry the view is 2, the id of the chart, although the transition lies in state
    // 3. With the entry it is 4, the id it names. The chart's own level and the parent state are
    // thus told apart.
    const std::vector<ViewCase> cases = {
        {"nested, no viewer named", "", 2},
        {"a viewer named", "<P Name=\"subviewer\">4</P>", 4},
    };
    ModelFiles files;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = package(layoutModel(), true, false, ChartForm::ONE_PART);
        QByteArray& charts = parts[QStringLiteral("simulink/stateflow.xml")];
        const QByteArray nested("<transition SSID=\"5\">");
        // A replacement of text that is not there changes nothing without saying so. The check
        // makes a changed chart fixture show up here and not as a puzzling view number below.
        ASSERT_TRUE(charts.contains(nested));
        charts.replace(nested, QByteArray(nested + c.viewer));
        const auto document = openPackage(files, QStringLiteral("views.slx"), parts);
        EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
        const TransitionElement* found = nullptr;
        for (const auto& transition : document->chart().transitions()) {
            // State ids repeat between the two charts, but 5 belongs to a single transition in the
            // fixture, so the search finds one object.
            if (transition->id() == 5)
                found = transition.get();
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->parentId(), c.view);
    }
}

// A chart note written as markup shows the text it makes; a plain one its own text.
TEST(ArchiveLayoutTest, ARichChartNoteShowsItsText)
{
    struct NoteCase
    {
        const char* name;
        QByteArray mode;
        QString shown;
    };
    // The note's text is escaped twice in the XML. Reading the XML undoes one level and gives
    // "<p>Keep &amp; check</p><p>this</p>", which is what the plain note shows. For the rich note
    // this is markup in turn: the entity becomes "&" and the second paragraph starts a new line.
    const std::vector<NoteCase> cases = {
        {"rich", "RICH_NOTE", QStringLiteral("Keep & check\nthis")},
        {"plain", "TEX_NOTE", QStringLiteral("<p>Keep &amp; check</p><p>this</p>")},
    };
    ModelFiles files;
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = package(layoutModel(), true, false, ChartForm::ONE_PART);
        QByteArray& charts = parts[QStringLiteral("simulink/stateflow.xml")];
        // Serves as the place to insert. The junction is a direct child of the chart, so the note
        // placed before it is one too. Its id, 30, is used by no other object of the fixture.
        const QByteArray before("<junction SSID=\"6\">");
        ASSERT_TRUE(charts.contains(before));
        charts.replace(
            before,
            QByteArray("<state SSID=\"30\"><P Name=\"labelString\">&lt;p&gt;Keep &amp;amp; "
                       "check&lt;/p&gt;&lt;p&gt;this&lt;/p&gt;</P>"
                       "<P Name=\"position\">[300 10 100 30]</P>"
                       "<P Name=\"superState\">GROUPED</P><P Name=\"isNoteBox\">1</P>"
                       "<noteBox><P Name=\"interpretMode\">"
                       + c.mode + "</P></noteBox><P Name=\"type\">GROUP_STATE</P></state>\n"
                       + before));
        const auto document = openPackage(files, QStringLiteral("notes.slx"), parts);
        EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
        const ChartElement* note = nullptr;
        for (const auto& element : document->chart().elements()) {
            if (element->id() == 30)
                note = element.get();
        }
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->displayLabel(), c.shown);
    }
}

// Recent releases name a transition's kind by a short word; older files by the whole word or
// not at all.
TEST(ArchiveLayoutTest, TransitionKindsInEveryWordingFilesUse)
{
    struct KindCase
    {
        const char* name;
        QByteArray typeEntry;
        TransitionKind kind;
    };
    // No entry and SIMPLE both give FIRST. SUB and SUB_TRANSITION both give THIRD, so the short
    // and the whole word must be read alike. SUPER gives SECOND.
    const std::vector<KindCase> cases = {
        {"no kind", "", TransitionKind::FIRST},
        {"the short inner word", "<P Name=\"type\">SUB</P>", TransitionKind::THIRD},
        {"the short outer word", "<P Name=\"type\">SUPER</P>", TransitionKind::SECOND},
        {"the short plain word", "<P Name=\"type\">SIMPLE</P>", TransitionKind::FIRST},
        {"the whole inner word", "<P Name=\"type\">SUB_TRANSITION</P>", TransitionKind::THIRD},
    };
    ModelFiles files;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = package(layoutModel(), true, false, ChartForm::ONE_PART);
        QByteArray& charts = parts[QStringLiteral("simulink/stateflow.xml")];
        // This label occurs once in the fixture, on transition 7, so the kind is added to that
        // transition alone and the search by label below finds the same one.
        const QByteArray labelled("<P Name=\"labelString\">go</P>");
        ASSERT_TRUE(charts.contains(labelled));
        charts.replace(labelled, QByteArray(labelled + c.typeEntry));
        const auto document = openPackage(files, QStringLiteral("kinds.slx"), parts);
        EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
        const TransitionElement* go = nullptr;
        for (const auto& transition : document->chart().transitions()) {
            if (transition->label() == QLatin1String("go"))
                go = transition.get();
        }
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->kind(), c.kind);
    }
}

// Recent releases write in the defaults part only what differs from the format's own: the
// annotations' section holds the two alignments, no font. That is no problem, and the font
// is the format's.
TEST(ArchiveLayoutTest, DefaultsHoldingOnlyAlignmentsTakeTheFormatsFont)
{
    ModelFiles files;
    Parts parts = package(layoutModel(), true, false, ChartForm::NONE);
    // The part exists because package() was asked to split the defaults off. Without that, the
    // index operator would create an empty part and the assertion below would fail.
    QByteArray& defaults = parts[QString(ModelFormat::DEFAULTS_PART_NAME)];
    const QByteArray open = "<" + QByteArray(ModelFormat::SECONDARY_DEFAULTS_SECTION.data()) + ">";
    const QByteArray close
        = "</" + QByteArray(ModelFormat::SECONDARY_DEFAULTS_SECTION.data()) + ">";
    const qsizetype from = defaults.indexOf(open);
    const qsizetype to = defaults.indexOf(close);
    ASSERT_TRUE(from > 0 && to > from);
    // Replaces what lies between the two tags and keeps the tags. With the opening tag at 100 and
    // 12 characters long, and the closing tag at 300, it replaces 188 characters from 112 on.
    defaults.replace(from + open.size(), to - from - open.size(),
                     "\n<P Name=\"HorizontalAlignment\">center</P>\n"
                     "<P Name=\"VerticalAlignment\">middle</P>\n");
    const auto document = openPackage(files, QStringLiteral("plant.slx"), parts);
    EXPECT_FALSE(document->hasProblems()) << Testing::problemText(*document).toStdString();
    // The section is there but has no font, so the font has to be filled in for this one entry.
    // Taking the section's presence as proof that it is complete would fail here.
    EXPECT_EQ(document->model().secondaryDefaults().font(),
              DefaultsElement::defaultsFont(QString(ModelFormat::REPLACED_FACE), 10));
}

// The package text form of the same parts, as recent releases save a text-form file: the
// comment line, the short model section, then every part between marks, binary parts in base
// 64 in lines of 76 characters.
QByteArray packageText(const Parts& parts, const QByteArray& lineEnd)
{
    QByteArray text = "# MathWorks OPC Text Package\nModel {\n  Version  23.2\n"
                      "  Description \"Simulink model saved in R2023b\"\n}\n"
                      "__MWOPC_PACKAGE_BEGIN__ R2023b\n";
    for (const auto& [name, bytes] : parts) {
        // The ending of the name alone decides how a part is written, so a part with any other
        // ending goes out as base 64, even when it holds plain text.
        if (name.endsWith(QLatin1String(".xml"))) {
            text += "__MWOPC_PART_BEGIN__ /" + name.toUtf8() + '\n' + bytes;
            // The next mark has to start a line of its own, so a part without a final line end is
            // given one. The blank line added after it separates the parts and is not part of the
            // XML.
            if (!bytes.endsWith('\n'))
                text += '\n';
            text += '\n';
        } else {
            text += "__MWOPC_PART_BEGIN__ /" + name.toUtf8() + " BASE64\n";
            const QByteArray encoded = bytes.toBase64();
            // The last line may be shorter: 200 bytes become 268 characters, written as three
            // lines of 76 and one of 40. An empty part gives no line at all, so the next mark
            // follows directly, which a test below makes use of.
            for (qsizetype at = 0; at < encoded.size(); at += 76)
                text += encoded.mid(at, 76) + '\n';
        }
    }
    text += "__MWOPC_PACKAGE_END__\n";
    // Done at the very end, so that the marks, the XML and the base 64 lines all get the same line
    // ends. Binary parts are encoded by then, so their own bytes are not changed.
    if (lineEnd != "\n")
        text.replace("\n", lineEnd);
    return text;
}

struct PackageTextCase
{
    // Becomes part of the test's name through the function given when the tests are instantiated,
    // so it may hold letters, digits and underscores but no spaces.
    const char* name;
    bool systemsApart;
    ChartForm charts;
    const char* lineEnd;
};

class PackageTextTest : public ::testing::TestWithParam<PackageTextCase>
{
};

TEST_P(PackageTextTest, ReadsAsTheZippedFileOfTheSameParts)
{
    const PackageTextCase& c = GetParam();
    ModelFiles files;
    Parts parts = package(layoutModel(), true, c.systemsApart, c.charts);
    // Two binary parts that take no part in the model. They make packageText write its base 64
    // form, and the reader has to get past them without a problem.
    parts[QStringLiteral("simulink/bdmxdata/UserData_7.mxarray")] = QByteArray(200, '\x01');
    parts[QStringLiteral("metadata/thumbnail.png")] = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    const auto zipped = openPackage(files, QStringLiteral("plant.slx"), parts);
    const auto text = files.openText(QStringLiteral("plant.mdl"), packageText(parts, c.lineEnd));
    EXPECT_FALSE(text->hasProblems()) << Testing::problemText(*text).toStdString();
    EXPECT_TRUE(text->isArchiveForm());
    EXPECT_EQ(text->model().name(), QStringLiteral("plant"));
    // The zipped file is read from the same parts, so any difference comes from the way the parts
    // were packed and not from the fixture.
    EXPECT_EQ(Testing::elementTree(*text), Testing::elementTree(*zipped));
    EXPECT_EQ(countBound(*text), walkParts(parts));
    EXPECT_EQ(chartShape(text->chart()), chartShape(zipped->chart()));
    EXPECT_EQ(chartShape(text->chart()), s_chartShape);
    const ChartLookup* script
        = ChartLookup::chartTextOf(text->model().findBlock(QStringLiteral("Fn")));
    ASSERT_NE(script, nullptr);
    // The script spans two lines, which makes it sensitive to line ends. Reading XML turns "\r\n"
    // into "\n", so the text must be equal in the run with Windows line ends as well.
    EXPECT_EQ(
        script->fullText(),
        ChartLookup::chartTextOf(zipped->model().findBlock(QStringLiteral("Fn")))->fullText());
}

// The third row repeats the first with other line ends, so a failure in it alone points to their
// handling.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PackageTextTest,
    ::testing::Values(PackageTextCase {"PartPerSystemAndChart", true, ChartForm::PART_PER_CHART,
                                       "\n"},
                      PackageTextCase {"OneChartPart", false, ChartForm::ONE_PART, "\n"},
                      PackageTextCase {"WindowsLineEnds", true, ChartForm::PART_PER_CHART, "\r\n"}),
    [](const ::testing::TestParamInfo<PackageTextCase>& row) { return row.param.name; });

// Without its comment line, the form is known by the package mark after the short model
// section; a whole nested model that a package of further parts follows is nested text.
TEST(ArchiveLayoutTest, ThePackageMarkAfterTheShortModelSectionMarksTheForm)
{
    ModelFiles files;
    const Parts parts = package(layoutModel(), true, true, ChartForm::PART_PER_CHART);
    QByteArray text = packageText(parts, "\n");
    // Cuts the first line with its line end, so that the text begins with the short model section.
    text.remove(0, text.indexOf('\n') + 1);
    const auto packaged = files.openText(QStringLiteral("plant.mdl"), text);
    EXPECT_FALSE(packaged->hasProblems()) << Testing::problemText(*packaged).toStdString();
    EXPECT_TRUE(packaged->isArchiveForm());

    const QByteArray nested = layoutModel().textForm();
    const auto plain = files.openText(QStringLiteral("nested.mdl"), nested);
    // The same package marks follow here, but the one part among them is no model part. The reader
    // has to keep to the nested text: the form is not the archive's, and the tree equals that of
    // the file without the package.
    const auto tailed = files.openText(
        QStringLiteral("tailed.mdl"),
        nested
            + "__MWOPC_PACKAGE_BEGIN__ R2017b\n"
              "__MWOPC_PART_BEGIN__ /simulink/ScheduleCore.xml\n<ScheduleCore/>\n\n"
              "__MWOPC_PACKAGE_END__\n");
    EXPECT_FALSE(tailed->hasProblems()) << Testing::problemText(*tailed).toStdString();
    EXPECT_FALSE(tailed->isArchiveForm());
    EXPECT_EQ(Testing::elementTree(*tailed), Testing::elementTree(*plain));
}

// A part's mark may follow the line before it directly: the model part right after the
// package begin mark, or any part after an empty one.
TEST(ArchiveLayoutTest, APartWhoseMarkFollowsAnotherMarkIsRead)
{
    ModelFiles files;
    const Parts parts = package(layoutModel(), true, true, ChartForm::PART_PER_CHART);
    const auto zipped = openPackage(files, QStringLiteral("plant.slx"), parts);

    Parts withEmpty = parts;
    // Sorts just before the model part, so that its mark is the line after the empty part's.
    withEmpty[QStringLiteral("simulink/a_empty.mxarray")] = QByteArray();
    // Keeps the model entry and the parts sorted after it. packageText writes in map order, so the
    // model part's mark comes right behind the package begin mark.
    Parts modelFirst;
    for (const auto& [name, bytes] : parts) {
        if (name >= QString(s_modelEntry))
            modelFirst[name] = bytes;
    }
    ASSERT_EQ(modelFirst.begin()->first, QString(s_modelEntry));
    // Neither the added empty part nor the parts left out may change the elements, so both
    // variants are compared with the zipped file of the full set.
    for (const Parts& variant : {withEmpty, modelFirst}) {
        const auto text = files.openText(QStringLiteral("plant.mdl"), packageText(variant, "\n"));
        EXPECT_FALSE(text->hasProblems()) << Testing::problemText(*text).toStdString();
        EXPECT_EQ(Testing::elementTree(*text), Testing::elementTree(*zipped));
    }
}

TEST(ArchiveLayoutTest, APackageOfMorePartsThanTheLimitIsRefusedSayingSo)
{
    // Empty parts cost the file a line each and the reader a name and a table entry each.
    QByteArray text
        = packageText(package(layoutModel(), true, true, ChartForm::PART_PER_CHART), "\n");
    // Takes the end mark off again so that more parts can follow the existing ones. The size of
    // the literal includes its terminating zero, hence the subtraction of one.
    text.chop(qsizetype(sizeof("__MWOPC_PACKAGE_END__\n")) - 1);
    // The loop includes the limit, so it adds one part more than allowed: with a limit of 10 it
    // would add 11. The file is thus over the limit whatever number of parts the package already
    // had.
    for (qsizetype i = 0; i <= ReadLimits::MAX_PARTS; ++i)
        text += "__MWOPC_PART_BEGIN__ /z/" + QByteArray::number(i) + "\n";
    text += "__MWOPC_PACKAGE_END__\n";
    ModelFiles files;
    try {
        // Reading has to throw, so the next line is reached only when the limit was not enforced.
        files.openText(QStringLiteral("plant.mdl"), text);
        FAIL() << "no failure";
    } catch (const std::exception& failure) {
        // Any exception is caught here, and the message decides. A failure for another reason does
        // not contain the limit's text and fails the test.
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(ReadLimits::tooManyPartsText()))
            << failure.what();
    }
}

TEST(ArchiveLayoutTest, APackageTextFileWithoutAModelPartNamesIt)
{
    ModelFiles files;
    Parts parts = package(layoutModel(), true, true, ChartForm::PART_PER_CHART);
    parts.erase(s_modelEntry);
    // Without a model part there is nothing to show, so the opening itself fails. Other missing
    // parts, as tested above, give a document that lists its problems.
    EXPECT_THROW(files.openText(QStringLiteral("plant.mdl"), packageText(parts, "\n")),
                 Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::BlockDiagram
