#pragma once

#include <differs/text/view/textview_export.h>

#include <core/compare/ui/diffnavigation.h>

namespace Kelvane::Text {
class TextBlock;
}

namespace Kelvane::TextView {

class DiffSourceViewer;
class TextCompareView;

/// The view's walk over its difference blocks: the current block, the first, last, next and
/// previous difference (no wrap-around), and selecting a block in both panes and the
/// overview bar. Differences are the model's TextBlocks.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT DifferenceNavigator : public CompareUi::DiffNavigation
{
public:
    explicit DifferenceNavigator(TextCompareView& view);
    ~DifferenceNavigator() override;

    CompareUi::Difference currentDiff() const override { return m_current; }
    CompareUi::Difference firstDiff() const override;
    CompareUi::Difference lastDiff() const override;
    CompareUi::Difference nextDiff() const override;
    CompareUi::Difference previousDiff() const override;
    void selectDiff(CompareUi::Difference difference) override;

    const Text::TextBlock* current() const { return m_current; }
    /// Makes the block current (none clears the last edited block too) and, with `reveal`,
    /// shows it in both panes; always refreshes the view's actions.
    void select(const Text::TextBlock* block, bool reveal);
    /// Puts the viewer's caret at the start of the block and scrolls the block into view.
    void reveal(const Text::TextBlock& block, DiffSourceViewer& viewer);

private:
    /// The block indices of the first and the last character of the active pane's selection.
    std::pair<int, int> selectedBlockRange() const;
    const Text::TextBlock* differenceAt(int index) const;
    int indexOf(const Text::TextBlock* block) const;

    TextCompareView& m_view;
    const Text::TextBlock* m_current = nullptr;
};

} // namespace Kelvane::TextView
