#pragma once

#include <differs/text/view/textview_export.h>

#include <QPlainTextEdit>

#include <functional>
#include <utility>

namespace Kelvane::TextView {

/// A read-only plain text view with a ruler of one text per line at its left edge. The caret
/// still moves with the keyboard and the mouse; the text cannot be typed into. Lines never
/// wrap. A text block is one line, or several joined by line separators (U+2028) in a
/// document of very many lines (see groupedLines): lines are counted as the layout shows
/// them, never as blocks.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT RulerTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit RulerTextEdit(QWidget* parent = nullptr);
    ~RulerTextEdit() override;

    /// The name of the document property that says how many lines share a block (absent or
    /// at most one: every block is one line).
    static const char* const LINES_PER_BLOCK;
    /// Whether blocks of the document hold several lines.
    static bool groupedLines(const QTextDocument& document);
    /// The line (as shown, from 0) that holds an offset of the document, and the offset at
    /// which that line starts.
    static std::pair<int, int> lineAt(const QTextDocument& document, int offset);

    /// The ruler's text of a line.
    virtual QString rulerText(int line) const = 0;
    /// The widest ruler text, from which the ruler takes its width.
    virtual QString widestRulerText() const = 0;
    /// The ruler's colours.
    virtual QColor rulerBackground() const;
    virtual QColor rulerForeground() const;

    QWidget* ruler() const { return m_ruler; }
    /// Adjusts the ruler's width to widestRulerText and repaints it.
    void refreshRuler();
    /// The height of one line in pixels.
    int lineHeight() const;
    /// The area of a line in viewport coordinates (a line not laid out gives an empty rect).
    QRect lineRect(int line) const;
    /// Calls `paint` (line, area in viewport coordinates) for each line that meets the
    /// viewport's band from `top` to `bottom`, top down.
    void forEachShownLine(int top, int bottom,
                          const std::function<void(int, const QRectF&)>& paint) const;
    /// After the document's blocks were laid out anew (setDocument) or changed: gives every
    /// block of several lines its count of lines, which the scroll bars and line numbers
    /// rest on, and fits the scroll bars to it. Nothing to do where a block is a line.
    void refreshLineCounts();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class RulerWidget;
    void paintRuler(QPaintEvent* event);
    /// Whether the lines can stay as they are laid out through a change of the viewport's
    /// width.
    bool keepsLayoutThrough(const QResizeEvent& event) const;

    QWidget* m_ruler;
    int m_rulerWidth = 0;
};

} // namespace Kelvane::TextView
