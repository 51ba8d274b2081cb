#include "pairnode.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Tree {

using Compare::DiffKind;

PairNode::PairNode(DiffKind state, Element left, Element right)
    : m_state(state)
    , m_left(left)
    , m_right(right)
{ }

PairNode::~PairNode()
{
    // Take the subtree apart leaf-side first, one node at a time, so that destroying a
    // deep chain does not recurse once per level.
    std::vector<std::unique_ptr<PairNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<PairNode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<PairNode>& kid : node->m_children)
            pending.push_back(std::move(kid));
        node->m_children.clear();
    }
}

PairNode& PairNode::addChild(DiffKind state, Element left, Element right)
{
    auto node = std::make_unique<PairNode>(state, left, right);
    node->m_parent = this;
    m_children.push_back(std::move(node));
    return *m_children.back();
}

Element PairNode::element(Compare::DiffSide side) const
{
    switch (side) {
    case Compare::DiffSide::LEFT:
        return m_left;
    case Compare::DiffSide::RIGHT:
        return m_right;
    }
    throw Core::Checks::unhandledValue(side);
}

std::vector<PairNode*> PairNode::allNodes(PairNode* root)
{
    std::vector<PairNode*> result;
    if (!root)
        return result;
    std::vector<PairNode*> stack {root};
    while (!stack.empty()) {
        PairNode* node = stack.back();
        stack.pop_back();
        result.push_back(node);
        for (auto kid = node->m_children.rbegin(); kid != node->m_children.rend(); ++kid)
            stack.push_back(kid->get());
    }
    return result;
}

void PairNode::propagateStates()
{
    std::vector<PairNode*> differing;
    for (PairNode* node : allNodes(this)) {
        if (node->m_state == DiffKind::CONTAINS_CHANGES)
            node->m_state = DiffKind::SAME;
        if (node->m_state == DiffKind::CHANGED || node->m_state == DiffKind::ONE_SIDED)
            differing.push_back(node);
    }
    for (PairNode* node : differing) {
        // Inside this subtree a CHANGED or ONE_SIDED ancestor comes earlier in pre-order, so
        // its own climb has already marked everything above it: stopping there gives the
        // marks of a climb to the root without walking a long changed chain once per node.
        bool inside = node != this;
        for (PairNode* ancestor = node->m_parent; ancestor; ancestor = ancestor->m_parent) {
            const DiffKind state = ancestor->m_state;
            if (state == DiffKind::CONTAINS_CHANGES)
                break;
            if (state == DiffKind::SAME) {
                ancestor->m_state = DiffKind::CONTAINS_CHANGES;
            } else if (inside) {
                break;
            }
            if (ancestor == this)
                inside = false;
        }
    }
}

PairNodeAccessor::~PairNodeAccessor() = default;

PairNode* PairNodeAccessor::parent(PairNode* node) const
{
    return node ? node->parent() : nullptr;
}

std::vector<PairNode*> PairNodeAccessor::children(PairNode* node) const
{
    std::vector<PairNode*> result;
    if (!node)
        return result;
    result.reserve(node->children().size());
    for (const auto& kid : node->children())
        result.push_back(kid.get());
    return result;
}

const PairNodeAccessor& PairNodeAccessor::instance()
{
    static const PairNodeAccessor accessor;
    return accessor;
}

} // namespace Kelvane::Tree
