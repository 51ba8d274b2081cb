#pragma once

#include <differs/text/view/textview_export.h>

#include <QPlainTextEdit>

namespace Kelvane::TextView {

/// A read-only plain text view with a ruler of one text per line at its left edge. The caret
/// still moves with the keyboard and the mouse; the text cannot be typed into. Lines never
/// wrap, so one text block is one line.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT RulerTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit RulerTextEdit(QWidget* parent = nullptr);
    ~RulerTextEdit() override;

    /// The ruler's text of a line (a text block number).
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class RulerWidget;
    void paintRuler(QPaintEvent* event);

    QWidget* m_ruler;
    int m_rulerWidth = 0;
};

} // namespace Kelvane::TextView
