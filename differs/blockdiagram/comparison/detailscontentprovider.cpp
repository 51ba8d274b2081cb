/*
 * Supplies the rows of a details tree one level at a time. An element handle yields its top rows
 * through rowsOf, and a tree node handle yields that node's children, so a caller descends by
 * passing returned handles back in.
 */
#include "detailscontentprovider.h"

#include <differs/blockdiagram/model/chartsection.h>
#include <differs/blockdiagram/model/diagramelement.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>

namespace Kelvane::BlockDiagram {

DetailsContentProvider::~DetailsContentProvider() = default;

std::vector<Core::TreeNode*> DetailsContentProvider::rowsOf(const DiagramElement& element)
{
    // A chart object without a node gives no rows. The pointers returned are borrowed from the
    // node, which keeps ownership of its children.
    if (dynamic_cast<const ChartObject*>(&element)) {
        std::vector<Core::TreeNode*> rows;
        if (Core::TreeNode* node = element.node()) {
            rows.reserve(node->children().size());
            for (const auto& child : node->children())
                rows.push_back(child.get());
        }
        return rows;
    }
    return element.parameters().entries();
}

std::vector<Tree::Element> DetailsContentProvider::children(Tree::Element element) const
{
    std::vector<Tree::Element> result;
    if (const auto* diagramElement = element.as<DiagramElement>()) {
        for (Core::TreeNode* row : rowsOf(*diagramElement))
            result.push_back(handle(row));
    } else if (const auto* node = element.as<Core::TreeNode>()) {
        // A key-value leaf ends the descent, so it is answered with an empty list before its
        // children are asked for.
        if (dynamic_cast<const Core::KeyValueLeaf*>(node))
            return result;
        result.reserve(node->children().size());
        for (const auto& child : node->children())
            result.push_back(handle(child.get()));
    }
    return result;
}

} // namespace Kelvane::BlockDiagram
