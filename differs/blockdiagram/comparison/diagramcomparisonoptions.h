#pragma once

#include <differs/blockdiagram/comparison/comparison_export.h>

#include <QStringList>

namespace Kelvane::BlockDiagram {

class DiagramDifferSettings;

/// The options of one comparison, read once from the differ's settings and the text
/// differ's whitespace option.
struct KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT DiagramComparisonOptions
{
    bool linesByConnections = true;
    bool transitionsByConnections = true;
    QStringList ignoredDiagramParameters;
    QStringList ignoredChartParameters;
    /// Whether chart texts are compared ignoring leading and trailing white space.
    bool ignoreWhitespace = false;

    /// The options the settings give, with the whitespace option of the text differ.
    static DiagramComparisonOptions from(const DiagramDifferSettings& settings,
                                         bool ignoreWhitespace);
};

} // namespace Kelvane::BlockDiagram
