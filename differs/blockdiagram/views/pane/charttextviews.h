#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <memory>
#include <unordered_map>

namespace Kelvane::Text {
class TextCompareModel;
}

namespace Kelvane::TextView {
class Language;
class TextCompareView;
} // namespace Kelvane::TextView

namespace Kelvane::BlockDiagram {

class ChartLookup;
class DiagramComparison;

/// How chart texts are shown: as the text differ shows a text of its own.
struct KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartTextOptions
{
    bool showWhitespace = false;
    /// Null: plain text.
    std::shared_ptr<const TextView::Language> language;
};

/// The text comparison view of every pair of chart texts of one comparison, made on the UI
/// thread at its first use over the comparison's text model and kept as long as this object.
/// The two diagram panes each give the one view the place of their side, and the details
/// panel its line strip. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartTextViews
{
public:
    /// The comparison must outlive this object.
    ChartTextViews(const DiagramComparison& comparison, ChartTextOptions options);
    ~ChartTextViews();
    ChartTextViews(const ChartTextViews&) = delete;
    ChartTextViews& operator=(const ChartTextViews&) = delete;

    const DiagramComparison& comparison() const { return m_comparison; }
    const ChartTextOptions& options() const { return m_options; }
    /// The view of the pair that holds the text (the same for either text of the pair); null
    /// when the text has no pair.
    TextView::TextCompareView* textViewOf(const ChartLookup* text);

private:
    const DiagramComparison& m_comparison;
    ChartTextOptions m_options;
    std::unordered_map<const Text::TextCompareModel*, std::unique_ptr<TextView::TextCompareView>>
        m_views;
};

} // namespace Kelvane::BlockDiagram
