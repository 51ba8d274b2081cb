/*
 * Supplies small trees in memory and the functions a pair tree needs to walk them. InputTree
 * parses text lines into linked nodes, whose addresses travel through the tested code wrapped as
 * Elements. The function classes unwrap them with nodeOf() to answer about children, group keys,
 * contents and names, and printed() turns the resulting pairs back into comparable lines. An
 * InputTree must outlive whatever holds its Elements.
 */
#pragma once

#include <core/compare/itemmatcher.h>
#include <core/tree/pairs/childmatcher.h>
#include <core/tree/pairs/pairnode.h>

#include <QString>
#include <QStringList>

#include <deque>
#include <stdexcept>
#include <vector>

namespace Kelvane::Tree::Testing {

/// One element of a test tree: a name, a group key and a content token.
struct InputNode
{
    QString name;
    QString key;
    QString content;
    std::vector<const InputNode*> children;
};

/// A tree of InputNodes read from lines "depth key name content" in pre-order (the root
/// implied, depth 1 for its children).
class InputTree
{
public:
    explicit InputTree(const QStringList& lines)
    {
        m_nodes.push_back(InputNode {QStringLiteral("/"), QStringLiteral("D"), {}, {}});
        // Holds the chain from the root to the latest node, so the entry at index d is the latest
        // node of depth d.
        std::vector<InputNode*> path {&m_nodes.front()};
        for (const QString& line : lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() != 4)
                throw std::invalid_argument("bad test line");
            const auto depth = static_cast<std::size_t>(parts[0].toInt());
            // A depth may grow by one step at most. Text that is no number parses as 0 and is
            // refused too.
            if (depth < 1 || depth > path.size())
                throw std::invalid_argument("bad test depth");
            // Cuts the chain back to the new node's parent: after depths 1 and 2 it has three
            // entries, and a line of depth 1 leaves just the root.
            path.resize(depth);
            m_nodes.push_back(InputNode {parts[2], parts[1], parts[3], {}});
            path.back()->children.push_back(&m_nodes.back());
            path.push_back(&m_nodes.back());
        }
    }
    Element root() const { return Element::of(&m_nodes.front()); }

private:
    // A deque keeps its elements in place on push_back; a vector would move them and break the
    // child pointers.
    std::deque<InputNode> m_nodes;
};

inline const InputNode* nodeOf(Element element)
{
    return element.as<InputNode>();
}

class InputChildren : public ChildrenFunction
{
public:
    std::vector<Element> children(Element element) const override
    {
        ++calls;
        std::vector<Element> result;
        // An empty Element, the missing side of a pair, has no children but still counts as a
        // call.
        if (const InputNode* node = nodeOf(element)) {
            for (const InputNode* kid : node->children)
                result.push_back(Element::of(kid));
        }
        return result;
    }
    mutable int calls = 0;
};

class InputKeys : public GroupKeyFunction
{
public:
    QString key(Element element) const override { return nodeOf(element)->key; }
};

class InputContents : public ContentEquality
{
public:
    bool equal(Element left, Element right) const override
    {
        return nodeOf(left)->content == nodeOf(right)->content;
    }
};

class NameMatcher : public Compare::ItemMatcher<Element>
{
public:
    bool equal(const Element& a, const Element& b) const override
    {
        return nodeOf(a)->name == nodeOf(b)->name;
    }
    bool hasKey() const override { return true; }
    QStringView key(const Element& item) const override { return nodeOf(item)->name; }
};

inline QString nameOf(Element element, bool isRoot)
{
    if (isRoot)
        return QStringLiteral("/");
    const InputNode* node = nodeOf(element);
    return node ? node->name : QStringLiteral("-");
}

/// One line per node in pre-order: depth, state, left name, right name.
inline QStringList printed(PairNode* root)
{
    QStringList lines;
    for (PairNode* node : PairNode::allNodes(root)) {
        int depth = 0;
        for (PairNode* up = node->parent(); up; up = up->parent())
            ++depth;
        // The names go in together in one pass, so a "%" in a name is not taken for a placeholder.
        lines.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(depth)
                         .arg(QString::fromLatin1(Core::enumName(node->state())),
                              nameOf(node->left(), node == root),
                              nameOf(node->right(), node == root)));
    }
    return lines;
}

} // namespace Kelvane::Tree::Testing
