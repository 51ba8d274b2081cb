#pragma once

#include <differs/blockdiagram/views/views_export.h>

// The handles of the provider need the complete types.
#include <differs/blockdiagram/model/diagramelement.h>

#include <differs/blockdiagram/comparison/detailscontentprovider.h>

#include <core/services/collections/treenode.h>

#include <core/services/collections/treeaccessor.h>
#include <core/tree/pairs/element.h>

namespace Kelvane::BlockDiagram {

/// The rows of both details trees: below an element its parameter entries (for a chart
/// object every leaf and subsection of its section, in file order), below a section its
/// entries; a key/value entry has none. Stateless.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DetailsTreeAccessor
    : public Core::TreeAccessor<Tree::Element>
{
public:
    ~DetailsTreeAccessor() override;

    /// Throws IllegalArgument, naming the object, for a handle that is neither a diagram
    /// element nor a row of the text tree.
    std::vector<Tree::Element> children(Tree::Element element) const override;
    /// The container of a chart object; none for everything else (the trees are filled from
    /// the top and never look a row up by value).
    Tree::Element parent(Tree::Element element) const override;

private:
    DetailsContentProvider m_provider;
};

} // namespace Kelvane::BlockDiagram
