/*
 * Answers a tree's questions about children and parents by unwrapping the handle, asking the
 * content provider and wrapping the answer again.
 */
#include "elementtreeaccessor.h"

namespace Kelvane::BlockDiagram {

ElementTreeAccessor::ElementTreeAccessor(const ElementContentProvider& provider)
    : m_provider(provider)
{ }

ElementTreeAccessor::~ElementTreeAccessor() = default;

std::vector<Tree::Element> ElementTreeAccessor::children(Tree::Element element) const
{
    DiagramElement* owner = elementOf(element);
    // An empty handle, or one of another kind, has no children here and an empty parent below.
    if (!owner)
        return {};
    std::vector<Tree::Element> result;
    for (DiagramElement* child : m_provider.children(owner))
        result.push_back(handle(child));
    return result;
}

Tree::Element ElementTreeAccessor::parent(Tree::Element element) const
{
    DiagramElement* child = elementOf(element);
    return child ? handle(m_provider.parent(child)) : Tree::Element();
}

} // namespace Kelvane::BlockDiagram
