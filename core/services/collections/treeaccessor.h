#pragma once

#include <concepts>
#include <type_traits>
#include <vector>

namespace Kelvane::Core {

/// Whether `element` is `node` itself or, for nodes given by pointer to a type with an
/// equality operator, equal to it. A default-constructed Node (a null pointer) is absent.
template<typename Node>
bool isSameOrEqualNode(const Node& element, const Node& node)
{
    if (element == node)
        return true;
    if constexpr (std::is_pointer_v<Node>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<Node>>;
        if constexpr (std::equality_comparable<Pointee>)
            return element && node && *element == *node;
    }
    return false;
}

/// The abstract view of a tree: the parent, the children and the index of a child. Node is
/// a handle whose default value (a null pointer) stands for an absent node.
template<typename Node>
class TreeAccessor
{
public:
    virtual ~TreeAccessor();

    /// The parent of the node; absent for a root.
    virtual Node parent(Node node) const = 0;
    /// The position of `child` among the children of `parent` (the node itself, or one
    /// equal to it), -1 when it is not there.
    virtual int indexOfChild(Node parent, Node child) const
    {
        const std::vector<Node> kids = children(parent);
        for (std::size_t i = 0; i < kids.size(); ++i) {
            if (isSameOrEqualNode(kids[i], child))
                return static_cast<int>(i);
        }
        return -1;
    }
    /// The children in order; empty, never absent, when there are none.
    virtual std::vector<Node> children(Node node) const = 0;
};

template<typename Node>
TreeAccessor<Node>::~TreeAccessor() = default;

/// An accessor that cuts a tree at a chosen root: the root has no parent, everything else
/// is answered by the inner accessor, which must outlive this one.
template<typename Node>
class RootedAccessor : public TreeAccessor<Node>
{
public:
    explicit RootedAccessor(const TreeAccessor<Node>& inner)
        : m_inner(inner)
    { }

    /// The node above which the tree is cut.
    void setRoot(Node root) { m_root = root; }
    Node root() const { return m_root; }

    Node parent(Node node) const override
    {
        if (isSameOrEqualNode(node, m_root))
            return Node {};
        return m_inner.parent(node);
    }
    int indexOfChild(Node parent, Node child) const override
    {
        return m_inner.indexOfChild(parent, child);
    }
    std::vector<Node> children(Node node) const override { return m_inner.children(node); }

private:
    const TreeAccessor<Node>& m_inner;
    Node m_root {};
};

} // namespace Kelvane::Core
