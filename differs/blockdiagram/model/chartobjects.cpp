/*
 * Turns the entries of a chart section into linked objects: charts, their elements and point
 * nodes, transitions, and the links that join charts to blocks. Each object first declares its
 * parameters, then checks them and fills in defaults, and later resolves the ids it read into
 * pointers in relink(). Transitions take a further step, place(), which climbs the parent nodes to
 * find the node to be drawn on and so needs the nodes relinked first. Paths also depend on this
 * order, since an element's path runs up to its chart and from there through the chart's link to
 * the block.
 */
#include "chartobjects.h"

#include "blockelement.h"
#include "modeldocument.h"
#include "modelelement.h"
#include "modelformat.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QHash>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <mutex>
#include <unordered_set>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_notAChart("The chart object '%1' is not a chart");
const QLatin1String s_notANode("The chart object '%1' is not a chart node");
const QLatin1String s_unknownId("No chart object has the id '%1'");
const QLatin1String s_unknownBlock("No block has the path \"%1\"");
const QLatin1String s_unlinkedChart("The chart \"%1\" belongs to no block");
const QLatin1String s_noChartAbove("The chart element \"%1\" lies in no chart");
const QLatin1String
    s_closedMode("A closed chart element without chart text needs either a frame or a marker");
const QLatin1String s_noOwner("The transition %1 has no node to be drawn on");

// Never returns null: an id that is not in the index and an object of another class both throw,
// each with its own message. The text passed as wrongKind needs a %1 for the id.
template<typename T>
T* objectOfKind(ChartIndex& index, int id, QLatin1String wrongKind)
{
    ChartObject* object = index.byId(id);
    if (!object)
        throw Core::IllegalArgument(QString(s_unknownId).arg(id));
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        throw Core::IllegalArgument(QString(wrongKind).arg(id));
    return typed;
}

// The parent a node's tree links (or link triple) name; 0 when they name none or are absent.
int linkedParentId(const IntTripleValue& links)
{
    return links.isUnbound() ? 0 : links.first();
}

QFont replacementFont(int size)
{
    QFont font {QString(ModelFormat::REPLACEMENT_FACE)};
    // A font cannot be 0 points high: such a size keeps the toolkit's default.
    if (size > 0)
        font.setPointSize(size);
    return font;
}

} // namespace

// The enumerator's number is the index into the text table, so enum and table must keep the same
// order; a kind inserted in one place only would shift the texts of those after it.
QString chartElementKindText(ChartElementKind kind)
{
    return ModelFormat::ELEMENT_KIND_TEXTS[static_cast<int>(kind)];
}

QString chartElementModeText(ChartElementMode mode)
{
    switch (mode) {
    case ChartElementMode::CLOSED:
        return ModelFormat::MODE_CLOSED_TEXT;
    case ChartElementMode::OPEN:
        return ModelFormat::MODE_OPEN_TEXT;
    case ChartElementMode::GROUPED:
        return ModelFormat::MODE_GROUPED_TEXT;
    }
    // Reached by a value that no case above handles. As the switch has no default label, compilers
    // can warn when a new enumerator lacks its case.
    throw Core::Checks::unhandledValue(mode);
}

// Indexed by enumerator as in chartElementKindText(). TransitionKindValue::normalise() can
// complete a shortened text only if the table's entry ends in TRANSITION_KIND_SUFFIX.
QString transitionKindText(TransitionKind kind)
{
    return ModelFormat::TRANSITION_KIND_TEXTS[static_cast<int>(kind)];
}

// The argument is ignored because one text stands for any value; the parameter is there to give
// the function the shape that the kind value of ChartPointNode takes.
QString pointNodeKindText(PointNodeKind)
{
    return ModelFormat::POINT_NODE_KIND_TEXT;
}

// --- ChartNode ---------------------------------------------------------------------------------

void ChartNode::relinkParent(ChartIndex& index, const IntegerValue& parentId,
                             const IntTripleValue& links)
{
    // The links win over the parent id. Links that start with 12 beside a parent id of 5 make node
    // 12 the parent; links that start with 0, or are absent, leave it to 5.
    const int linked = linkedParentId(links);
    m_namedParent = linked > 0;
    m_parentIdGiven = 0;
    // The written parent id is kept even when the links win; 0 stands for one that is absent or
    // does not parse.
    if (!parentId.isUnbound()) {
        try {
            m_parentIdGiven = parentId.value();
        } catch (const std::exception&) {
            // The element names what does not parse; the id names no chart then.
        }
    }
    // The conditional reads parentId only when the links name no parent, so an id that does not
    // parse does no harm beside good links. Without them the failure leaves from here, and the
    // parent node is not set.
    setParentNode(
        objectOfKind<ChartNode>(index, linked > 0 ? linked : parentId.value(), s_notANode));
}

