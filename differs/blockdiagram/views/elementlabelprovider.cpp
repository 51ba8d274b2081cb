/*
 * Turns diagram elements and text tree rows into a label of one text line and an icon name, and
 * resolves such names to icons. Every labelOf overload flattens its text, so rows stay one line
 * high whatever breaks the model holds. Working out a label needs no instance, while loading an
 * icon goes through a cache in the instance that is guarded by a lock. Data that fails to parse,
 * such as a block's type or a chart element's kind, is tolerated, but an element of an unknown
 * class throws.
 */
#include "elementlabelprovider.h"

#include "placeholderelement.h"

#include <differs/blockdiagram/views/charts/chartfigures.h>

#include <differs/blockdiagram/model/annotationelement.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/services/failures/checks.h>
#include <core/ui/resources/namedresource.h>

#include <QRegularExpression>

namespace Kelvane::BlockDiagram {

const QString ElementLabelProvider::IMAGES_NAMESPACE
    = QStringLiteral(":/kelvane/blockdiagram/images/");
const QString ElementLabelProvider::MODEL_ICON = QStringLiteral("model.svg");
const QString ElementLabelProvider::SYSTEM_ICON = QStringLiteral("system.svg");
const QString ElementLabelProvider::BLOCK_ICON = QStringLiteral("block.svg");
const QString ElementLabelProvider::CHART_LINK_ICON = QStringLiteral("chart-link.svg");
const QString ElementLabelProvider::CHART_TEXT_ICON = QStringLiteral("chart-text.svg");
const QString ElementLabelProvider::LINE_ICON = QStringLiteral("line.svg");
const QString ElementLabelProvider::ANNOTATION_ICON = QStringLiteral("annotation.svg");
// Ordered as closed and open pairs, because chartElementIcon computes the index: twice the pair
// number, plus 1 for open.
const QString ElementLabelProvider::CHART_ELEMENT_ICONS[6]
    = {QStringLiteral("chart-element-1-closed.svg"), QStringLiteral("chart-element-1-open.svg"),
       QStringLiteral("chart-element-2-closed.svg"), QStringLiteral("chart-element-2-open.svg"),
       QStringLiteral("chart-element-3-closed.svg"), QStringLiteral("chart-element-3-open.svg")};
const QString ElementLabelProvider::POINT_NODE_ICON = QStringLiteral("point-node.svg");
const QString ElementLabelProvider::TRANSITION_ICON = QStringLiteral("transition.svg");
const QString ElementLabelProvider::DEFAULT_TRANSITION_ICON
    = QStringLiteral("default-transition.svg");
const QString ElementLabelProvider::PLACEHOLDER_ICON = QStringLiteral("placeholder.svg");
const QString ElementLabelProvider::NO_ELEMENT_TEXT = QStringLiteral("(none)");
const QString ElementLabelProvider::NO_NAME_TEXT = QStringLiteral("(unnamed)");
// Appended straight to the name, hence the leading space.
const QString ElementLabelProvider::PLACEHOLDER_SUFFIX = QStringLiteral(" (missing on this side)");

namespace {

// A chart link is decided first, so the nested system of such a block is not asked for. Among
// other blocks, one with a nested system gets the system icon.
QString blockIcon(const BlockElement& block)
{
    if (block.chartLink())
        return ChartLookup::hasChartText(&block) ? ElementLabelProvider::CHART_TEXT_ICON
                                                 : ElementLabelProvider::CHART_LINK_ICON;
    return block.nestedSystem().isUnbound() ? ElementLabelProvider::BLOCK_ICON
                                            : ElementLabelProvider::SYSTEM_ICON;
}

QString chartElementIcon(const ChartElement& element)
{
    // Chart text outranks kind and mode, so neither is read for such an element.
    if (!element.chartText().isUnbound())
        return ElementLabelProvider::CHART_TEXT_ICON;
    int pair = 0;
    // Stays in force when reading the kind throws, so the row falls back to the first pair of
    // icons.
    ChartElementKind kind = ChartElementKind::FIRST;
    try {
        kind = element.kind();
    } catch (const std::exception&) {
        // A kind that fails to parse is a problem of the document; the row shows all the same.
    }
    switch (kind) {
    case ChartElementKind::FIRST:
        pair = 0;
        break;
    case ChartElementKind::SECOND:
        pair = 1;
        break;
    // Two kinds share the third pair; an open element of either gets index 2 * 2 + 1 = 5.
    case ChartElementKind::THIRD:
    case ChartElementKind::FOURTH:
        pair = 2;
        break;
    default:
        // Outside the try block above, so a kind that parses but has no case here does reach the
        // caller. A new kind needs its own case.
        throw Core::Checks::unhandledValue(kind);
    }
    const bool open = drawnMode(element) == ChartElementMode::OPEN;
    return ElementLabelProvider::CHART_ELEMENT_ICONS[pair * 2 + (open ? 1 : 0)];
}

} // namespace

ElementLabelProvider::ElementLabelProvider()
    : m_images(std::make_unique<Ui::NamedResource>(IMAGES_NAMESPACE))
{ }

ElementLabelProvider::~ElementLabelProvider() = default;

// Turns the two characters backslash and n, a carriage return, or a carriage return with line feed
// into one line feed. A text with plain line feeds alone is already in that form and comes back
// unchanged.
QString ElementLabelProvider::multiLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('\r')))
        return text;
    static const QRegularExpression lineBreak(QStringLiteral("\\\\n|\r\n?"));
    // Replacing works in place, so it is done on a copy.
    return QString(text).replace(lineBreak, QStringLiteral("\n"));
}

