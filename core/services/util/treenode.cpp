/*
 * Builds a tree of named nodes in which a parent owns its children and a child holds a plain
 * pointer back. Constructing a node with a parent attaches it; path then follows the parent
 * pointers upwards, while print goes down through the children. Both show a null name as "null".
 */
#include "treenode.h"

#include <QStringList>
#include <QTextStream>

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
    // The parent's unique_ptr takes ownership of this node, so a node given a parent must come
    // from new and must not be deleted by its creator.
    if (parent)
        parent->m_children.emplace_back(this);
}

TreeNode::~TreeNode() = default;

QString TreeNode::toString() const
{
    QString text;
    QTextStream stream(&text);
    print(0, stream);
    // The stream buffers its output, so text is complete only after the flush.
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
        // QString compares a null and an empty string as equal; this test keeps the two names
        // apart.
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
    // Walks from this node up to the root, so prepending puts the root first, as in "root->a->b".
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

void TreeNode::print(int depth, QTextStream& stream) const
{
    indent(stream, depth);
    stream << orNull(name());
    const auto& kids = children();
    // A leaf is its name alone on a line; a node with children puts them one tab deeper between "
    // {" and a "}" at its own depth.
    if (kids.empty()) {
        stream << s_lineEnd;
        return;
    }
    stream << s_open << s_lineEnd;
    for (const auto& kid : kids)
        kid->print(depth + 1, stream);
    indent(stream, depth);
    stream << s_close << s_lineEnd;
}

} // namespace Kelvane::Core
