#include "chartsection.h"

#include "chartobjects.h"
#include "modeldocument.h"
#include "modelformat.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/services/collections/treewalk.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QMap>

#include <algorithm>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_unboundId("A chart object has no id");
const QLatin1String s_noParentNode("A chart node cannot be put below no node");
const QLatin1String s_duplicateId("Two chart objects have the id '");
const QLatin1String s_noRoot("The chart part has no root section");
const QLatin1String
    s_chartMismatch("A chart of the archive is not where its chart section was found");
// The small tree of a placeholder chart.
const QLatin1String s_placeholderSection("placeholder");
const QLatin1String s_placeholderPath("?");

using Core::KeyValueLeaf;
using Core::TreeNode;

// Archive form: the objects below a node are the children of its container section.
std::vector<TreeNode*> containerChildren(TreeNode* node)
{
    std::vector<TreeNode*> result;
    if (dynamic_cast<KeyValueLeaf*>(node))
        return result;
    if (TreeNode* container = node->child(ModelFormat::CONTAINER_SECTION)) {
        result.reserve(container->children().size());
        for (const auto& child : container->children())
            result.push_back(child.get());
    }
    return result;
}

// Archive form: a state or junction belongs to the object whose container holds it, which
// the file says by nesting alone. The text form says it by the parent id, which linking
// reads, so the nesting is written as that id where the object has none. A transition's id
// there is the node whose view draws it: the one it names as its viewer, else the chart,
// wherever it is nested.
void addEnclosingIds(TreeNode* chartSection)
{
    struct Pending
    {
        TreeNode* node;
        QString chartId;
    };
    std::vector<Pending> pending {{chartSection, QString()}};
    while (!pending.empty()) {
        const Pending enclosing = pending.back();
        pending.pop_back();
        const auto* id
            = dynamic_cast<const KeyValueLeaf*>(enclosing.node->child(ModelFormat::ID_KEY));
        const QString chartId = id && enclosing.node->name() == ModelFormat::CHART_ENTRY_SECTION
            ? id->value()
            : enclosing.chartId;
        for (TreeNode* inner : containerChildren(enclosing.node)) {
            const QString kind = inner->name();
            const bool isTransition = kind == ModelFormat::TRANSITION_SECTION;
            const bool hasParent = isTransition || kind == ModelFormat::CHART_ELEMENT_SECTION
                || kind == ModelFormat::POINT_NODE_SECTION;
            if (hasParent && !inner->child(ModelFormat::PARENT_ID_KEY)) {
                const auto* viewer = dynamic_cast<const KeyValueLeaf*>(
                    inner->child(ModelFormat::TRANSITION_VIEW_KEY));
                if (isTransition && viewer)
                    new KeyValueLeaf(inner, ModelFormat::PARENT_ID_KEY, viewer->value());
                else if (isTransition && !chartId.isNull())
                    new KeyValueLeaf(inner, ModelFormat::PARENT_ID_KEY, chartId); // owned by inner
                else if (id)
                    new KeyValueLeaf(inner, ModelFormat::PARENT_ID_KEY, id->value());
            }
            pending.push_back({inner, chartId});
        }
    }
}

// Archive form: every state carries a chart text element, empty where the state has no
// text; the text form writes none then, and an empty one would bind as a text without its
// text.
void dropEmptyChartText(TreeNode* node)
{
    if (node->name() != ModelFormat::CHART_ELEMENT_SECTION)
        return;
    TreeNode* text = node->child(ModelFormat::CHART_TEXT_SECTION);
    if (text && !dynamic_cast<KeyValueLeaf*>(text) && text->children().empty())
        node->takeChild(text);
}

void renameArchiveId(TreeNode* node)
{
    if (auto* id = dynamic_cast<KeyValueLeaf*>(node->child(ModelFormat::ARCHIVE_ID_KEY)))
        id->setName(ModelFormat::ID_KEY);
}

template<typename T>
void appendAll(std::vector<ChartObject*>& objects, const std::vector<std::unique_ptr<T>>& list)
{
    for (const auto& object : list)
        objects.push_back(object.get());
}

