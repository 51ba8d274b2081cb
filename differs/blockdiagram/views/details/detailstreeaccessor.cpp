/*
 * Serves the rows of a details tree by passing lookups to the content provider, once a handle is
 * known to be a diagram element or a text tree row.
 */
#include "detailstreeaccessor.h"

#include <differs/blockdiagram/model/chartsection.h>
#include <differs/blockdiagram/model/diagramelement.h>

#include <core/services/collections/treenode.h>
#include <core/services/failures/checks.h>

namespace Kelvane::BlockDiagram {

DetailsTreeAccessor::~DetailsTreeAccessor() = default;

std::vector<Tree::Element> DetailsTreeAccessor::children(Tree::Element element) const
{
    if (!element)
        return {};
    // Refused before the provider sees the handle; the message carries its address in hex.
    if (!element.is<DiagramElement>() && !element.is<Core::TreeNode>())
        throw Core::Checks::badObject(
            QStringLiteral("0x%1").arg(quintptr(element.address()), 0, 16));
    return m_provider.children(element);
}

Tree::Element DetailsTreeAccessor::parent(Tree::Element element) const
{
    // Empty handles and text tree rows fail this cast too, so they have no parent.
    if (const auto* object = dynamic_cast<const ChartObject*>(element.as<DiagramElement>()))
        return DetailsContentProvider::handle(object->container());
    return {};
}

} // namespace Kelvane::BlockDiagram
