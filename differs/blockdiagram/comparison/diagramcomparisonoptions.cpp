/*
 * Copies the differ's settings into a plain value, so a comparison works on the switches and split
 * name lists as they stood at that moment; the whitespace choice comes from the caller instead.
 */
#include "diagramcomparisonoptions.h"

#include "diagramdiffersettings.h"

namespace Kelvane::BlockDiagram {

DiagramComparisonOptions DiagramComparisonOptions::from(const DiagramDifferSettings& settings,
                                                        bool ignoreWhitespace)
{
    DiagramComparisonOptions options;
    options.linesByConnections = settings.linesByConnections();
    options.transitionsByConnections = settings.transitionsByConnections();
    options.ignoredDiagramParameters = settings.ignoredDiagramParameters();
    options.ignoredChartParameters = settings.ignoredChartParameters();
    options.ignoreWhitespace = ignoreWhitespace;
    return options;
}

} // namespace Kelvane::BlockDiagram