// --- ChartRoot ---------------------------------------------------------------------------------

ChartRoot::~ChartRoot() = default;

QString ChartRoot::label() const
{
    return section().document().model().name();
}

DiagramElement* ChartRoot::container() const
{
    return &section();
}

// --- ChartBlockLink ----------------------------------------------------------------------------

ChartBlockLink::~ChartBlockLink() = default;

void ChartBlockLink::declareMore(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::PATH_KEY, &m_blockPathParameter);
    bindings.parameters.insert(ModelFormat::CHART_ROOT_SECTION, &m_rootIdParameter);
    bindings.parameters.insert(ModelFormat::CHART_ENTRY_SECTION, &m_chartIdParameter);
}

void ChartBlockLink::afterBindMore()
{
    m_blockPathParameter.requireBound(ModelFormat::PATH_KEY);
    m_rootIdParameter.requireBound(ModelFormat::CHART_ROOT_SECTION);
    m_chartIdParameter.requireBound(ModelFormat::CHART_ENTRY_SECTION);
}

// Joins chart and block in both directions, which Chart::path() and ChartLookup::chartTextOf()
// depend on. It needs the chart to be in the index and the model's blocks to be findable by path.
void ChartBlockLink::relink(ChartIndex& index)
{
    m_chart = objectOfKind<Chart>(index, m_chartIdParameter.value(), s_notAChart);
    m_chart->setLink(this);
    const QString path = m_blockPathParameter.value();
    m_block = section().document().model().findBlock(path);
    // By now the chart already points to this link, so a chart can have a link without a block.
    // That is why Chart::path() tests both.
    if (!m_block)
        throw Core::IllegalArgument(QString(s_unknownBlock).arg(path));
    m_block->setChartLink(this);
}

QString ChartBlockLink::label() const
{
    return m_blockPathParameter.value();
}

DiagramElement* ChartBlockLink::container() const
{
    return m_block;
}

// --- Chart -------------------------------------------------------------------------------------

Chart::~Chart() = default;

void Chart::declareMore(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::PATH_KEY, &m_pathParameter);
}

void Chart::afterBindMore()
{
    m_pathParameter.requireBound(ModelFormat::PATH_KEY);
}

// The path of the block that shows the chart, not the one written in the chart's own entry, which
// serves as the label. It can be asked for only after the ChartBlockLink has been relinked, and
// throws before that.
QString Chart::path() const
{
    if (!m_link || !m_link->block())
        throw Core::UncheckedFailure(QString(s_unlinkedChart).arg(label()));
    return m_link->block()->path();
}

QString Chart::label() const
{
    return m_pathParameter.value();
}

// The link stands between chart and block: the container of a chart is its link, and the container
// of the link is the block.
DiagramElement* Chart::container() const
{
    return m_link;
}

// --- ChartElement ------------------------------------------------------------------------------

ChartElement::ChartElement(ChartSection& section)
    : ChartNode(section)
    , m_kindParameter(chartElementKindText)
    , m_modeParameter(chartElementModeText)
    , m_chartText(std::make_unique<ChartLookup>(*this))
    , m_frame(std::make_unique<ChartElementFrame>(*this))
    , m_marker(std::make_unique<ChartElementMarker>(*this))
{ }

ChartElement::~ChartElement() = default;

void ChartElement::declareMore(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::LABEL_KEY, &m_labelParameter);
    bindings.parameters.insert(ModelFormat::CHART_POSITION_KEY, &m_boundsParameter);
    bindings.parameters.insert(ModelFormat::PARENT_ID_KEY, &m_parentIdParameter);
    bindings.parameters.insert(ModelFormat::TREE_LINKS_KEY, &m_treeLinksParameter);
    bindings.parameters.insert(ModelFormat::KIND_KEY, &m_kindParameter);
    bindings.parameters.insert(ModelFormat::MODE_KEY, &m_modeParameter);
    bindings.parameters.insert(ModelFormat::CHART_FONT_SIZE_KEY, &m_chartFontSizeParameter);
    // These three objects exist from construction on, whether or not the file has the sections, so
    // their pointers are never null; isUnbound() tells if a section was there.
    bindings.elements.insert(ModelFormat::CHART_TEXT_SECTION, m_chartText.get());
    bindings.elements.insert(ModelFormat::FRAME_SECTION, m_frame.get());
    bindings.elements.insert(ModelFormat::MARKER_SECTION, m_marker.get());
}

