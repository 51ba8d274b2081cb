/*
 * Registers two factories with the block-diagram differ type, one for a viewer of a single model
 * and one for a viewer that compares two.
 */
#include "diagramviewers.h"

#include "comparisonviewer.h"
#include "modelviewer.h"

#include <differs/blockdiagram/bundle/diagramdiffertype.h>

namespace Kelvane::BlockDiagram {

void installDiagramViewers()
{
    // The single-model factory goes first; ModelViewer's loading step throws unless it gets
    // exactly one item.
    DiagramDifferType::setPanelFactories(
        [](Compare::ComparisonHost& host, const Compare::FileItems& items,
           const Compare::DifferChoice& choice) -> QWidget* {
            return new ModelViewer(host, items, choice);
        },
        [](Compare::ComparisonHost& host, const Compare::FileItems& items,
           const Compare::DifferChoice& choice) -> QWidget* {
            return new ComparisonViewer(host, items, choice);
        });
}

} // namespace Kelvane::BlockDiagram
