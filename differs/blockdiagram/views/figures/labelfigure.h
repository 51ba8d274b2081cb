#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <differs/blockdiagram/model/blockappearance.h>

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

namespace Kelvane::BlockDiagram {

/// A text of one or more lines inside a rectangle. Its owner sets text, font, colour and
/// bounds; the split lines and their offsets are kept until one of them changes. Also the
/// caption label that block painters draw with (made centred both ways, as a body caption).
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT LabelFigure : public CaptionLabel
{
public:
    LabelFigure();

    QString text() const { return m_text; }
    void setText(const QString& text);
    const QFont& font() const { return m_font; }
    void setFont(const QFont& font);
    QColor foreground() const { return m_foreground; }
    void setForeground(const QColor& colour) { m_foreground = colour; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    /// Qt::AlignLeft or Qt::AlignHCenter; another value fails when painted.
    void setTextAlignment(int alignment);
    QRect bounds() const { return m_bounds; }
    void setBounds(const QRect& bounds) override;
    /// Whether the text block is centred vertically in the bounds (else it starts at the top).
    void setVerticallyCentred(bool centred) { m_verticallyCentred = centred; }

    /// The extent of the text: its widest line by the number of lines times the line height.
    QSize preferredSize() const;
    void paint(QPainter& painter) const;
    /// Paints through a block painter's graphics, in its foreground colour (so a difference
    /// colour of the block reaches the text too).
    void paint(Graphics& graphics) const override;
    /// Forgets the split lines; the next use splits again.
    void invalidate();

    /// The text's lines, split at every line break.
    static QStringList splitLines(const QString& text);

private:
    void validate() const;
    /// The top of the first line.
    int firstLineTop() const;

    QString m_text;
    QFont m_font;
    QColor m_foreground = Qt::black;
    QRect m_bounds;
    int m_alignment;
    bool m_visible = true;
    bool m_verticallyCentred = false;
    mutable bool m_valid = false;
    mutable QStringList m_lines;
    /// The lines laid out at the first paint and drawn again at every later one (laid out anew
    /// only when the zoom changes).
    mutable std::vector<QStaticText> m_laidOut;
    mutable std::vector<int> m_widths;
    mutable std::vector<int> m_offsets;
    mutable int m_lineHeight = 0;
};

} // namespace Kelvane::BlockDiagram
