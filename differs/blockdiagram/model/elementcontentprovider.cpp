/*
 * Answers who the parent and the children of a diagram element are, by testing its kind and
 * reading the matching lists. parent() and children() both go through childrenOf(), so the two
 * directions are defined side by side and have to be kept consistent there. Systems are skipped in
 * both: their contents are listed directly under the owner, and a block, line or annotation names
 * the system's own parent as its parent.
 */
#include "elementcontentprovider.h"

#include "annotationelement.h"
#include "blockelement.h"
#include "chartobjects.h"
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
    // The order of the list is fixed: blocks, then annotations, then lines.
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

// The nodes below a chart node, then the transitions drawn on it.
void addChartContents(const ChartNode& node, std::vector<DiagramElement*>* children)
{
    if (!children)
        return;
    children->reserve(node.children().size() + node.owned().size());
    for (ChartNode* child : node.children())
        children->push_back(child);
    for (TransitionElement* transition : node.owned())
        children->push_back(transition);
}

// A chart hangs below the block that its link names.
DiagramElement* chartParent(ChartNode* above)
{
    // A chart is not itself returned as a parent: its top nodes report the linked block, matching
    // the block's branch in childrenOf(), which lists the chart's contents. A chart without a link
    // gives null, as does a null node.
    if (auto* chart = dynamic_cast<Chart*>(above))
        return chart->link() ? static_cast<DiagramElement*>(chart->link()->block()) : nullptr;
    return above;
}

} // namespace

DiagramElement* ElementContentProvider::parent(DiagramElement* element) const
{
    DiagramElement* result = nullptr;
    // The null list asks for the parent alone, so no children are gathered.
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
    // Set first, so a null element yields a null parent and adds no children. The list is appended
    // to, not cleared.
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
        // The parent is already set at this point. A block with chart text is shown as a leaf,
        // whatever it contains.
        if (!children || ChartLookup::hasChartText(block))
            return;
        // A chart link takes precedence over the nested system: when the link has no chart, the
        // block has no children and its system is not consulted.
        if (ChartBlockLink* link = block->chartLink()) {
            if (link->chart())
                addChartContents(*link->chart(), children);
        } else if (!block->nestedSystem().isUnbound()) {
            // An unbound nested system has no section in the file, so it adds nothing.
            addContents(block->nestedSystem(), children);
        }
    } else if (auto* line = dynamic_cast<LineElement*>(element)) {
        parent = line->system().parent();
        addBranches(*line, children);
    } else if (auto* branch = dynamic_cast<BranchElement*>(element)) {
        // A branch hangs directly below its owner, with no system to step over.
        parent = &branch->owner();
        addBranches(*branch, children);
    } else if (auto* annotation = dynamic_cast<AnnotationElement*>(element)) {
        parent = annotation->system().parent();
    } else if (auto* chartElement = dynamic_cast<ChartElement*>(element)) {
        parent = chartParent(chartElement->parentNode());
        addChartContents(*chartElement, children);
    } else if (auto* pointNode = dynamic_cast<ChartPointNode*>(element)) {
        parent = chartParent(pointNode->parentNode());
    } else if (auto* transition = dynamic_cast<TransitionElement*>(element)) {
        parent = chartParent(transition->owner());
    } else {
        // Reached by kinds that are not tree nodes, such as the font-defaults elements. A new kind
        // of node needs its own case above.
        throw Core::Checks::badArgument(element);
    }
}

} // namespace Kelvane::BlockDiagram