// Each break becomes one space. The carriage return pattern takes a following line feed with it,
// so a Windows line end gives one space and not two.
QString ElementLabelProvider::oneLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\\\n|\r\n?|\n"));
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QString(text).replace(lineBreak, QStringLiteral(" "));
}

ElementLabelProvider::Label ElementLabelProvider::labelOf(const DiagramElement* element)
{
    Label label = labelOfElement(element);
    label.text = oneLine(label.text);
    return label;
}

// Gives the text as the element holds it, possibly with line breaks; labelOf flattens it
// afterwards. The result depends on the dynamic type, and a new element class needs a branch here
// or its rows throw.
ElementLabelProvider::Label ElementLabelProvider::labelOfElement(const DiagramElement* element)
{
    // The null icon name makes iconNamed return an empty icon without a lookup.
    if (!element)
        return {QString(), NO_ELEMENT_TEXT};
    if (dynamic_cast<const ModelDocument*>(element) || dynamic_cast<const ModelElement*>(element))
        return {MODEL_ICON, element->name()};
    if (dynamic_cast<const SystemElement*>(element))
        return {SYSTEM_ICON, element->name()};
    if (const auto* block = dynamic_cast<const BlockElement*>(element)) {
        // The name is read only when it is bound; an unbound and an empty name look the same in
        // the row.
        const QString name = block->nameIsBound() ? block->name() : QString();
        QString type;
        try {
            type = block->blockType();
        } catch (const std::exception&) {
            // A block without a type is a problem of its document; its row still shows.
        }
        // A block Gain1 of type Gain reads "Gain1 (Gain)"; with neither name nor type it reads
        // "(unnamed) ()".
        return {blockIcon(*block),
                (name.isEmpty() ? NO_NAME_TEXT : name) + QStringLiteral(" (") + type
                    + QLatin1Char(')')};
    }
    if (dynamic_cast<const ConnectionElement*>(element))
        return {LINE_ICON, element->name()};
    if (const auto* annotation = dynamic_cast<const AnnotationElement*>(element))
        return {ANNOTATION_ICON, annotation->displayText()};
    if (const auto* chartElement = dynamic_cast<const ChartElement*>(element))
        return {chartElementIcon(*chartElement), chartElement->label()};
    if (const auto* pointNode = dynamic_cast<const ChartPointNode*>(element))
        return {POINT_NODE_ICON, pointNode->label()};
    // A transition that starts at no node is shown as a default transition.
    if (const auto* transition = dynamic_cast<const TransitionElement*>(element))
        return {transition->sourceNode() ? TRANSITION_ICON : DEFAULT_TRANSITION_ICON,
                transition->label()};
    if (dynamic_cast<const PlaceholderElement*>(element))
        return {PLACEHOLDER_ICON, element->name() + PLACEHOLDER_SUFFIX};
    throw Core::Checks::badArgument(element);
}

// Rows of the text tree carry no icon; an entry reads key=value and a section shows its name
// alone.
ElementLabelProvider::Label ElementLabelProvider::labelOf(const Core::TreeNode& node)
{
    if (const auto* leaf = dynamic_cast<const Core::KeyValueLeaf*>(&node))
        return {QString(), oneLine(leaf->name() + QLatin1Char('=') + leaf->value())};
    return {QString(), oneLine(node.name())};
}

ElementLabelProvider::Label ElementLabelProvider::labelOf(Tree::Element element)
{
    if (const auto* node = element.as<Core::TreeNode>())
        return labelOf(*node);
    // An empty handle passes this check and is labelled as no element; only a handle of a foreign
    // type is refused.
    if (element && !element.is<DiagramElement>())
        throw Core::Checks::badObject(
            QStringLiteral("0x%1").arg(quintptr(element.address()), 0, 16));
    return labelOf(element.as<DiagramElement>());
}

QString ElementLabelProvider::text(Tree::Element element) const
{
    return labelOf(element).text;
}

QIcon ElementLabelProvider::icon(Tree::Element element) const
{
    return iconNamed(labelOf(element).icon);
}

QIcon ElementLabelProvider::image(const DiagramElement* element) const
{
    return iconNamed(labelOf(element).icon);
}

// Each name is looked up once and kept, including a name whose lookup gave a null icon.
QIcon ElementLabelProvider::iconNamed(const QString& name) const
{
    if (name.isNull())
        return QIcon();
    // Held across lookup, insertion and the copy into the return value, so another thread's
    // insertion cannot invalidate the iterator in between.
    const std::lock_guard guard(m_iconsLock);
    auto found = m_icons.constFind(name);
    if (found == m_icons.constEnd())
        found = m_icons.insert(name, m_images->imageDescriptor(name));
    return *found;
}

// Built on the first call, which the language makes safe across threads; callers share its icon
// cache.
ElementLabelProvider& ElementLabelProvider::shared()
{
    static ElementLabelProvider instance;
    return instance;
}

} // namespace Kelvane::BlockDiagram