void ChartElement::afterBindMore()
{
    // A mode or size the file writes otherwise (real files also group states) is a problem
    // and takes the default.
    parseOrDrop(m_modeParameter);
    parseOrDrop(m_chartFontSizeParameter);
    // Links that do not parse are a problem; the element then takes its parent id.
    parseOrDrop(m_treeLinksParameter);
    m_labelParameter.requireBound(ModelFormat::LABEL_KEY);
    // The drops above have to come before the defaults: a value that was dropped then takes its
    // default just as a missing one does.
    m_chartFontSizeParameter.setDefault(ModelFormat::ELEMENT_FONT_SIZE_DEFAULT);
    m_boundsParameter.requireBound(ModelFormat::CHART_POSITION_KEY);
    m_parentIdParameter.requireBound(ModelFormat::PARENT_ID_KEY);
    m_kindParameter.requireBound(ModelFormat::KIND_KEY);
    m_modeParameter.setDefault(ModelFormat::MODE_OPEN_TEXT);
    // The comparison is true when frame and marker are both missing or both present, so a closed
    // element without chart text passes with exactly one of them. With a chart text the two are
    // not looked at. The mode must have its default by now, or mode() would have nothing to read.
    if (mode() == ChartElementMode::CLOSED && m_chartText->isUnbound()
        && m_frame->isUnbound() == m_marker->isUnbound())
        throw Core::UncheckedFailure(s_closedMode);
    // Comes after the size has either parsed or taken its default.
    m_font = replacementFont(m_chartFontSizeParameter.value());
}

// This is the piece that path() joins with dots. A rich note gives its whole text without markup,
// other elements just the last part of their label.
QString ChartElement::label() const
{
    return isRichNote() ? displayLabel() : m_labelParameter.lastPart();
}

QString ChartElement::displayLabel() const
{
    if (isRichNote())
        return QTextDocumentFragment::fromHtml(m_labelParameter.value()).toPlainText();
    return m_labelParameter.cleanedText();
}

// Differs from displayLabel() only for elements that are not rich notes: their label is returned
// as its plain value, not cleaned.
QString ChartElement::labelLines() const
{
    if (isRichNote())
        return QTextDocumentFragment::fromHtml(m_labelParameter.value()).toPlainText();
    return m_labelParameter.value();
}

// Looks into the parsed tree directly, as no parameter is bound to the note. An element without a
// node, without a note or without a note mode is not rich.
bool ChartElement::isRichNote() const
{
    const Core::TreeNode* note = node() ? node()->child(ModelFormat::NOTE_SECTION) : nullptr;
    // A note that is a leaf is a bare value and has no entries in which a mode could stand.
    if (!note || dynamic_cast<const Core::KeyValueLeaf*>(note))
        return false;
    const auto* mode
        = dynamic_cast<const Core::KeyValueLeaf*>(note->child(ModelFormat::NOTE_MODE_KEY));
    if (!mode)
        return false;
    QString text = mode->value().trimmed();
    // The mode may be written with or without quotes. The length test matters for a lone quote,
    // which both starts and ends with one: it is left as it is. A quoted text of 5 characters
    // loses its first and last and keeps 3.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text == ModelFormat::RICH_NOTE_MODE;
}

QRect ChartElement::frameBounds() const
{
    return m_frame->bounds();
}

// Puts the labels together from the inside out. For an element C within B, in a chart whose block
// has the path M/X, the text grows from "C" to "B.C" and ends as "M/X.B.C".
QString ChartElement::path() const
{
    QString text = label();
    ChartNode* above = parentNode();
    // Parent ids come from the file and may form a ring, which would never reach a chart. With a
    // limit of 2, two labels can be put in front, and the next round throws.
    std::size_t steps = section().parentChainLimit();
    while (!dynamic_cast<Chart*>(above)) {
        // The null test has to come first, since the lines below use the pointer; null also gets
        // into the loop, because a dynamic_cast of null is null.
        if (!above || steps-- == 0)
            throw Core::UncheckedFailure(QString(s_noChartAbove).arg(label()));
        text = above->label() + QLatin1Char('.') + text;
        above = above->parentNode();
    }
    return above->path() + QLatin1Char('.') + text;
}

