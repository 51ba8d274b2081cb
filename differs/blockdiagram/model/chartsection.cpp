/*
 * Turns the bound sections of a model's chart part into a linked tree of charts, elements, point
 * nodes and transitions. For the archive form, prepareArchiveForm first rewrites the nested tree
 * into the flat text form and remembers which nodes lay in which chart; binding then creates the
 * objects through factories. After that, afterBind resolves ids to objects, breaks parent loops,
 * nests nodes by their rectangles and finally places the transitions. Each of these steps relies
 * on the one before it, and they share the section's object lists, the archive flag and the
 * per-chart node sets.
 */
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
    s_parentLoop("The chart object '%1' names '%2' as its parent, which is the "
                 "object itself or lies inside it; the object was put in its chart");
const QLatin1String
    s_chartMismatch("A chart of the archive is not where its chart section was found");
// The small tree of a placeholder chart.
const QLatin1String s_placeholderSection("placeholder");
// Stands in for a null path; an empty but non-null path is kept as it is.
const QLatin1String s_placeholderPath("?");

using Core::KeyValueLeaf;
using Core::TreeNode;

// Archive form: the objects below a node are the children of its container section.
std::vector<TreeNode*> containerChildren(TreeNode* node)
{
    // A copy of the child pointers, which stay owned by the container; leaves and nodes without a
    // container give an empty list.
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
    // A node still to be searched, with the id of the chart around it; the id is null while no
    // chart id has been met.
    struct Pending
    {
        TreeNode* node;
        QString chartId;
    };
    std::vector<Pending> pending {{chartSection, QString()}};
    while (!pending.empty()) {
        // Copied, because pop_back destroys the entry and the pushes below may move the rest.
        const Pending enclosing = pending.back();
        pending.pop_back();
        const auto* id
            = dynamic_cast<const KeyValueLeaf*>(enclosing.node->child(ModelFormat::ID_KEY));
        // A chart entry replaces the inherited chart id by its own for everything below it; any
        // other node passes the inherited one on.
        const QString chartId = id && enclosing.node->name() == ModelFormat::CHART_ENTRY_SECTION
            ? id->value()
            : enclosing.chartId;
        for (TreeNode* inner : containerChildren(enclosing.node)) {
            const QString kind = inner->name();
            const bool isTransition = kind == ModelFormat::TRANSITION_SECTION;
            const bool hasParent = isTransition || kind == ModelFormat::CHART_ELEMENT_SECTION
                || kind == ModelFormat::POINT_NODE_SECTION;
            // A parent id that is already there is kept, so a node reached again through an inner
            // chart does not get a second one.
            if (hasParent && !inner->child(ModelFormat::PARENT_ID_KEY)) {
                const auto* viewer = dynamic_cast<const KeyValueLeaf*>(
                    inner->child(ModelFormat::TRANSITION_VIEW_KEY));
                // Example: chart 5 holds state 12, which holds state 13 and transition 30 without
                // a viewer. State 12 gets parent 5 and state 13 gets 12, but transition 30 gets 5.
                // A transition falls back to the id of its enclosing object only when no chart id
                // is known.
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
    // A leaf is kept, since it has a value of its own. The node that takeChild hands back is
    // dropped at once, which deletes it.
    if (text && !dynamic_cast<KeyValueLeaf*>(text) && text->children().empty())
        node->takeChild(text);
}

// Changes the key and keeps the value, so that binding and addEnclosingIds find the id under
// ID_KEY. A node without an archive id is left as it is.
void renameArchiveId(TreeNode* node)
{
    if (auto* id = dynamic_cast<KeyValueLeaf*>(node->child(ModelFormat::ARCHIVE_ID_KEY)))
        id->setName(ModelFormat::ID_KEY);
}

// The objects stay owned by the section's lists; the result holds plain pointers to them.
template<typename T>
void appendAll(std::vector<ChartObject*>& objects, const std::vector<std::unique_ptr<T>>& list)
{
    for (const auto& object : list)
        objects.push_back(object.get());
}

// Picks the objects whose tree nodes are in the given set, in the order of the list.
template<typename T>
void appendInChart(std::vector<ChartObject*>& objects, const std::vector<std::unique_ptr<T>>& list,
                   const std::unordered_set<const TreeNode*>& contents)
{
    for (const auto& object : list) {
        if (contents.count(object->node()))
            objects.push_back(object.get());
    }
}

// The factory refers to the section and its list, so it must not be used after the section is
// gone. The returned pointer stays valid when the list grows, because the list holds owning
// pointers and not the objects themselves.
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

// Gives the id as decimal text, else the name of the tree node, else a null string when there is
// no node. Running out of memory says nothing about the id and is passed on.
QString ChartObject::name() const
{
    // An object whose id cannot be read is a problem of its own, and still needs a name.
    if (m_idParameter.isUnbound())
        return node() ? node()->name() : QString();
    try {
        return QString::number(id());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return node() ? node()->name() : QString();
    }
}

// In the element tree an object hangs directly below the section, however deep it lies in its
// chart; container() tells the nesting.
DiagramElement* ChartObject::parent() const
{
    return &m_section;
}

// Binds the id here and leaves the remaining keys to the subclass through declareMore.
void ChartObject::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::ID_KEY, &m_idParameter);
    declareMore(bindings);
}

// The check comes first, so afterBindMore can count on a bound id, though not on a readable one.
void ChartObject::afterBind()
{
    if (m_idParameter.isUnbound())
        throw Core::UncheckedFailure(s_unboundId);
    afterBindMore();
}

// --- ChartNode ---------------------------------------------------------------------------------

ChartNode::~ChartNode() = default;

// Invisible transitions are silently left out here and in addIncoming, while addOwned takes a
// transition whatever its visibility.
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

// Keeps both sides of the relation in step: the node leaves its old parent's children before it
// joins the new ones. Setting the same parent again moves the node to the end of its siblings.
// Loops are not checked here, and a null node throws before anything has changed.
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

// Leaves the node without a parent; whether its parent counts as named does not change.
void ChartNode::clearParentNode()
{
    if (m_parentNode) {
        auto& siblings = m_parentNode->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parentNode = nullptr;
}

// Also marks the parent as named, so that nestGroup does not move the node again.
void ChartNode::fixParentNode(ChartNode* node)
{
    setParentNode(node);
    m_namedParent = true;
}

DiagramElement* ChartNode::container() const
{
    return m_parentNode;
}

// --- ChartIndex --------------------------------------------------------------------------------

Chart* ChartIndex::chartForPath(const QString& path)
{
    // Compares the paths one by one; the first chart with an equal path wins.
    for (const auto& chart : m_section.charts()) {
        try {
            if (chart->path() == path)
                return chart.get();
        } catch (const std::exception&) {
            // A chart without a block has no path and names nothing.
        }
    }
    // This grows the section's chart list, so no caller may be iterating over that list; relinkAll
    // walks its own list of pointers for this reason.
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

// Builds a small tree with an id and a path and binds a new chart to it as if it came from a file.
// The tree is kept in m_placeholderTrees because the bound chart refers to its nodes; moving the
// owning pointer there does not move the nodes.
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

// A chain of parents without a repeat cannot have more nodes than there are charts, elements and
// point nodes. With 2 charts, 5 elements and 1 point node the limit is 8 + 1 = 9.
std::size_t ChartSection::parentChainLimit() const
{
    return m_charts.size() + m_elements.size() + m_pointNodes.size() + 1;
}

// Touching edges count as inside, so equal rectangles contain each other, which nestGroup has to
// sort out. In an outer span of 0 to 10, an inner one at 5 with width 5 fits and one with width 6
// does not. The sums are made in 64 bits, since a position plus a size can exceed an int.
bool ChartSection::contains(const QRect& outer, const QRect& inner)
{
    return inner.x() >= outer.x() && inner.y() >= outer.y()
        && qint64(inner.x()) + inner.width() <= qint64(outer.x()) + outer.width()
        && qint64(inner.y()) + inner.height() <= qint64(outer.y()) + outer.height();
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: at x 0 and
// width 10, a point at 9 is inside and one at 10 is outside.
bool ChartSection::contains(const QRect& outer, const QPoint& point)
{
    return outer.x() <= point.x() && point.x() < qint64(outer.x()) + outer.width()
        && outer.y() <= point.y() && point.y() < qint64(outer.y()) + outer.height();
}

void ChartSection::declareBindings(ElementBindings& bindings)
{
    // The root exists once and is bound in place; the sections below get a new object each from
    // their factory.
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

// Works on the tree alone and must run before the section's objects are bound, since it renames,
// adds and moves the nodes they bind to.
void ChartSection::prepareArchiveForm()
{
    TreeNode* self = node();
    m_collectedChartSections.clear();
    m_chartContents.clear();
    TreeNode* rootSection = self->child(ModelFormat::CHART_ROOT_SECTION);
    if (!rootSection)
        throw Core::UncheckedFailure(s_noRoot);
    // Makes afterBind link chart by chart instead of over the whole section.
    m_archiveLayout = true;
    Core::TreeWalk::walkTree(rootSection, containerChildren, [this](TreeNode* visited) {
        if (visited->name() == ModelFormat::CHART_ENTRY_SECTION)
            m_collectedChartSections.push_back(visited);
    });
    // The sets must be filled before the containers are emptied below, because the nesting is the
    // one sign of which chart a node belongs to.
    for (TreeNode* chartSection : m_collectedChartSections) {
        std::unordered_set<const TreeNode*> contents;
        Core::TreeWalk::walkTree(chartSection, containerChildren, [&](TreeNode* visited) {
            // The chart's own section is not part of its contents, and its id key is not renamed
            // here.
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
        // Stays parallel to m_collectedChartSections: entry i holds the nodes of chart section i.
        m_chartContents.push_back(std::move(contents));
    }
    // Runs after the renaming, because it looks ids up under ID_KEY, and before the flattening,
    // because it reads the nesting.
    for (TreeNode* chartSection : m_collectedChartSections)
        addEnclosingIds(chartSection);
    // Every container below the root, outermost first; then their objects move up.
    std::vector<TreeNode*> containers;
    // Acts as the walk's child function and notes each container on the way; the containers are
    // moved only after the walk, which would otherwise lose its path.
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
        // An inner container still hangs below its own object after that object has moved up, so
        // its parent stays valid. The emptied container is deleted at the end of each round.
        std::unique_ptr<TreeNode> taken = container->parent()->takeChild(container);
        taken->moveChildren(*self);
    }
}

void ChartSection::afterBind()
{
    m_root->requireBound(ModelFormat::CHART_ROOT_SECTION);
    if (m_archiveLayout)
        relinkArchiveForm();
    else
        relinkTextForm();
    // Needs the parents set by linking, and must come before placing, which looks for the common
    // ancestor of a transition's ends.
    nestByContainment();
    for (const auto& transition : m_transitions)
        transition->place();
}

// Links one set of objects in which ids must be unique. A duplicate id throws and ends the
// linking, while a failure in a single object's relink is reported on that object and the others
// go on.
void ChartSection::relinkAll(const std::vector<ChartObject*>& objects, Chart* chart)
{
    QHash<int, ChartObject*> ids;
    ids.reserve(qsizetype(objects.size()));
    for (ChartObject* object : objects) {
        // An object without a readable id is a problem of its own; nothing can name it.
        int id = 0;
        try {
            id = object->id();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            continue;
        }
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
    // Only now has each object had its chance to set its parent, so loops can be seen.
    breakParentLoops(objects, index, chart);
}

void ChartSection::breakParentLoops(const std::vector<ChartObject*>& objects, ChartIndex& index,
                                    Chart* chart)
{
    // Each node's chain of parents is followed once: a chain that comes back to a node of
    // the walk under way is a loop, broken at the first of its nodes that the walk met.
    enum : char { UNSEEN, ON_WALK, DONE };
    QHash<const ChartNode*, char> seen;
    seen.reserve(qsizetype(objects.size()));
    std::vector<ChartNode*> walk;
    for (ChartObject* object : objects) {
        auto* start = dynamic_cast<ChartNode*>(object);
        if (!start || seen.value(start, UNSEEN) != UNSEEN)
            continue;
        walk.clear();
        ChartNode* node = start;
        // Stops at a node without a parent, at one finished by an earlier walk, or at one of this
        // walk; only the last case is a loop.
        while (node && seen.value(node, UNSEEN) == UNSEEN) {
            seen.insert(node, ON_WALK);
            walk.push_back(node);
            node = node->parentNode();
        }
        // Example: 7 names 8, 8 names 9 and 9 names 8. The walk 7, 8, 9 comes back to 8, so 8 is
        // moved to the chart; 9 and 7 stay below 8.
        if (node && seen.value(node) == ON_WALK) {
            // Read before the parent is changed, since the message names the old one.
            const QString parentName = node->parentNode()->name();
            // Without a given chart, the node's stated parent id is used if it names a chart. If
            // no chart other than the node itself is found, the node ends up without a parent.
            Chart* home = chart ? chart : dynamic_cast<Chart*>(index.byId(node->parentIdGiven()));
            if (home && home != node)
                node->fixParentNode(home);
            else
                node->clearParentNode();
            node->reportProblem(std::make_exception_ptr(
                Core::IllegalArgument(QString(s_parentLoop).arg(node->name(), parentName))));
        }
        for (ChartNode* walked : walk)
            seen.insert(walked, DONE);
    }
}

// Ids are shared by the whole section in the text form, so one index serves the objects of all
// charts.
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

// The links and charts are linked first as a set of their own. Then each chart is linked with its
// contents, so the same id may occur in two charts.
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
        // Charts and collected sections are paired by position, so binding must have met the
        // charts in the order in which the walk collected them; a difference would give a chart
        // another one's contents.
        if (i >= m_collectedChartSections.size() || chart->node() != m_collectedChartSections[i])
            throw Core::UncheckedFailure(s_chartMismatch);
        const auto& contents = m_chartContents[i];
        std::vector<ChartObject*> objects;
        appendInChart(objects, m_elements, contents);
        appendInChart(objects, m_pointNodes, contents);
        appendInChart(objects, m_transitions, contents);
        appendInChart(objects, m_itemsA, contents);
        appendInChart(objects, m_itemsB, contents);
        // The chart joins the set so that parent ids naming it can be found. Its own relink does
        // nothing, so taking part twice does no harm.
        objects.push_back(chart);
        relinkAll(objects, chart);
    }
}

// The groups are complete before the first node moves, so a move in one group cannot change the
// members of another. Nodes without a parent form a group too, under the null key.
void ChartSection::nestByContainment()
{
    // Groups by the current parent, in the order of elements then point nodes.
    std::vector<std::pair<ChartNode*, std::vector<ChartNode*>>> groups;
    // Holds positions and not pointers, because the vector of groups moves its entries as it
    // grows.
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
    for (const auto& group : groups)
        nestGroup(group.second);
}

void ChartSection::nestGroup(const std::vector<ChartNode*>& members)
{
    // Each node whose links name no parent moves into the smallest element of its group that
    // contains it; of elements of the same rectangle, the later holds the earlier, so that
    // no two hold each other and no loop is made.
    struct Box
    {
        ChartElement* element;
        QRect bounds;
        qint64 right;
        qint64 area;
        std::size_t order;
    };
    std::vector<Box> boxes;
    bool anyFree = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        anyFree = anyFree || !members[i]->hasNamedParent();
        auto* element = dynamic_cast<ChartElement*>(members[i]);
        if (!element)
            continue;
        try {
            const QRect bounds = element->bounds();
            // Elements with a named parent are entered too: they stay where they are but can take
            // in free nodes. The area is computed in 64 bits, as 100000 by 100000 would overflow
            // an int.
            boxes.push_back({element, bounds, qint64(bounds.x()) + bounds.width(),
                             qint64(bounds.width()) * bounds.height(), i});
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // Without its rectangle it holds nothing; its element lists why.
        }
    }
    if (!anyFree || boxes.empty())
        return;
    // By left edge, with the rightmost right edge so far, so that the search for the boxes
    // that reach a node stops at the first run of boxes that end before it.
    std::sort(boxes.begin(), boxes.end(),
              [](const Box& a, const Box& b) { return a.bounds.x() < b.bounds.x(); });
    std::vector<qint64> reach(boxes.size());
    // Example: boxes from 0 to 20 and from 30 to 90 have the reaches 20 and 90. For a node from 40
    // to 50 the search tries the second box and stops at the first, since 20 is less than 50.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        reach[i] = i == 0 ? boxes[i].right : std::max(reach[i - 1], boxes[i].right);
    for (std::size_t order = 0; order < members.size(); ++order) {
        ChartNode* inner = members[order];
        if (inner->hasNamedParent())
            continue;
        QRect innerBounds;
        bool isPoint = false;
        QPoint point;
        try {
            if (auto* pointNode = dynamic_cast<ChartPointNode*>(inner)) {
                point = pointNode->position();
                isPoint = true;
            } else if (auto* element = dynamic_cast<ChartElement*>(inner)) {
                innerBounds = element->bounds();
            } else {
                continue;
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // A node whose position or rectangle cannot be read keeps its present parent.
            continue;
        }
        const qint64 left = isPoint ? point.x() : innerBounds.x();
        // A point counts as one unit wide, which matches the open right edge in contains: a point
        // at 10 needs a reach of 11.
        const qint64 right
            = isPoint ? qint64(point.x()) + 1 : qint64(innerBounds.x()) + innerBounds.width();
        // Boxes that start to the right of the node cannot contain it; those with the same left
        // edge are still candidates.
        auto end = std::upper_bound(boxes.begin(), boxes.end(), left,
                                    [](qint64 x, const Box& box) { return x < box.bounds.x(); });
        const Box* best = nullptr;
        for (std::size_t i = std::size_t(end - boxes.begin()); i-- > 0 && reach[i] >= right;) {
            const Box& box = boxes[i];
            if (box.order == order)
                continue;
            if (isPoint ? !contains(box.bounds, point) : !contains(box.bounds, innerBounds))
                continue;
            if (!isPoint && box.bounds == innerBounds && box.order < order)
                continue;
            // The smallest area wins, and the later box among equals. Of three elements with one
            // rectangle, the first and second both go into the third.
            if (!best || box.area < best->area
                || (box.area == best->area && box.order > best->order))
                best = &box;
        }
        // The parent is set without marking it as named. Members and boxes are copies, so the
        // remaining nodes are still compared with the whole group, and the order of the moves does
        // not affect the result.
        if (best)
            inner->setParentNode(best->element);
    }
}

} // namespace Kelvane::BlockDiagram
