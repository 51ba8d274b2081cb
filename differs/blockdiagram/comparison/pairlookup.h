#pragma once

#include <differs/blockdiagram/comparison/comparison_export.h>
#include <differs/blockdiagram/comparison/diagramcomparisonoptions.h>

namespace Kelvane::Text {
class TextCompareModel;
}

namespace Kelvane::Tree {
class PairNode;
}

namespace Kelvane::BlockDiagram {

class ChartLookup;
class DiagramElement;
class ParameterComparison;

/// What the pair processors read of the comparison whose changed pairs they review: its
/// options, the pair of an element, the parameter comparison of a pair and the text
/// comparison of a chart text. The comparison answers it while it is being built.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT PairLookup
{
public:
    virtual ~PairLookup();

    virtual const DiagramComparisonOptions& options() const = 0;
    /// The parameter comparison of a pair node; null for the documents' pair.
    virtual ParameterComparison* parameterComparisonOf(const Tree::PairNode* node) const = 0;
    /// The pair node that holds the element on either side; null when none does.
    virtual Tree::PairNode* pairNodeOf(const DiagramElement* element) const = 0;
    /// The text comparison of a chart text and the one it is paired with; null when the
    /// text has no pair.
    virtual Text::TextCompareModel* textModelOf(const ChartLookup* text) const = 0;
};

} // namespace Kelvane::BlockDiagram