void ChartElement::relink(ChartIndex& index)
{
    // The parent has to be set before anything else here, because path() below climbs from it.
    relinkParent(index, m_parentIdParameter, m_treeLinksParameter);
    if (m_marker->isUnbound())
        return;
    // Compiled once per thread instead of once per element, and no pattern object is shared
    // between threads.
    thread_local const QRegularExpression pattern(ModelFormat::LINKED_CHART_PATTERN);
    // The element's own path is rewritten into the path under which the index knows the linked
    // chart. path() throws unless the parents up to the chart, and the chart's block link, are
    // already in place, so those must be relinked before an element with a marker.
    m_linkedChart
        = index.chartForPath(path().replace(pattern, ModelFormat::LINKED_CHART_REPLACEMENT));
}

// --- ChartLookup -------------------------------------------------------------------------------

ChartLookup::ChartLookup(ChartElement& owner)
    : m_owner(owner)
{ }

ChartLookup::~ChartLookup() = default;

QString ChartLookup::name() const
{
    // A section without its text (as files write it for the function of a chart) is named by
    // its kind.
    if (m_textParameter.isUnbound())
        return ModelFormat::CHART_TEXT_SECTION;
    return m_textParameter.lastPart();
}

DiagramElement* ChartLookup::parent() const
{
    return &m_owner;
}

void ChartLookup::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::CHART_TEXT_KEY, &m_textParameter);
}

void ChartLookup::afterBind()
{
    // Some entries carry the text under a longer key that merely ends like the usual one. The
    // first such leaf, in the order of the entries, is taken as the text; the usual key wins when
    // both are there.
    if (m_textParameter.isUnbound()) {
        Core::KeyValueLeaf* found = nullptr;
        for (Core::TreeNode* entry : parameters().entries()) {
            auto* leaf = dynamic_cast<Core::KeyValueLeaf*>(entry);
            if (leaf && leaf->name().endsWith(ModelFormat::CHART_TEXT_KEY_SUFFIX)) {
                found = leaf;
                break;
            }
        }
        // Done after the loop, since taking an entry out while walking over the entries could
        // upset the walk. The leaf is bound after its removal, so removeParameter() must leave it
        // alive; once removed, it counts as the text alone and no longer as a loose parameter.
        if (found) {
            removeParameter(found);
            m_textParameter.bindEntry(found);
        }
    }
    // Files write the section without a text too (the function of a chart whose text is
    // elsewhere): that holds no text, and is no fault of the file.
}

// Accepts a chart element or a block that shows a chart, and gives null for anything else, so
// callers need not check the kind of element first.
ChartLookup* ChartLookup::chartTextOf(const DiagramElement* element)
{
    if (!element)
        return nullptr;
    auto* chartElement = dynamic_cast<const ChartElement*>(element);
    // One step from a chart block to the element of its chart that carries the text.
    if (!chartElement) {
        auto* block = dynamic_cast<const BlockElement*>(element);
        if (!block || !block->chartLink() || !block->chartLink()->chart())
            return nullptr;
        // The first child with the label decides. If it is not a ChartElement the cast gives null,
        // the search still ends, and the result is null.
        for (ChartNode* child : block->chartLink()->chart()->children()) {
            if (child->label() == ModelFormat::CHART_TEXT_STATE_LABEL) {
                chartElement = dynamic_cast<const ChartElement*>(child);
                break;
            }
        }
        if (!chartElement)
            return nullptr;
    }
    // A chart text section without its text is a problem of the file, not a text.
    ChartLookup& text = chartElement->chartText();
    return text.isUnbound() || text.textParameter().isUnbound() ? nullptr : &text;
}

// --- ChartElementFrame and ChartElementMarker --------------------------------------------------

ChartElementFrame::ChartElementFrame(ChartElement& owner)
    : m_owner(owner)
{ }

ChartElementFrame::~ChartElementFrame() = default;

QString ChartElementFrame::name() const
{
    return ModelFormat::FRAME_SECTION;
}

