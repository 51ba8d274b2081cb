/*
 * Keeps a tree in which a parent owns its children through unique_ptr while each child points back
 * with a plain m_parent. Both sides have to agree, so inserting, taking and moving update the two
 * together; setParent touches only the back pointer. Moves first climb from the target to its root
 * to refuse a cycle, and only then transfer ownership.
 */
#include "treenode.h"

#include <core/services/failures/checks.h>

#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace Kelvane::Core {

namespace {

const QLatin1String s_null("null");
const QLatin1String s_pathSeparator("->");
const QLatin1String s_open(" {");
const QLatin1String s_close("}");
const QLatin1Char s_lineEnd('\n');
const QLatin1Char s_indent('\t');

QString orNull(const QString& name)
{
    // Only a null name is replaced; an empty one stays empty.
    return name.isNull() ? QString(s_null) : name;
}

void indent(QTextStream& stream, int depth)
{
    for (int i = 0; i < depth; ++i)
        stream << s_indent;
}

} // namespace

TreeNode::TreeNode(TreeNode* parent, const QString& name)
    : m_name(name)
    , m_parent(parent)
{
    if (parent)
        parent->m_children.emplace_back(this);
}

TreeNode::~TreeNode() = default;

QString TreeNode::toString() const
{
    QString text;
    QTextStream stream(&text);
    print(0, stream);
    stream.flush();
    return text;
}

const std::vector<std::unique_ptr<TreeNode>>& TreeNode::children() const
{
    return m_children;
}

TreeNode* TreeNode::child(const QString& name) const
{
    for (const auto& candidate : m_children) {
        const QString candidateName = candidate->name();
        // QString's == treats null and empty as equal, so without this test a search for "" could
        // return a child whose name is null.
        if (candidateName.isNull() != name.isNull())
            continue;
        if (candidateName == name)
            return candidate.get();
    }
    return nullptr;
}

QString TreeNode::name() const
{
    return m_name;
}

QString TreeNode::path() const
{
    QStringList names;
    // Climbs from this node to the root, prepending each name: a node "b" under a null-named child
    // of "a" gives "a->null->b".
    for (const TreeNode* node = this; node; node = node->parent())
        names.prepend(orNull(node->name()));
    return names.join(s_pathSeparator);
}

TreeNode* TreeNode::parent() const
{
    return m_parent;
}

void TreeNode::setName(const QString& name)
{
    m_name = name;
}

void TreeNode::setParent(TreeNode* parent)
{
    m_parent = parent;
}

TreeNode* TreeNode::insertFirst(std::unique_ptr<TreeNode> child)
{
    if (!child)
        throw Checks::badNullArgument();
    if (child->m_parent)
        throw Checks::badText(child->path());
    child->m_parent = this;
    m_children.insert(m_children.begin(), std::move(child));
    return m_children.front().get();
}

std::unique_ptr<TreeNode> TreeNode::takeChild(const TreeNode* child)
{
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [child](const auto& kid) { return kid.get() == child; });
    // A null child has no path to report, so the null QString passed instead makes the message end
    // in 'null'.
    if (!child || found == m_children.end())
        throw Checks::badText(child ? child->path() : QString());
    // Ownership leaves the slot before the erase, which would otherwise delete the subtree with
    // its entry.
    std::unique_ptr<TreeNode> taken = std::move(*found);
    m_children.erase(found);
    taken->m_parent = nullptr;
    return taken;
}

void TreeNode::moveChild(const TreeNode* child, TreeNode& newParent)
{
    // Moving a node below itself would leave the subtree owned by nobody reachable.
    for (const TreeNode* above = &newParent; above; above = above->m_parent) {
        if (above == child)
            throw Checks::badText(newParent.path());
    }
    // Throws before either list has changed when the child is not in this one.
    std::unique_ptr<TreeNode> taken = takeChild(child);
    taken->m_parent = &newParent;
    newParent.m_children.push_back(std::move(taken));
}

void TreeNode::moveChildren(TreeNode& newParent)
{
    for (const TreeNode* above = &newParent; above; above = above->m_parent) {
        if (above == this)
            throw Checks::badText(newParent.path());
    }
    // Making room first means no push_back below has to allocate, so a failed allocation cannot
    // leave the children split between two lists.
    newParent.m_children.reserve(newParent.m_children.size() + m_children.size());
    for (std::unique_ptr<TreeNode>& kid : m_children) {
        kid->m_parent = &newParent;
        newParent.m_children.push_back(std::move(kid));
    }
    // The moves left null pointers behind, so this drops empty slots and deletes no node.
    m_children.clear();
}

void TreeNode::print(int depth, QTextStream& stream) const
{
    indent(stream, depth);
    stream << orNull(name());
    const auto& kids = children();
    if (kids.empty()) {
        stream << s_lineEnd;
        return;
    }
    stream << s_open << s_lineEnd;
    // A root "a" with one leaf "b" prints as "a {", then a tab and "b", then "}", each on its own
    // line.
    for (const auto& kid : kids)
        kid->print(depth + 1, stream);
    indent(stream, depth);
    stream << s_close << s_lineEnd;
}

} // namespace Kelvane::Core
