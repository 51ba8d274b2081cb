/*
 * Checks how diagram elements are arranged in a tree, labelled and given icons, using a small
 * model and chart that are written as text and opened like a model file. The fixture builds that
 * document anew before each of its tests, and the tests compare parents, children, icons and texts
 * against tables of cases. Two further tests need no document: one loads the icon images, the
 * other converts line breaks in names.
 */
#include <differs/blockdiagram/views/elementlabelprovider.h>

#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/tests/chartbuilder.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/model/tests/modeltesting.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>
#include <core/ui/resources/namedresource.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QImage>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::BlockSpec;
using Testing::ChartBuilder;
using Testing::ModelBuilder;
using Testing::ModelFiles;
using Label = ElementLabelProvider::Label;

// Blocks: "Chart" with a chart (an element holding a point node, a transition into the
// point node and one without source), "Fn" with chart text, "Sub" a subsystem, "Plain";
// an annotation and a line.
class ElementLabelProviderTest : public ::testing::Test
{
protected:
    // The model and the charts are described by separate builders and joined into one text at the
    // end. Charts refer to blocks by path and to each other by id, so the block names and the ids
    // 2 to 5, 10 to 13 and 20 must stay consistent with the expectations in the tests.
    void SetUp() override
    {
        ModelBuilder model;
        model.modelName = QStringLiteral("demo");
        // The order matters twice: the code below reaches "Plain" as index 2 and "Sub" as index 3,
        // and the children test expects the blocks listed in this order.
        for (const char* name : {"Chart", "Fn", "Plain", "Sub"}) {
            BlockSpec block;
            block.type = QStringLiteral("Gain");
            block.name = QString::fromLatin1(name);
            model.root.blocks.push_back(block);
        }
        model.root.blocks[3].type = QStringLiteral("SubSystem");
        // The nested system has to be created before the next line writes into it.
        model.root.blocks[3].system = std::make_shared<Testing::SystemSpec>();
        // This adds a copy, so "Plain" appears both at the top level and inside "Sub", and the
        // children test expects it in both places.
        model.root.blocks[3].system->blocks.push_back(model.root.blocks[2]);
        model.root.annotations.push_back({QStringLiteral("note"), 5, 5});
        model.root.lines.push_back({QString(),
                                    QStringLiteral("Chart"),
                                    QStringLiteral("1"),
                                    QStringLiteral("Plain"),
                                    QStringLiteral("1"),
                                    QString(),
                                    {}});
        ChartBuilder part;
        part.charts.push_back({2, QStringLiteral("demo/Chart"), {}});
        part.charts.push_back({3, QStringLiteral("demo/Fn"), {}});
        // Chart 2 is tied to block "Chart" here, and chart 3 to "Fn" below. The children test
        // relies on this tie when it expects chart elements directly under the block "Chart".
        part.link(4, QStringLiteral("Chart"), 2);
        part.link(5, QStringLiteral("Fn"), 3);
        auto closed
            = ChartBuilder::element(10, 2, QStringLiteral("A"), QStringLiteral("[0 0 100 100]"),
                                    QStringLiteral("AND_STATE"));
        // The mode and the frame section must be added before the element is pushed into the
        // chart, because the chart receives a copy and later changes to this variable would not
        // reach it.
        closed.values.push_back(
            {QString(ModelFormat::MODE_KEY), QString(ModelFormat::MODE_CLOSED_TEXT)});
        closed.sections.push_back({QString(ModelFormat::FRAME_SECTION), -1, {}, {}});
        part.charts[0].objects.push_back(closed);
        // The point 50, 50 lies inside the rectangle "[0 0 100 100]" of element 10, and the
        // children test expects the node below that element rather than directly below the block.
        part.charts[0].objects.push_back(ChartBuilder::pointNode(11, 2, QStringLiteral("[50 50]")));
        // Source 10 and target 11 make this the transition listed under element 10. It is added
        // first, so the tests find it at index 0 of the transitions.
        part.charts[0].objects.push_back(ChartBuilder::transition(
            12, 2, 10, 11, QStringLiteral("go"), QStringLiteral("[5 5 1 1]")));
        // A source of -1 means that the transition starts nowhere. With an empty label its text
        // becomes "<transition 13>", taken from its id, and its parent is the block instead of an
        // element.
        part.charts[0].objects.push_back(
            ChartBuilder::transition(13, 2, -1, 10, QString(), QStringLiteral("[5 5 1 1]")));
        part.charts[1].objects.push_back(ChartBuilder::withText(
            ChartBuilder::element(20, 3, QString(ModelFormat::CHART_TEXT_STATE_LABEL),
                                  QStringLiteral("[0 0 50 50]")),
            QStringLiteral("y = u;")));
        m_document
            = m_files.openText(QStringLiteral("demo.mdl"), model.textForm() + part.textForm());
        // A fatal failure here keeps the test body from running, so no test works on a document
        // that was read with problems.
        ASSERT_EQ(Testing::problemText(*m_document), QString());
    }

