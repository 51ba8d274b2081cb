/*
 * Paints a miniature of the whole comparison and turns a press or drag on it into a scroll of both
 * panes. The static functions hold the arithmetic: band and marker scale lines and pixels of the
 * content down to the bar, and pixelAt scales a bar position back up. Blocks and scroll position
 * are read from the view at each paint; the current block is kept only as an address to compare.
 */
#include "overviewbar.h"

#include "textcompareview.h"
#include "textdiffcolors.h"

#include <differs/text/textcomparemodel.h>

#include <core/services/failures/checks.h>

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Kelvane::TextView {

using Compare::DiffKind;
using Compare::DiffSide;

OverviewBar::OverviewBar(TextCompareView* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    // Qt then skips clearing the background, so paintEvent has to fill the area itself before it
    // draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(8);
}

OverviewBar::~OverviewBar() = default;

void OverviewBar::setView(TextCompareView* view)
{
    m_view = view;
    // paintEvent finds the current block by its address among the view's blocks, so an address
    // from the former view must not stay.
    m_currentBlock = nullptr;
    update();
}

void OverviewBar::setCurrentBlock(const Text::TextBlock* block)
{
    if (block == m_currentBlock)
        return;
    m_currentBlock = block;
    update();
}

OverviewBar::Band OverviewBar::band(qint64 height, qint64 start, qint64 end, qint64 total)
{
    if (total <= 0)
        return {0, 1};
    return {int(height * start / total), int(height * (end - start) / total) + 1};
}

OverviewBar::Marker OverviewBar::marker(qint64 height, qint64 content, qint64 top, qint64 visible)
{
    if (content <= 0)
        return {0, int(std::max<qint64>(height - 1, 1))};
    // Height 200, content 1000, top 500 and visible 250 give size 49 and start 100. The limits
    // keep the bottom outline, drawn at start + size, inside the bar.
    const qint64 size = std::min(height - 1, std::max(height * visible / content - 1, qint64(1)));
    const qint64 start = std::min(height - size - 1, height * top / content);
    return {int(std::max<qint64>(start, 0)), int(size)};
}

qint64 OverviewBar::pixelAt(qint64 y, qint64 height, qint64 content)
{
    return height <= 0 ? 0 : y * content / height;
}

void OverviewBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const int x = area.x();
    const int w = area.width();
    const int h = area.height();
    painter.fillRect(area, TextDiffColors::white());
    if (m_view) {
        const std::vector<Text::TextBlock>& blocks = m_view->model().blocks();
        const qint64 total = blocks.empty() ? 0 : blocks.back().alignedEnd();
        const int half = w / 2;
        for (const Text::TextBlock& block : blocks) {
            const bool current = &block == m_currentBlock;
            const Band bar = band(h, block.alignedStart(), block.alignedEnd(), total);
            const int top = area.y() + bar.top;
            switch (block.kind()) {
            case DiffKind::SAME:
                if (current)
                    painter.fillRect(x, top, w, bar.height, TextDiffColors::sameCurrent());
                break;
            case DiffKind::CHANGED:
                painter.fillRect(x, top, w, bar.height,
                                 TextDiffColors::lineBackground(block, DiffSide::LEFT, current));
                break;
            case DiffKind::ONE_SIDED:
                painter.fillRect(x, top, half, bar.height,
                                 TextDiffColors::lineBackground(block, DiffSide::LEFT, current));
                painter.fillRect(x + half, top, half, bar.height,
                                 TextDiffColors::lineBackground(block, DiffSide::RIGHT, current));
                break;
            case DiffKind::CONTAINS_CHANGES:
                throw Core::Checks::unhandledValue(block.kind());
            }
        }
    }
    // Drawn after the bands, which would otherwise cover it.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x + w / 2, area.y(), x + w / 2, area.y() + h);
    if (m_view) {
        const Marker visible
            = marker(h, m_view->contentHeight(), m_view->topPixel(), m_view->visibleHeight());
        // The outline of drawRect reaches one pixel past the rectangle's width, hence w - 1.
        const QRect rect(x, area.y() + visible.top, w - 1, visible.height);
        painter.setPen(TextDiffColors::black());
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        painter.fillRect(rect, QColor(0, 0, 0, 10));
    }
}

void OverviewBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        scrollTo(event->position().toPoint().y());
}

void OverviewBar::mouseMoveEvent(QMouseEvent* event)
{
    // For a move, button() is always NoButton; the held buttons are in buttons().
    if (event->buttons() & Qt::LeftButton)
        scrollTo(event->position().toPoint().y());
}

void OverviewBar::scrollTo(int y)
{
    if (!m_view)
        return;
    const QRect area = contentsRect();
    m_view->scrollBothTo(pixelAt(y - area.y(), area.height(), m_view->contentHeight()));
    update();
}

} // namespace Kelvane::TextView