DiagramElement* ChartElementFrame::parent() const
{
    return &m_owner;
}

void ChartElementFrame::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::FRAME_BOUNDS_KEY, &m_boundsParameter);
    bindings.parameters.insert(ModelFormat::FRAME_FIRST_KEY, &m_firstReal);
    bindings.parameters.insert(ModelFormat::FRAME_SECOND_KEY, &m_secondReal);
}

ChartElementMarker::ChartElementMarker(ChartElement& owner)
    : m_owner(owner)
{ }

ChartElementMarker::~ChartElementMarker() = default;

QString ChartElementMarker::name() const
{
    return ModelFormat::MARKER_SECTION;
}

DiagramElement* ChartElementMarker::parent() const
{
    return &m_owner;
}

// --- ChartPointNode ----------------------------------------------------------------------------

ChartPointNode::ChartPointNode(ChartSection& section)
    : ChartNode(section)
    , m_kindParameter(pointNodeKindText)
{ }

ChartPointNode::~ChartPointNode() = default;

void ChartPointNode::declareMore(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::CHART_POSITION_KEY, &m_positionParameter);
    bindings.parameters.insert(ModelFormat::PARENT_ID_KEY, &m_parentIdParameter);
    bindings.parameters.insert(ModelFormat::TRANSITION_FLAGS_KEY, &m_linksParameter);
    bindings.parameters.insert(ModelFormat::KIND_KEY, &m_kindParameter);
}

void ChartPointNode::afterBindMore()
{
    // With the links dropped, relink() falls back on the parent id, which is why that one is
    // required below.
    parseOrDrop(m_linksParameter);
    m_positionParameter.requireBound(ModelFormat::CHART_POSITION_KEY);
    m_parentIdParameter.requireBound(ModelFormat::PARENT_ID_KEY);
    m_kindParameter.requireBound(ModelFormat::KIND_KEY);
}

// A point node has no text of its own, so the id makes the label; it also shows up in the paths of
// elements below such a node.
QString ChartPointNode::label() const
{
    return ModelFormat::POINT_LABEL_PREFIX + QString::number(id()) + QLatin1Char('>');
}

void ChartPointNode::relink(ChartIndex& index)
{
    relinkParent(index, m_parentIdParameter, m_linksParameter);
}

// --- TransitionEnd -----------------------------------------------------------------------------

TransitionEnd::TransitionEnd(TransitionElement& transition)
    : m_transition(transition)
{ }

TransitionEnd::~TransitionEnd() = default;

// Both ends are of one class and differ only in the place they hold in the transition, so the
// address decides. An object that is neither end is an error of the program, not of the file.
QString TransitionEnd::name() const
{
    if (&m_transition.sourceEnd() == this)
        return ModelFormat::FIRST_ENDPOINT_KEY;
    if (&m_transition.destinationEnd() == this)
        return ModelFormat::SECOND_ENDPOINT_KEY;
    throw Core::Checks::badObject(m_transition.label());
}

DiagramElement* TransitionEnd::parent() const
{
    return &m_transition;
}

void TransitionEnd::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::ID_KEY, &m_nodeIdParameter);
    bindings.parameters.insert(ModelFormat::END_GEOMETRY_KEY, &m_geometryParameter);
}

// Only the geometry is required. The node id may be missing, since a source end without one means
// a transition that comes from no node; see TransitionElement::relink().
void TransitionEnd::afterBind()
{
    m_geometryParameter.requireBound(ModelFormat::END_GEOMETRY_KEY);
}

// --- TransitionElement -------------------------------------------------------------------------

TransitionKindValue::TransitionKindValue()
    : ExactEnumValue<TransitionKind>(transitionKindText)
{ }

// Lets a file leave the suffix off a kind. A text with the suffix passes through untouched, known
// or not; one without it is completed only if that yields a known kind. Anything else comes back
// as written, so that later handling sees the file's own text.
QString TransitionKindValue::normalise(const QString& text) const
{
    if (text.endsWith(ModelFormat::TRANSITION_KIND_SUFFIX))
        return text;
    const QString whole = text + ModelFormat::TRANSITION_KIND_SUFFIX;
    for (TransitionKind kind : Core::enumValues<TransitionKind>()) {
        if (transitionKindText(kind) == whole)
            return whole;
    }
    return text;
}

