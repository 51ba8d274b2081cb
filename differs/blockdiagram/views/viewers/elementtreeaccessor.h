#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <differs/blockdiagram/model/diagramelement.h>
#include <differs/blockdiagram/model/elementcontentprovider.h>

#include <core/services/collections/treeaccessor.h>
#include <core/tree/pairs/element.h>

namespace Kelvane::BlockDiagram {

/// The element trees of the viewers over handles: the children and parent of an element as
/// the element content provider gives them. Handles hold DiagramElement pointers. UI thread.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ElementTreeAccessor
    : public Core::TreeAccessor<Tree::Element>
{
public:
    explicit ElementTreeAccessor(const ElementContentProvider& provider);
    ~ElementTreeAccessor() override;

    std::vector<Tree::Element> children(Tree::Element element) const override;
    Tree::Element parent(Tree::Element element) const override;
    const ElementContentProvider& provider() const { return m_provider; }

    static Tree::Element handle(const DiagramElement* element)
    {
        return Tree::Element::of<DiagramElement>(element);
    }
    /// The element of a handle; null for none and for handles of another kind.
    static DiagramElement* elementOf(Tree::Element element)
    {
        return const_cast<DiagramElement*>(element.as<DiagramElement>());
    }

private:
    const ElementContentProvider& m_provider;
};

} // namespace Kelvane::BlockDiagram
