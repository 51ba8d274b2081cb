#pragma once

#include <differs/blockdiagram/comparison/comparison_export.h>

#include <core/tree/pairs/childmatcher.h>
#include <core/tree/pairs/element.h>

#include <vector>

namespace Kelvane::Core {
class TreeNode;
}

namespace Kelvane::BlockDiagram {

class DiagramElement;

/// The parameter rows of an element for the details trees and the parameter comparison:
/// the entries of an element's parameter table (for a chart object, every leaf and section
/// of its section), and the entries of a section. Handles hold DiagramElement or
/// Core::TreeNode pointers. Stateless.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT DetailsContentProvider : public Tree::ChildrenFunction
{
public:
    ~DetailsContentProvider() override;

    std::vector<Tree::Element> children(Tree::Element element) const override;
    /// The rows below an element.
    static std::vector<Core::TreeNode*> rowsOf(const DiagramElement& element);

    static Tree::Element handle(const DiagramElement* element)
    {
        return Tree::Element::of<DiagramElement>(element);
    }
    static Tree::Element handle(const Core::TreeNode* node)
    {
        return Tree::Element::of<Core::TreeNode>(node);
    }
};

} // namespace Kelvane::BlockDiagram