TransitionElement::TransitionElement(ChartSection& section)
    : ChartObject(section)
    , m_sourceEnd(std::make_unique<TransitionEnd>(*this))
    , m_destinationEnd(std::make_unique<TransitionEnd>(*this))
{ }

TransitionElement::~TransitionElement() = default;

void TransitionElement::declareMore(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::LABEL_KEY, &m_labelParameter);
    bindings.parameters.insert(ModelFormat::TRANSITION_BOUNDS_KEY, &m_boundsParameter);
    bindings.parameters.insert(ModelFormat::PARENT_ID_KEY, &m_parentIdParameter);
    bindings.parameters.insert(ModelFormat::CHART_FONT_SIZE_KEY, &m_chartFontSizeParameter);
    bindings.parameters.insert(ModelFormat::KIND_KEY, &m_kindParameter);
    bindings.parameters.insert(ModelFormat::TRANSITION_FLAGS_KEY, &m_linksParameter);
    bindings.parameters.insert(ModelFormat::TRANSITION_VIEW_KEY, &m_viewerParameter);
    bindings.parameters.insert(ModelFormat::LABEL_POSITION_KEY, &m_labelPositionParameter);
    bindings.elements.insert(ModelFormat::SOURCE_END_SECTION, m_sourceEnd.get());
    bindings.elements.insert(ModelFormat::DESTINATION_END_SECTION, m_destinationEnd.get());
}

void TransitionElement::afterBindMore()
{
    // Links that do not parse are a problem of the transition, which then has no linked
    // parent; a kind or size that does not parse takes the default.
    parseOrDrop(m_linksParameter);
    parseOrDrop(m_viewerParameter);
    parseOrDrop(m_kindParameter);
    parseOrDrop(m_chartFontSizeParameter);
    // Has to come before the test below, which reads the label: a missing label must already have
    // its default there.
    m_labelParameter.setDefault(ModelFormat::UNNAMED_DEFAULT);
    // Files leave out the label's rectangle of a transition without a label (a default
    // transition often): it is drawn, and its empty label sits at its mid point.
    parseOrDrop(m_labelPositionParameter);
    // A rectangle is made up only if the label is empty and its position is known. A mid point of
    // (120, 80) gives "[120 80 0 0]", a rectangle without size. A transition with a label but no
    // rectangle still fails the check that follows.
    if (m_boundsParameter.isUnbound() && m_labelParameter.value().isEmpty()
        && !m_labelPositionParameter.isUnbound()) {
        const QPoint middle = m_labelPositionParameter.value();
        m_boundsParameter.setDefault(QStringLiteral("[%1 %2 0 0]").arg(middle.x()).arg(middle.y()));
    }
    m_boundsParameter.requireBound(ModelFormat::TRANSITION_BOUNDS_KEY);
    m_parentIdParameter.requireBound(ModelFormat::PARENT_ID_KEY);
    m_chartFontSizeParameter.setDefault(ModelFormat::TRANSITION_FONT_SIZE_DEFAULT);
    m_kindParameter.setDefault(transitionKindText(TransitionKind::FIRST));
    // A rectangle whose top left corner is (0, 0) marks a transition that is not drawn. It needs
    // no label position, and place() leaves it alone.
    m_visible = bounds().topLeft() != QPoint(0, 0);
    if (m_visible)
        m_labelPositionParameter.requireBound(ModelFormat::LABEL_POSITION_KEY);
    m_font = sharedFont(m_chartFontSizeParameter.value());
    m_sourceEnd->requireBound(ModelFormat::SOURCE_END_SECTION);
    m_destinationEnd->requireBound(ModelFormat::DESTINATION_END_SECTION);
}

// Never empty: a transition without text is named by its id, so that messages can still tell which
// one they mean.
QString TransitionElement::label() const
{
    const QString text = m_labelParameter.value();
    if (!text.isEmpty())
        return text;
    return ModelFormat::TRANSITION_LABEL_PREFIX + QString::number(id()) + QLatin1Char('>');
}

