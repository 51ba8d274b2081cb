#pragma once

#include <differs/text/view/textview_export.h>

#include <core/compare/ui/diffnavigation.h>
#include <core/ui/actions/historycommand.h>
#include <differs/text/lineending.h>

#include <QString>

#include <optional>
#include <vector>

namespace Kelvane::Text {
class TextBlock;
}

namespace Kelvane::TextView {

class TextCompareView;

/// Copies a difference block into the side given (the side that receives the lines),
/// through the view's edit history. Only inputs read from a writable file take copies.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT BlockCopier : public CompareUi::DiffCopier
{
public:
    explicit BlockCopier(TextCompareView& view);
    ~BlockCopier() override;

    bool canCopy(CompareUi::Difference difference, Compare::DiffSide side) const override;
    void copyDiff(CompareUi::Difference difference, Compare::DiffSide side) override;

private:
    TextCompareView& m_view;
};

/// One block copy: the side that receives it, the block's index, the block's side before the
/// copy and the receiving segment's text before it, so that undo restores it exactly.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT BlockCopyEdit : public Ui::HistoryCommand
{
public:
    static const QString LABEL;

    BlockCopyEdit(Compare::DiffSide side, const Text::TextBlock& block, TextCompareView& view);
    ~BlockCopyEdit() override;

    QString label() const { return LABEL; }
    void execute() override;
    void redo() override;
    void undo() override;

private:
    Compare::DiffSide m_side;
    int m_blockIndex;
    std::optional<Compare::DiffSide> m_blockSide;
    QString m_savedText;
    // The line endings of the receiving lines, which undo gives back with their text.
    std::vector<std::optional<Text::LineEnding>> m_savedEndings;
    TextCompareView& m_view;
    int m_serial;
};

} // namespace Kelvane::TextView
