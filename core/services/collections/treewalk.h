#pragma once

#include "treeaccessor.h"
#include <core/services/failures/checks.h>

#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

namespace Kelvane::Core {

/// Walks and searches over a tree given by a children function (any callable from a node
/// to its children in order, or a TreeAccessor) or by an accessor. A test maps a node to a
/// result that converts to false when absent (a std::optional or a pointer); the searches
/// return the first present result, or an absent one. A failing test or visitor stops the
/// walk and its failure passes to the caller. The walks recurse once per level and take
/// no lock: the tree must not change meanwhile.
class TreeWalk
{
public:
    TreeWalk() = delete;

    /// Calls the visitor with the node, then walks each child's subtree in order.
    template<typename Node, typename Children, typename Visitor>
    static void walkTree(Node node, const Children& children, Visitor&& visitor)
    {
        std::invoke(visitor, node);
        for (const Node& kid : childrenOf(children, node))
            walkTree(kid, children, visitor);
    }

    /// The first present result in pre-order over the subtree, the node first.
    template<typename Node, typename Children, typename Test>
    static auto findInSubtree(Node node, const Children& children, const Test& test)
        -> std::invoke_result_t<const Test&, Node>
    {
        if (auto result = std::invoke(test, node))
            return result;
        for (const Node& kid : childrenOf(children, node)) {
            if (auto result = findInSubtree(kid, children, test))
                return result;
        }
        return {};
    }

    /// The first present result in reverse pre-order: the children from the last to the
    /// first, each subtree reversed, and the node itself last.
    template<typename Node, typename Children, typename Test>
    static auto findInSubtreeReversed(Node node, const Children& children, const Test& test)
        -> std::invoke_result_t<const Test&, Node>
    {
        const auto kids = childrenOf(children, node);
        for (auto kid = kids.rbegin(); kid != kids.rend(); ++kid) {
            if (auto result = findInSubtreeReversed(*kid, children, test))
                return result;
        }
        return std::invoke(test, node);
    }

    template<typename Node, typename Children, typename Test>
    static auto findInSubtreeInDirection(Node node, const Children& children, const Test& test,
                                         bool forward) -> std::invoke_result_t<const Test&, Node>
    {
        return forward ? findInSubtree(node, children, test)
                       : findInSubtreeReversed(node, children, test);
    }

    /// The first present result among the nodes after the node in pre-order: its
    /// descendants, then what follows its subtree. The node itself is not tested.
    template<typename Node, typename Test>
    static auto findNext(Node node, const TreeAccessor<Node>& accessor, const Test& test)
        -> std::invoke_result_t<const Test&, Node>
    {
        for (const Node& kid : accessor.children(node)) {
            if (auto result = findInSubtree(kid, accessor, test))
                return result;
        }
        return findAfterSubtree(node, accessor, test);
    }

    /// The first present result among the nodes after the node's whole subtree in
    /// pre-order: the later siblings' subtrees, then those of the ancestors' later siblings.
    template<typename Node, typename Test>
    static auto findAfterSubtree(Node node, const TreeAccessor<Node>& accessor, const Test& test)
        -> std::invoke_result_t<const Test&, Node>
    {
        for (Node current = node;;) {
            const Node parent = accessor.parent(current);
            if (parent == Node {})
                return {};
            const auto kids = accessor.children(parent);
            const int first = accessor.indexOfChild(parent, current) + 1;
            for (std::size_t i = static_cast<std::size_t>(first); i < kids.size(); ++i) {
                if (auto result = findInSubtree(kids[i], accessor, test))
                    return result;
            }
            current = parent;
        }
    }

    /// The first present result among the nodes before the node in pre-order, nearest
    /// first. Neither the node nor its descendants are tested.
    template<typename Node, typename Test>
    static auto findPrevious(Node node, const TreeAccessor<Node>& accessor, const Test& test)
        -> std::invoke_result_t<const Test&, Node>
    {
        for (Node current = node;;) {
            const Node parent = accessor.parent(current);
            if (parent == Node {})
                return {};
            const auto kids = accessor.children(parent);
            for (int i = accessor.indexOfChild(parent, current) - 1; i >= 0; --i) {
                if (auto result
                    = findInSubtreeReversed(kids[static_cast<std::size_t>(i)], accessor, test))
                    return result;
            }
            if (auto result = std::invoke(test, parent))
                return result;
            current = parent;
        }
    }

    template<typename Node, typename Test>
    static auto findInDirection(Node node, const TreeAccessor<Node>& accessor, const Test& test,
                                bool forward) -> std::invoke_result_t<const Test&, Node>
    {
        return forward ? findNext(node, accessor, test) : findPrevious(node, accessor, test);
    }

    /// The node's position in the pre-order of the root's subtree (the root is 0); -1 when
    /// the node is not in it. Nodes are compared by identity.
    template<typename Node, typename Children>
    static int preOrderIndex(Node root, const Children& children, Node node)
    {
        if (node == root)
            return 0;
        int count = 0;
        for (const Node& kid : childrenOf(children, root)) {
            if (countUntil(kid, children, node, count))
                return count;
        }
        return -1;
    }

    /// The node at that position in the pre-order of the root's subtree; absent when the
    /// subtree is smaller. A negative index fails Preconditions::checkArgument.
    template<typename Node, typename Children>
    static Node nodeAtPreOrderIndex(Node root, const Children& children, int index)
    {
        Preconditions::checkArgument(index >= 0);
        if (index == 0)
            return root;
        int remaining = index;
        for (const Node& kid : childrenOf(children, root)) {
            if (Node found = countDown(kid, children, remaining); found != Node {})
                return found;
        }
        return Node {};
    }

    /// The deepest node that is an ancestor-or-self of both; absent when either is absent
    /// or their roots differ. Only the accessor's parent is used.
    template<typename Node>
    static Node commonAncestor(Node a, Node b, const TreeAccessor<Node>& accessor)
    {
        if (a == Node {} || b == Node {})
            return Node {};
        const std::vector<Node> first = ancestorsRootFirst(a, accessor);
        const std::vector<Node> second = ancestorsRootFirst(b, accessor);
        Node common {};
        for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
            if (first[i] != second[i])
                break;
            common = first[i];
        }
        return common;
    }

    /// The children of the node through a callable or an accessor.
    template<typename Node, typename Children>
    static auto childrenOf(const Children& children, const Node& node)
    {
        if constexpr (std::is_base_of_v<TreeAccessor<Node>, Children>)
            return children.children(node);
        else
            return std::invoke(children, node);
    }

private:
    // Counts the visited nodes of the subtree in pre-order; true once `node` is reached,
    // `count` then being its position.
    template<typename Node, typename Children>
    static bool countUntil(const Node& current, const Children& children, const Node& node,
                           int& count)
    {
        ++count;
        if (current == node)
            return true;
        for (const Node& kid : childrenOf(children, current)) {
            if (countUntil(kid, children, node, count))
                return true;
        }
        return false;
    }

    template<typename Node, typename Children>
    static Node countDown(const Node& current, const Children& children, int& remaining)
    {
        if (--remaining == 0)
            return current;
        for (const Node& kid : childrenOf(children, current)) {
            if (Node found = countDown(kid, children, remaining); found != Node {})
                return found;
        }
        return Node {};
    }

    template<typename Node>
    static std::vector<Node> ancestorsRootFirst(Node node, const TreeAccessor<Node>& accessor)
    {
        std::vector<Node> chain;
        for (Node current = node; current != Node {}; current = accessor.parent(current))
            chain.push_back(current);
        return {chain.rbegin(), chain.rend()};
    }
};

} // namespace Kelvane::Core