// The view that the transition is drawn in, from three sources in order: the viewer the file
// names, the nearest holder that is not an open element, and the written parent id. With a linked
// parent 9 that is open and lies in a closed element 6, the result is 6.
int TransitionElement::parentId() const
{
    if (!m_viewerParameter.isUnbound())
        return m_viewerParameter.value();
    // Open elements are drawn in the view of what holds them.
    std::size_t steps = section().parentChainLimit();
    // Grouped elements are passed over like open ones. The step limit ends the walk if the parents
    // form a ring, and the written parent id is used then.
    for (const ChartNode* node = m_linkParent; node && steps-- > 0; node = node->parentNode()) {
        const auto* element = dynamic_cast<const ChartElement*>(node);
        // A node that is no ChartElement, such as the chart itself, has no mode and ends the walk.
        if (!element)
            return node->id();
        try {
            if (element->mode() == ChartElementMode::CLOSED)
                return node->id();
        } catch (const std::exception&) {
            // A mode that cannot be read is drawn open.
        }
    }
    return m_parentIdParameter.value();
}

// The destination node after relink(); for a visible transition, the node that place() finds after
// that.
DiagramElement* TransitionElement::container() const
{
    return m_owner;
}

void TransitionElement::relink(ChartIndex& index)
{
    // The destination is not optional, so an id that names no node throws here, before either node
    // has been told of the transition.
    m_destinationNode = objectOfKind<ChartNode>(index, m_destinationEnd->nodeId(), s_notANode);
    m_destinationNode->addIncoming(this);
    if (m_sourceEnd->nodeIdParameter().isUnbound()) {
        m_sourceNode = nullptr;
    } else {
        m_sourceNode = objectOfKind<ChartNode>(index, m_sourceEnd->nodeId(), s_notANode);
        m_sourceNode->addOutgoing(this);
    }
    // A first owner, so that container() has an answer before place() runs. An invisible
    // transition keeps it for good, because place() returns early.
    m_owner = m_destinationNode;
    const int linked = linkedParentId(m_linksParameter);
    // Unlike the parent of a node, a linked parent that is unknown or no node is no failure: it
    // becomes null, and parentId() goes on to the written parent id.
    m_linkParent = linked > 0 ? dynamic_cast<ChartNode*>(index.byId(linked)) : nullptr;
}

// Must wait until all nodes have their parents, not just the two ends. With a source 5 in 3 in 1
// and a destination 7 in 3, the set is 5, 3, 1 and the climb from 7 stops at 3, which becomes the
// owner. If one end holds the other, the outer one is the owner.
void TransitionElement::place()
{
    if (!m_visible)
        return;
    if (m_sourceNode) {
        // The deepest node on both chains of parent nodes, the ends themselves included.
        std::unordered_set<const ChartNode*> aboveSource;
        std::size_t steps = section().parentChainLimit();
        for (const ChartNode* node = m_sourceNode; node && steps-- > 0; node = node->parentNode())
            aboveSource.insert(node);
        m_owner = m_destinationNode;
        // The climb from the destination gets a fresh count, as the first loop has used up part of
        // the other. Running out of steps gives null, the same as chains that never meet, and both
        // end in the failure below.
        steps = section().parentChainLimit();
        while (m_owner && !aboveSource.count(m_owner))
            m_owner = steps-- > 0 ? m_owner->parentNode() : nullptr;
    } else {
        // Without a source there is nothing to have in common, so the transition is drawn on the
        // node that holds its destination.
        m_owner = m_destinationNode ? m_destinationNode->parentNode() : nullptr;
    }
    if (!m_owner)
        throw Core::UncheckedFailure(QString(s_noOwner).arg(label()));
    m_owner->addOwned(this);
}

// One cache for the transitions of all documents, with one font per size, so that many transitions
// of size 12 share a single entry.
QFont TransitionElement::sharedFont(int size)
{
    static std::mutex lock;
    static QHash<int, QFont> fonts;
    // Held until the font has been copied into the return value: found points into the hash, and
    // an insert from another thread could move the entries.
    const std::lock_guard guard(lock);
    auto found = fonts.constFind(size);
    if (found == fonts.constEnd())
        found = fonts.insert(size, replacementFont(size));
    return *found;
}

// --- NamedChartItem ----------------------------------------------------------------------------

NamedChartItem::~NamedChartItem() = default;

void NamedChartItem::declareMore(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::PATH_KEY, &m_nameParameter);
}

void NamedChartItem::afterBindMore()
{
    // A missing name is no problem here, unlike the path of a Chart, which is required.
    m_nameParameter.setDefault(ModelFormat::ITEM_NAME_DEFAULT);
}

DiagramElement* NamedChartItem::container() const
{
    return &section();
}

} // namespace Kelvane::BlockDiagram
