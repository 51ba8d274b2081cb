#include "elementcontentprovider.h"

#include "annotationelement.h"
#include "blockelement.h"
#include "connectionelement.h"
#include "modeldocument.h"
#include "modelelement.h"
#include "systemelement.h"

#include <core/services/failures/checks.h>

namespace Kelvane::BlockDiagram {

namespace {

void addContents(const SystemElement& system, std::vector<DiagramElement*>* children)
{
    if (!children)
        return;
    children->reserve(system.blocks().size() + system.annotations().size() + system.lines().size());
    for (const auto& block : system.blocks())
        children->push_back(block.get());
    for (const auto& annotation : system.annotations())
        children->push_back(annotation.get());
    for (const auto& line : system.lines())
        children->push_back(line.get());
}

void addBranches(const ConnectionElement& connection, std::vector<DiagramElement*>* children)
{
    if (!children)
        return;
    for (const auto& branch : connection.branches())
        children->push_back(branch.get());
}

} // namespace

DiagramElement* ElementContentProvider::parent(DiagramElement* element) const
{
    DiagramElement* result = nullptr;
    childrenOf(element, result, nullptr);
    return result;
}

std::vector<DiagramElement*> ElementContentProvider::children(DiagramElement* element) const
{
    DiagramElement* ignored = nullptr;
    std::vector<DiagramElement*> result;
    childrenOf(element, ignored, &result);
    return result;
}

void ElementContentProvider::childrenOf(DiagramElement* element, DiagramElement*& parent,
                                        std::vector<DiagramElement*>* children) const
{
    parent = nullptr;
    if (!element)
        return;
    if (auto* document = dynamic_cast<ModelDocument*>(element)) {
        if (children)
            children->push_back(&document->model());
    } else if (auto* model = dynamic_cast<ModelElement*>(element)) {
        parent = &model->document();
        addContents(model->rootSystem(), children);
    } else if (auto* block = dynamic_cast<BlockElement*>(element)) {
        parent = block->system().parent();
        if (!block->nestedSystem().isUnbound())
            addContents(block->nestedSystem(), children);
    } else if (auto* line = dynamic_cast<LineElement*>(element)) {
        parent = line->system().parent();
        addBranches(*line, children);
    } else if (auto* branch = dynamic_cast<BranchElement*>(element)) {
        parent = &branch->owner();
        addBranches(*branch, children);
    } else if (auto* annotation = dynamic_cast<AnnotationElement*>(element)) {
        parent = annotation->system().parent();
    } else {
        throw Core::Checks::badArgument(element);
    }
}

} // namespace Kelvane::BlockDiagram
