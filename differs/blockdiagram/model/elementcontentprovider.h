#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/collections/treeaccessor.h>

#include <vector>

namespace Kelvane::BlockDiagram {

class DiagramElement;

/// The one definition of an element's parent and children, for the trees of the views, the
/// document's visit of all blocks and the pairing of two models. Systems are no nodes of
/// their own: their blocks, annotations and lines hang below the model or the block that
/// owns the system. Each user makes its own; not shared between threads.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ElementContentProvider
    : public Core::TreeAccessor<DiagramElement*>
{
public:
    DiagramElement* parent(DiagramElement* element) const override;
    std::vector<DiagramElement*> children(DiagramElement* element) const override;
    /// Both at once. Throws IllegalArgument for an element of a kind the trees do not show.
    void childrenOf(DiagramElement* element, DiagramElement*& parent,
                    std::vector<DiagramElement*>* children) const;
};

} // namespace Kelvane::BlockDiagram