template<typename T>
void appendInChart(std::vector<ChartObject*>& objects, const std::vector<std::unique_ptr<T>>& list,
                   const std::unordered_set<const TreeNode*>& contents)
{
    for (const auto& object : list) {
        if (contents.count(object->node()))
            objects.push_back(object.get());
    }
}

template<typename T>
ElementFactory factoryInto(ChartSection& section, std::vector<std::unique_ptr<T>>& list)
{
    return ElementFactory([&section, &list]() -> DiagramElement* {
        list.push_back(std::make_unique<T>(section));
        return list.back().get();
    });
}

} // namespace

// --- ChartObject -------------------------------------------------------------------------------

ChartObject::ChartObject(ChartSection& section)
    : m_section(section)
{ }

ChartObject::~ChartObject() = default;

QString ChartObject::name() const
{
    return QString::number(id());
}

DiagramElement* ChartObject::parent() const
{
    return &m_section;
}

void ChartObject::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::ID_KEY, &m_idParameter);
    declareMore(bindings);
}

void ChartObject::afterBind()
{
    if (m_idParameter.isUnbound())
        throw Core::UncheckedFailure(s_unboundId);
    afterBindMore();
}

// --- ChartNode ---------------------------------------------------------------------------------

ChartNode::~ChartNode() = default;

void ChartNode::addOutgoing(TransitionElement* transition)
{
    if (transition->visible())
        m_outgoing.push_back(transition);
}

void ChartNode::addOwned(TransitionElement* transition)
{
    m_owned.push_back(transition);
}

void ChartNode::addIncoming(TransitionElement* transition)
{
    if (transition->visible())
        m_incoming.push_back(transition);
}

