/*
 * Lays out and draws a text of one or more lines. Setters that affect the layout mark it stale,
 * and validate() rebuilds lines, widths and offsets at the next measurement or paint, so code that
 * reads them must call validate() first. Loading the library also registers this class as the
 * caption label that block painters draw with.
 */
#include "labelfigure.h"

#include <core/services/failures/checks.h>

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace Kelvane::BlockDiagram {

namespace {

std::unique_ptr<CaptionLabel> makeCaptionLabel(const QString& text, const QFont& font)
{
    auto label = std::make_unique<LabelFigure>();
    label->setText(text);
    label->setFont(font);
    label->setVerticallyCentred(true);
    return label;
}

/// Block painters made while documents are bound draw their captions as the figures do, for
/// as long as this library is loaded.
struct CaptionLabelInstaller
{
    CaptionLabelInstaller() { CaptionLabel::setMaker(&makeCaptionLabel); }
    // Withdrawn on unload, so that no pointer to a function of an unloaded library stays behind.
    ~CaptionLabelInstaller() { CaptionLabel::setMaker(nullptr); }
    CaptionLabelInstaller(const CaptionLabelInstaller&) = delete;
    CaptionLabelInstaller& operator=(const CaptionLabelInstaller&) = delete;
};

const CaptionLabelInstaller s_captionLabelInstaller;

} // namespace

LabelFigure::LabelFigure()
    : m_alignment(Qt::AlignHCenter)
{ }

void LabelFigure::setText(const QString& text)
{
    // QString takes null and empty as equal, so nullness is compared separately.
    if (text == m_text && !text.isNull() == !m_text.isNull())
        return;
    m_text = text;
    invalidate();
}

void LabelFigure::setFont(const QFont& font)
{
    m_font = font;
    invalidate();
}

void LabelFigure::setTextAlignment(int alignment)
{
    m_alignment = alignment;
    invalidate();
}

void LabelFigure::setBounds(const QRect& bounds)
{
    // Offsets depend on the width and are relative to the left edge, so a mere move keeps the
    // layout.
    if (bounds.size() != m_bounds.size())
        invalidate();
    m_bounds = bounds;
}

void LabelFigure::invalidate()
{
    m_valid = false;
}

QStringList LabelFigure::splitLines(const QString& text)
{
    // The pair comes first so that a carriage return with its line feed counts as one break. Blank
    // lines are kept, and a trailing break adds an empty last line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

void LabelFigure::validate() const
{
    if (m_valid)
        return;
    const QFontMetrics metrics(m_font);
    // Splitting an empty text would give one empty line; having no lines makes the preferred size
    // 0 by 0.
    m_lines = m_text.isEmpty() ? QStringList() : splitLines(m_text);
    m_lineHeight = metrics.height();
    m_widths.clear();
    m_laidOut.clear();
    for (const QString& line : m_lines)
        m_widths.push_back(metrics.horizontalAdvance(line));
    m_offsets.clear();
    // In bounds 100 wide a centred line of 40 starts at 30; one wider than the bounds gets a
    // negative offset and sticks out on both sides.
    for (const int width : m_widths) {
        if (m_alignment == Qt::AlignLeft)
            m_offsets.push_back(0);
        else if (m_alignment == Qt::AlignHCenter)
            m_offsets.push_back((m_bounds.width() - width) / 2);
        else
            m_offsets.push_back(0);
    }
    m_valid = true;
}

QSize LabelFigure::preferredSize() const
{
    validate();
    const int width = m_widths.empty() ? 0 : *std::max_element(m_widths.begin(), m_widths.end());
    return {width, int(m_lines.size()) * m_lineHeight};
}

void LabelFigure::paint(QPainter& painter) const
{
    if (!m_visible || m_text.isEmpty())
        return;
    if (m_alignment != Qt::AlignLeft && m_alignment != Qt::AlignHCenter)
        throw Core::Checks::badIndex(m_alignment);
    validate();
    painter.setFont(m_font);
    painter.setPen(m_foreground);
    const int top = firstLineTop();
    if (m_laidOut.empty()) {
        // Laid out at the first paint, not when the figure is built.
        for (const QString& line : m_lines) {
            QStaticText laidOut(line);
            // Plain, or a text that looks like markup would be drawn as such.
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
            m_laidOut.push_back(laidOut);
        }
    }
    for (std::size_t i = 0; i < m_laidOut.size(); ++i)
        painter.drawStaticText(m_bounds.left() + m_offsets[i], top + int(i) * m_lineHeight,
                               m_laidOut[i]);
}

int LabelFigure::firstLineTop() const
{
    // Two lines of 15 in bounds with top 10 and height 40 start at 10 + (40 - 30) / 2 = 15.
    int top = m_bounds.top();
    if (m_verticallyCentred)
        top += (m_bounds.height() - int(m_lines.size()) * m_lineHeight) / 2;
    return top;
}

void LabelFigure::paint(Graphics& graphics) const
{
    if (!m_visible || m_text.isEmpty())
        return;
    if (m_alignment != Qt::AlignLeft && m_alignment != Qt::AlignHCenter)
        throw Core::Checks::badIndex(m_alignment);
    validate();
    graphics.setFont(m_font);
    const int top = firstLineTop();
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        graphics.drawText(m_lines[i], m_bounds.left() + m_offsets[std::size_t(i)],
                          top + int(i) * m_lineHeight);
}

} // namespace Kelvane::BlockDiagram
