/*
 * Makes text comparison views on demand and caches them by the address of their text model, so
 * texts that map to the same model share one view.
 */
#include "charttextviews.h"

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/model/diagramelement.h>

#include <core/services/collections/treenode.h>

#include <differs/text/textcomparemodel.h>
#include <differs/text/view/textcompareview.h>

namespace Kelvane::BlockDiagram {

ChartTextViews::ChartTextViews(const DiagramComparison& comparison, ChartTextOptions options)
    : m_comparison(comparison)
    , m_options(std::move(options))
{ }

ChartTextViews::~ChartTextViews() = default;

TextView::TextCompareView* ChartTextViews::textViewOf(const ChartLookup* text)
{
    const auto model = m_comparison.textModels().value(text);
    if (!model)
        return nullptr;
    // operator[] adds an empty entry on a miss and the reference lets the next step fill it in
    // place. Should making the view throw, the entry stays empty and the next call tries again.
    std::unique_ptr<TextView::TextCompareView>& view = m_views[model.get()];
    if (!view)
        view = std::make_unique<TextView::TextCompareView>(m_options.showWhitespace,
                                                           m_options.language, model);
    return view.get();
}

} // namespace Kelvane::BlockDiagram
