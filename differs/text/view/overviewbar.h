#pragma once

#include <differs/text/view/textview_export.h>

#include <QPointer>
#include <QWidget>

namespace Kelvane::Text {
class TextBlock;
}

namespace Kelvane::TextView {

class TextCompareView;

/// The scaled map of a whole text comparison beside its panes: every block in its colour,
/// the current block stronger, a centre line and a translucent marker of the visible part.
/// Pressing or dragging with the first button scrolls both panes there. The view may be set
/// later; without one the bar is white.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT OverviewBar : public QWidget
{
    Q_OBJECT
public:
    /// A block's band: its top in the bar and its height (size + 1, as drawn).
    struct Band
    {
        int top;
        int height;
        friend bool operator==(const Band&, const Band&) = default;
    };
    /// The marker of the visible part: its top and height.
    struct Marker
    {
        int top;
        int height;
        friend bool operator==(const Marker&, const Marker&) = default;
    };

    explicit OverviewBar(TextCompareView* view, QWidget* parent = nullptr);
    ~OverviewBar() override;

    TextCompareView* view() const { return m_view; }
    void setView(TextCompareView* view);
    const Text::TextBlock* currentBlock() const { return m_currentBlock; }
    /// Stores the block and redraws when it differs from the current one.
    void setCurrentBlock(const Text::TextBlock* block);

    /// The band of the aligned lines [start, end) of `total` in a bar `height` pixels high,
    /// in 64-bit arithmetic, so that a million lines on a tall bar come out exact.
    static Band band(qint64 height, qint64 start, qint64 end, qint64 total);
    /// The marker for content `content` pixels high, scrolled to `top`, showing `visible`.
    static Marker marker(qint64 height, qint64 content, qint64 top, qint64 visible);
    /// The top pixel of the panes for a press at `y` (relative to the bar's top).
    static qint64 pixelAt(qint64 y, qint64 height, qint64 content);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void scrollTo(int y);

    QPointer<TextCompareView> m_view;
    const Text::TextBlock* m_currentBlock = nullptr;
};

} // namespace Kelvane::TextView