    BlockElement* block(const char* name)
    {
        return m_document->model().findBlock(QString::fromLatin1(name));
    }
    // Throws for an unknown id, which fails the test at once instead of handing out a reference to
    // nothing.
    ChartElement& chartElement(int id)
    {
        for (const auto& element : m_document->chart().elements()) {
            if (element->id() == id)
                return *element;
        }
        throw std::runtime_error("no such element");
    }

    // Declared before the document, so it is destroyed after it.
    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_document;
};

// Joins the labels in the order given, so one string comparison checks both the members and their
// order. No elements give an empty string, which equals the QString() used in the cases.
QString names(const std::vector<DiagramElement*>& elements)
{
    QStringList result;
    for (const DiagramElement* element : elements)
        result << ElementLabelProvider::labelOf(element).text;
    return result.join(QLatin1String(", "));
}

// Each case checks both directions: the parent by pointer identity and the children by their
// labels. The system node is left out of the tree, so the model's children are the contents of its
// root system, and a block in that system has the model as its parent.
TEST_F(ElementLabelProviderTest, ChildrenAndParents)
{
    const ElementContentProvider provider;
    ModelElement& model = m_document->model();
    ChartSection& chart = m_document->chart();
    TransitionElement* go = chart.transitions()[0].get();
    TransitionElement* entry = chart.transitions()[1].get();
    struct Case
    {
        const char* name;
        DiagramElement* element;
        DiagramElement* parent;
        QString children;
    };
    const Case cases[] = {
        {"document", m_document.get(), nullptr, QStringLiteral("demo")},
        {"model: no system node", &model, m_document.get(),
         QStringLiteral("Chart (Gain), Fn (Gain), Plain (Gain), Sub (SubSystem), note, <line 0>")},
        {"chart block: its chart's nodes, then its transitions", block("Chart"), &model,
         QStringLiteral("A, <transition 13>")},
        {"block with chart text: none", block("Fn"), &model, QString()},
        {"subsystem", block("Sub"), &model, QStringLiteral("Plain (Gain)")},
        {"top chart element below its block", &chartElement(10), block("Chart"),
         QStringLiteral("<junction 11>, go")},
        {"transition", go, &chartElement(10), QString()},
        {"transition on the chart", entry, block("Chart"), QString()},
        {"none", nullptr, nullptr, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(provider.parent(c.element), c.parent);
        EXPECT_EQ(names(provider.children(c.element)), c.children);
    }
    // Since the root system is not a node of this tree, asking for its children is refused with an
    // exception rather than answered with an empty list.
    EXPECT_THROW(provider.children(&model.rootSystem()), Core::IllegalArgument);
}

// Chart content decides the icon before the block type does: "Chart", "Fn" and "Plain" are all of
// type Gain but get three different icons. Texts follow the pattern "name (type)" for blocks, and
// elements without a label of their own show a numbered text in angle brackets.
TEST_F(ElementLabelProviderTest, LabelsAndIcons)
{
    ModelElement& model = m_document->model();
    ChartSection& chart = m_document->chart();
    struct Case
    {
        const char* name;
        const DiagramElement* element;
        QString icon;
        QString text;
    };
    const Case cases[] = {
        {"none", nullptr, QString(), ElementLabelProvider::NO_ELEMENT_TEXT},
        {"document", m_document.get(), ElementLabelProvider::MODEL_ICON,
         QStringLiteral("demo.mdl")},
        {"model", &model, ElementLabelProvider::MODEL_ICON, QStringLiteral("demo")},
        {"system", &model.rootSystem(), ElementLabelProvider::SYSTEM_ICON, QStringLiteral("demo")},
        {"chart block", block("Chart"), ElementLabelProvider::CHART_LINK_ICON,
         QStringLiteral("Chart (Gain)")},
        {"block with chart text", block("Fn"), ElementLabelProvider::CHART_TEXT_ICON,
         QStringLiteral("Fn (Gain)")},
        {"plain block", block("Plain"), ElementLabelProvider::BLOCK_ICON,
         QStringLiteral("Plain (Gain)")},
        {"subsystem", block("Sub"), ElementLabelProvider::SYSTEM_ICON,
         QStringLiteral("Sub (SubSystem)")},
        {"line", model.rootSystem().lines()[0].get(), ElementLabelProvider::LINE_ICON,
         QStringLiteral("<line 0>")},
        {"annotation", model.rootSystem().annotations()[0].get(),
         ElementLabelProvider::ANNOTATION_ICON, QStringLiteral("note")},
        {"closed element of the second kind", &chartElement(10),
         ElementLabelProvider::CHART_ELEMENT_ICONS[2], QStringLiteral("A")},
        {"element with chart text", &chartElement(20), ElementLabelProvider::CHART_TEXT_ICON,
         QString(ModelFormat::CHART_TEXT_STATE_LABEL)},
        {"point node", chart.pointNodes()[0].get(), ElementLabelProvider::POINT_NODE_ICON,
         QStringLiteral("<junction 11>")},
        {"transition", chart.transitions()[0].get(), ElementLabelProvider::TRANSITION_ICON,
         QStringLiteral("go")},
        {"transition without source", chart.transitions()[1].get(),
         ElementLabelProvider::DEFAULT_TRANSITION_ICON, QStringLiteral("<transition 13>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Label label = ElementLabelProvider::labelOf(c.element);
        EXPECT_EQ(label.icon, c.icon);
        EXPECT_EQ(label.text, c.text);
    }
    // Tree nodes outside the diagram use another overload. A leaf shows key and value as "Gain=2",
    // a plain node only its name.
    Core::KeyValueLeaf leaf(nullptr, QStringLiteral("Gain"), QStringLiteral("2"));
    EXPECT_EQ(ElementLabelProvider::labelOf(leaf).text, QStringLiteral("Gain=2"));
    EXPECT_TRUE(ElementLabelProvider::labelOf(leaf).icon.isNull());
    Core::TreeNode section(nullptr, QStringLiteral("Mask"));
    EXPECT_EQ(ElementLabelProvider::labelOf(section).text, QStringLiteral("Mask"));
    // The chart section itself has no label, so it is rejected like the root system is by the
    // content provider.
    EXPECT_THROW(ElementLabelProvider::labelOf(&chart), Core::IllegalArgument);
}

TEST(ElementLabelProviderImagesTest, EveryIconIsAnImageOfItsOwn)
{
    Ui::NamedResource images(ElementLabelProvider::IMAGES_NAMESPACE);
    // The image under the default key serves as the reference: an icon equal to it would count as
    // not having its own picture.
    const QImage fallback = images.image(Ui::NamedResource::DEFAULT_KEY).toImage();
    QStringList keys {
        ElementLabelProvider::MODEL_ICON,      ElementLabelProvider::SYSTEM_ICON,
        ElementLabelProvider::BLOCK_ICON,      ElementLabelProvider::CHART_LINK_ICON,
        ElementLabelProvider::CHART_TEXT_ICON, ElementLabelProvider::LINE_ICON,
        ElementLabelProvider::ANNOTATION_ICON, ElementLabelProvider::POINT_NODE_ICON,
        ElementLabelProvider::TRANSITION_ICON, ElementLabelProvider::DEFAULT_TRANSITION_ICON,
        ElementLabelProvider::PLACEHOLDER_ICON};
    for (const QString& key : ElementLabelProvider::CHART_ELEMENT_ICONS)
        keys << key;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // The namespace and the key are joined directly, so together they must form a complete
        // path to an existing file.
        EXPECT_TRUE(QFile::exists(ElementLabelProvider::IMAGES_NAMESPACE + key));
        const QImage image = images.image(key).toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_NE(image, fallback);
    }
    EXPECT_TRUE(ElementLabelProvider::shared().image(nullptr).isNull());
}

// A line break reaches the views as the format's escape or, decoded by the reader, as a real
// break: either way names are drawn on their lines and listed on one.
TEST(LineBreakTest, DrawnOnTheirLinesListedOnOne)
{
    struct Case
    {
        const char* name;
        QString text;
        QString multiLine;
        QString oneLine;
    };
    // "\\n" in these literals is a backslash followed by the letter n, while "\n" is a real break.
    // A carriage return with line feed counts as one break, so "a\r\nb" gives "a b" with a single
    // space, and a backslash before another letter stays untouched in both forms.
    const Case cases[] = {
        {"no break", QStringLiteral("Gain"), QStringLiteral("Gain"), QStringLiteral("Gain")},
        {"escaped", QStringLiteral("Bus\\nSelector"), QStringLiteral("Bus\nSelector"),
         QStringLiteral("Bus Selector")},
        {"real", QStringLiteral("Bus\nSelector"), QStringLiteral("Bus\nSelector"),
         QStringLiteral("Bus Selector")},
        {"carriage return", QStringLiteral("a\r\nb"), QStringLiteral("a\nb"),
         QStringLiteral("a b")},
        {"two", QStringLiteral("From\\nWork\nspace"), QStringLiteral("From\nWork\nspace"),
         QStringLiteral("From Work space")},
        {"other backslash", QStringLiteral("a\\b"), QStringLiteral("a\\b"), QStringLiteral("a\\b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElementLabelProvider::multiLine(c.text), c.multiLine);
        EXPECT_EQ(ElementLabelProvider::oneLine(c.text), c.oneLine);
    }
}

} // namespace
} // namespace Kelvane::BlockDiagram
