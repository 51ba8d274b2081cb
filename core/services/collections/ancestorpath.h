#pragma once

#include "treeaccessor.h"

#include <algorithm>
#include <vector>

namespace Kelvane::Core {

/// A current node with its chain of ancestors, which tells whether another node comes
/// before it in pre-order. Fed the items of a selection one after the other with
/// update(), it keeps the first of them in pre-order (preferEarlier set) or the last.
/// The accessor must outlive the path. Not thread-safe.
template<typename Node>
class AncestorPath
{
public:
    /// An empty path without a current node.
    explicit AncestorPath(const TreeAccessor<Node>& accessor)
        : m_accessor(accessor)
    { }
    virtual ~AncestorPath() = default;

    /// Makes the node current when there is none, or when precedes(node) equals the
    /// preferEarlier flag. An absent node counts as preceding.
    virtual void update(Node node)
    {
        if (m_current == Node {} || precedes(node) == m_preferEarlier)
            setNode(node);
    }
    /// The current node; absent when there is none.
    virtual Node node() const { return m_current; }
    /// Stores the flag and forgets the current node.
    virtual void setPreferEarlier(bool preferEarlier)
    {
        m_preferEarlier = preferEarlier;
        m_current = Node {};
    }

    /// Makes the node current and rebuilds the path: the node, its parent and so on up to
    /// the root. An absent node leaves an empty path.
    void setNode(Node node)
    {
        m_current = node;
        m_path.clear();
        for (Node current = node; current != Node {}; current = m_accessor.parent(current))
            m_path.push_back(current);
    }

    /// Whether the node comes before the current node in pre-order: an ancestor of it, or
    /// in an earlier branch under their nearest common ancestor. A node of another tree
    /// (no common ancestor) does not precede; an absent node does.
    bool precedes(Node node) const
    {
        if (node == Node {})
            return true;
        Node onPath = node;
        Node branch {};
        while (onPath != Node {} && !isOnPath(onPath)) {
            branch = onPath;
            onPath = m_accessor.parent(onPath);
        }
        if (onPath == Node {})
            return false;
        if (onPath == m_current)
            return false;
        if (onPath == node)
            return true;
        const auto position = std::find(m_path.begin(), m_path.end(), onPath);
        const Node currentBranch = *(position - 1);
        return m_accessor.indexOfChild(onPath, branch)
            < m_accessor.indexOfChild(onPath, currentBranch);
    }

private:
    bool isOnPath(const Node& node) const
    {
        return std::find(m_path.begin(), m_path.end(), node) != m_path.end();
    }

    const TreeAccessor<Node>& m_accessor;
    std::vector<Node> m_path; // the current node first, then its ancestors up to the root
    Node m_current {};
    bool m_preferEarlier = false;
};

} // namespace Kelvane::Core