void ChartNode::setParentNode(ChartNode* node)
{
    if (!node)
        throw Core::UncheckedFailure(s_noParentNode);
    if (m_parentNode) {
        auto& siblings = m_parentNode->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parentNode = node;
    node->m_children.push_back(this);
}

DiagramElement* ChartNode::container() const
{
    return m_parentNode;
}

// --- ChartIndex --------------------------------------------------------------------------------

Chart* ChartIndex::chartForPath(const QString& path)
{
    for (const auto& chart : m_section.charts()) {
        try {
            if (chart->path() == path)
                return chart.get();
        } catch (const std::exception&) {
            // A chart without a block has no path and names nothing.
        }
    }
    return m_section.addPlaceholderChart(path);
}

// --- ChartSection ------------------------------------------------------------------------------

ChartSection::ChartSection(ModelDocument& document)
    : m_document(document)
    , m_root(std::make_unique<ChartRoot>(*this))
{ }

ChartSection::~ChartSection() = default;

QString ChartSection::name() const
{
    return ModelFormat::CHART_SECTION_NAME;
}

DiagramElement* ChartSection::parent() const
{
    return &m_document;
}

Chart* ChartSection::addPlaceholderChart(const QString& path)
{
    auto tree = std::make_unique<TreeNode>(nullptr, s_placeholderSection);
    auto* section = new TreeNode(tree.get(), ModelFormat::CHART_ENTRY_SECTION); // owned by tree
    new KeyValueLeaf(section, ModelFormat::ID_KEY, QStringLiteral("0")); // owned by section
    new KeyValueLeaf(section, ModelFormat::PATH_KEY,
                     path.isNull() ? QString(s_placeholderPath) : path); // owned by section
    m_placeholderTrees.push_back(std::move(tree));
    m_charts.push_back(std::make_unique<Chart>(*this));
    Chart* chart = m_charts.back().get();
    chart->bind(section, false);
    return chart;
}

bool ChartSection::contains(const QRect& outer, const QRect& inner)
{
    return inner.x() >= outer.x() && inner.y() >= outer.y()
        && qint64(inner.x()) + inner.width() <= qint64(outer.x()) + outer.width()
        && qint64(inner.y()) + inner.height() <= qint64(outer.y()) + outer.height();
}

bool ChartSection::contains(const QRect& outer, const QPoint& point)
{
    return outer.x() <= point.x() && point.x() < qint64(outer.x()) + outer.width()
        && outer.y() <= point.y() && point.y() < qint64(outer.y()) + outer.height();
}

void ChartSection::declareBindings(ElementBindings& bindings)
{
    bindings.elements.insert(ModelFormat::CHART_ROOT_SECTION, m_root.get());
    bindings.factories.insert(ModelFormat::BLOCK_LINK_SECTION, factoryInto(*this, m_links));
    bindings.factories.insert(ModelFormat::CHART_ENTRY_SECTION, factoryInto(*this, m_charts));
    bindings.factories.insert(ModelFormat::CHART_ELEMENT_SECTION, factoryInto(*this, m_elements));
    bindings.factories.insert(ModelFormat::POINT_NODE_SECTION, factoryInto(*this, m_pointNodes));
    bindings.factories.insert(ModelFormat::TRANSITION_SECTION, factoryInto(*this, m_transitions));
    bindings.factories.insert(ModelFormat::ITEM_A_SECTION, factoryInto(*this, m_itemsA));
    bindings.factories.insert(ModelFormat::ITEM_B_SECTION, factoryInto(*this, m_itemsB));
    bindings.factories.insert(ModelFormat::ITEM_C_SECTION, factoryInto(*this, m_itemsC));
}

void ChartSection::prepareArchiveForm()
{
    TreeNode* self = node();
    m_collectedChartSections.clear();
    m_chartContents.clear();
    TreeNode* rootSection = self->child(ModelFormat::CHART_ROOT_SECTION);
    if (!rootSection)
        throw Core::UncheckedFailure(s_noRoot);
    m_archiveLayout = true;
    Core::TreeWalk::walkTree(rootSection, containerChildren, [this](TreeNode* visited) {
        if (visited->name() == ModelFormat::CHART_ENTRY_SECTION)
            m_collectedChartSections.push_back(visited);
    });
    for (TreeNode* chartSection : m_collectedChartSections) {
        std::unordered_set<const TreeNode*> contents;
        Core::TreeWalk::walkTree(chartSection, containerChildren, [&](TreeNode* visited) {
            if (visited == chartSection)
                return;
            contents.insert(visited);
            renameArchiveId(visited);
            dropEmptyChartText(visited);
            if (visited->name() == ModelFormat::TRANSITION_SECTION) {
                for (const QLatin1StringView end :
                     {ModelFormat::SOURCE_END_SECTION, ModelFormat::DESTINATION_END_SECTION}) {
                    if (TreeNode* endSection = visited->child(end))
                        renameArchiveId(endSection);
                }
            }
        });
        m_chartContents.push_back(std::move(contents));
    }
    for (TreeNode* chartSection : m_collectedChartSections)
        addEnclosingIds(chartSection);
    // Every container below the root, outermost first; then their objects move up.
    std::vector<TreeNode*> containers;
    const auto recordContainer = [&containers](TreeNode* visited) {
        std::vector<TreeNode*> result;
        if (dynamic_cast<KeyValueLeaf*>(visited))
            return result;
        if (TreeNode* container = visited->child(ModelFormat::CONTAINER_SECTION)) {
            containers.push_back(container);
            for (const auto& child : container->children())
                result.push_back(child.get());
        }
        return result;
    };
    Core::TreeWalk::walkTree(rootSection, recordContainer, [](TreeNode*) {});
    for (TreeNode* container : containers) {
        std::unique_ptr<TreeNode> taken = container->parent()->takeChild(container);
        while (!taken->children().empty())
            taken->moveChild(taken->children().front().get(), *self);
    }
}

void ChartSection::afterBind()
{
    m_root->requireBound(ModelFormat::CHART_ROOT_SECTION);
    if (m_archiveLayout)
        relinkArchiveForm();
    else
        relinkTextForm();
    nestByContainment();
    for (const auto& transition : m_transitions)
        transition->place();
}

void ChartSection::relinkAll(const std::vector<ChartObject*>& objects)
{
    QHash<int, ChartObject*> ids;
    ids.reserve(qsizetype(objects.size()));
    for (ChartObject* object : objects) {
        const int id = object->id();
        if (ids.contains(id))
            throw Core::IllegalArgument(s_duplicateId + QString::number(id) + QLatin1Char('\''));
        ids.insert(id, object);
    }
    ChartIndex index(*this, std::move(ids));
    for (ChartObject* object : objects) {
        try {
            object->relink(index);
        } catch (...) {
            object->reportProblem(std::current_exception());
        }
    }
}

void ChartSection::relinkTextForm()
{
    std::vector<ChartObject*> objects {m_root.get()};
    appendAll(objects, m_links);
    appendAll(objects, m_charts);
    appendAll(objects, m_elements);
    appendAll(objects, m_pointNodes);
    appendAll(objects, m_transitions);
    appendAll(objects, m_itemsA);
    appendAll(objects, m_itemsB);
    relinkAll(objects);
}

void ChartSection::relinkArchiveForm()
{
    std::vector<ChartObject*> top {m_root.get()};
    appendAll(top, m_links);
    appendAll(top, m_charts);
    relinkAll(top);
    // Placeholder charts that relinking adds come after the file's charts and hold nothing.
    const std::size_t fileCharts = m_charts.size();
    for (std::size_t i = 0; i < fileCharts; ++i) {
        Chart* chart = m_charts[i].get();
        if (i >= m_collectedChartSections.size() || chart->node() != m_collectedChartSections[i])
            throw Core::UncheckedFailure(s_chartMismatch);
        const auto& contents = m_chartContents[i];
        std::vector<ChartObject*> objects;
        appendInChart(objects, m_elements, contents);
        appendInChart(objects, m_pointNodes, contents);
        appendInChart(objects, m_transitions, contents);
        appendInChart(objects, m_itemsA, contents);
        appendInChart(objects, m_itemsB, contents);
        objects.push_back(chart);
        relinkAll(objects);
    }
}

void ChartSection::nestByContainment()
{
    // Groups by the current parent, in the order of elements then point nodes.
    std::vector<std::pair<ChartNode*, std::vector<ChartNode*>>> groups;
    QHash<ChartNode*, std::size_t> groupOf;
    const auto file = [&](ChartNode* node) {
        ChartNode* parentNode = node->parentNode();
        auto found = groupOf.constFind(parentNode);
        if (found == groupOf.constEnd()) {
            groupOf.insert(parentNode, groups.size());
            groups.push_back({parentNode, {node}});
        } else {
            groups[*found].second.push_back(node);
        }
    };
    for (const auto& element : m_elements)
        file(element.get());
    for (const auto& pointNode : m_pointNodes)
        file(pointNode.get());
    for (auto& [parentNode, members] : groups) {
        for (std::size_t q = 0; q < members.size(); ++q) {
            for (std::size_t r = q + 1; r < members.size(); ++r) {
                ChartNode* first = members[q];
                ChartNode* second = members[r];
                if (second == first->parentNode() || first == second->parentNode())
                    continue;
                if (!tryNest(second, first, parentNode))
                    tryNest(first, second, parentNode);
            }
        }
    }
}

bool ChartSection::tryNest(ChartNode* container, ChartNode* inner, ChartNode* groupParent)
{
    auto* box = dynamic_cast<ChartElement*>(container);
    if (!box || inner->hasNamedParent())
        return false;
    if (auto* point = dynamic_cast<ChartPointNode*>(inner)) {
        if (!contains(box->bounds(), point->position()))
            return false;
    } else if (auto* element = dynamic_cast<ChartElement*>(inner)) {
        if (!contains(box->bounds(), element->bounds()))
            return false;
    } else {
        throw Core::Checks::badArgument(static_cast<DiagramElement*>(inner));
    }
    ChartNode* current = inner->parentNode();
    if (current == groupParent) {
        inner->setParentNode(box);
        return true;
    }
    if (auto* currentBox = dynamic_cast<ChartElement*>(current)) {
        if (!contains(currentBox->bounds(), box->bounds()))
            return false;
        inner->setParentNode(box);
        return true;
    }
    throw Core::Checks::badArgument(static_cast<DiagramElement*>(current));
}

} // namespace Kelvane::BlockDiagram
