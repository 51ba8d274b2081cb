#pragma once

#include <differs/blockdiagram/comparison/comparison_export.h>
#include <differs/blockdiagram/comparison/diagramcomparisonoptions.h>
#include <differs/blockdiagram/comparison/pairlookup.h>
#include <differs/blockdiagram/comparison/parametercomparison.h>

#include <core/compare/diffside.h>
#include <core/tree/pairs/pairtreemodel.h>

#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace Kelvane::Text {
class TextCompareModel;
}

namespace Kelvane::Tree {
class PairNode;
}

namespace Kelvane::BlockDiagram {

class ChartLookup;
class DiagramElement;
class ModelDocument;

/// The kind of an element: the key of its pairing strategy. The same text for every element
/// of one kind.
KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT QString kindName(const DiagramElement* element);

/// Two models paired element by element, every pair judged equal, changed or present on one
/// side only, with the parameter comparison of every pair and the text comparison of every
/// pair of chart texts. Built whole in the constructor, on a loading thread; only read
/// after. Everything it pairs with is its own: two comparisons built at once share nothing.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT DiagramComparison : public Tree::PairTree,
                                                                 public PairLookup
{
public:
    /// Throws IllegalArgument when a kind paired one to one has other than one element on
    /// a side, and what the typed values throw while they are compared. Throws
    /// Compare::ComparisonCancelled soon after `cancel` (read from this thread, set from any;
    /// null: never cancelled) is set.
    DiagramComparison(const ModelDocument& left, const ModelDocument& right,
                      DiagramComparisonOptions options, const std::atomic<bool>* cancel = nullptr);
    ~DiagramComparison() override;

    const ModelDocument& leftDocument() const { return m_left; }
    const ModelDocument& rightDocument() const { return m_right; }
    const DiagramComparisonOptions& options() const override { return m_options; }

    /// The parameter comparison of a pair node; null for the documents' pair.
    ParameterComparison* parameterComparisonOf(const Tree::PairNode* node) const override;
    /// The pair node that holds the element on either side; null when none does.
    Tree::PairNode* pairNodeOf(const DiagramElement* element) const override;
    /// The text comparison of a chart text and the one it is paired with; null when the
    /// text has no pair.
    Text::TextCompareModel* textModelOf(const ChartLookup* text) const override;
    /// The side whose document holds the element. Throws IllegalArgument for an element of
    /// neither document.
    Compare::DiffSide sideOf(const DiagramElement* element) const;

    const QHash<const Tree::PairNode*, std::shared_ptr<ParameterComparison>>&
    parameterComparisons() const
    {
        return m_parameterComparisons;
    }
    const QHash<const DiagramElement*, Tree::PairNode*>& pairNodes() const { return m_pairNodes; }
    const QHash<const ChartLookup*, std::shared_ptr<Text::TextCompareModel>>& textModels() const
    {
        return m_textModels;
    }

    /// The element of a handle of this comparison's trees.
    static const DiagramElement* elementOf(Tree::Element handle)
    {
        return handle.as<DiagramElement>();
    }

private:
    struct Strategies;

    DiagramComparison(const ModelDocument& left, const ModelDocument& right,
                      DiagramComparisonOptions options, std::unique_ptr<Strategies> strategies,
                      const std::atomic<bool>* cancel);
    void compareChartTexts();
    void reviewChanges();

    const ModelDocument& m_left;
    const ModelDocument& m_right;
    DiagramComparisonOptions m_options;
    std::unique_ptr<Strategies> m_strategies;
    const std::atomic<bool>* m_cancel;
    QHash<const Tree::PairNode*, std::shared_ptr<ParameterComparison>> m_parameterComparisons;
    QHash<const DiagramElement*, Tree::PairNode*> m_pairNodes;
    QHash<const ChartLookup*, std::shared_ptr<Text::TextCompareModel>> m_textModels;
};

} // namespace Kelvane::BlockDiagram
