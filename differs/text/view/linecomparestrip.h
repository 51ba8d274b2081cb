#pragma once

#include "intralinehighlighter.h"

#include <differs/text/view/textview_export.h>

#include <core/compare/diffside.h>

#include <QWidget>

#include <optional>

namespace Kelvane::Text {
class TextCompareModel;
}

namespace Kelvane::TextView {

class StripViewer;

/// Two read-only rows under the panes: the left and the right line at the caret, their line
/// numbers in a ruler, and which characters differ when both lines exist and differ. Its
/// height is two lines of text; it fills the width.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LineCompareStrip : public QWidget
{
    Q_OBJECT
public:
    explicit LineCompareStrip(QWidget* parent = nullptr);
    ~LineCompareStrip() override;

    /// Shows the lines of both sides at an aligned line of the model (a side without a line
    /// there is absent).
    void setLines(int alignedLine, const Text::TextCompareModel& model);
    /// Stores one side: its label (none marks the side absent) and text (an absent text is
    /// the empty text). refresh shows it.
    void setLine(Compare::DiffSide side, const std::optional<QString>& label, const QString& text);
    /// Shows the stored lines.
    void refresh();

    QString text(Compare::DiffSide side) const;
    std::optional<QString> label(Compare::DiffSide side) const;
    /// The background of the whole text, and of each row (invalid when the row has none).
    QColor textBackground() const;
    QColor rowBackground(Compare::DiffSide side) const;
    const std::vector<StyleRange>& styleRanges() const { return m_ranges; }
    StripViewer& viewer() const { return *m_viewer; }
    /// The background a character of the strip's text is shown on.
    QColor backgroundAt(int offset) const;

private:
    StripViewer* m_viewer;
    IntraLineHighlighter m_highlighter;
    QString m_texts[2];
    std::optional<QString> m_labels[2];
    QColor m_rowBackgrounds[2];
    std::vector<StyleRange> m_ranges;
};

} // namespace Kelvane::TextView
