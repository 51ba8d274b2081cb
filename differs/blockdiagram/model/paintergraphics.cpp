/*
 * Sends one set of drawing calls either to a QPainter or into a list of texts. PainterGraphics
 * saves the painter's state when built and restores it when destroyed, so the pen, brush, font and
 * origin it changes in between are undone; other saves on that painter must be paired within this
 * span. RecordingGraphics draws nothing: it appends to m_operations in call order and holds its
 * colours aside, writing the background into the fills.
 */
#include "paintergraphics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace Kelvane::BlockDiagram {

namespace {

// A comma joins the two coordinates of a point, unlike the blanks between the numbers of record.
// An empty list gives the name alone.
QString pointsText(const QString& name, const std::vector<QPoint>& points)
{
    QString text = name;
    for (const QPoint& p : points)
        text += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
    return text;
}

} // namespace

// --- PainterGraphics ------------------------------------------------------------------------

PainterGraphics::PainterGraphics(QPainter& painter)
    : m_painter(painter)
    , m_background(painter.background().color())
{
    // Must come before the pen and brush change, since the destructor's restore returns to this
    // point.
    m_painter.save();
    // A new pen takes over just the colour, so a dashed or wider pen of the caller does not reach
    // the outlines.
    QPen pen(m_painter.pen().color());
    pen.setWidth(1);
    m_painter.setPen(pen);
    // A brush left by the caller would fill the rectangles, ovals and polygons that are meant as
    // outlines.
    m_painter.setBrush(Qt::NoBrush);
}

PainterGraphics::~PainterGraphics()
{
    m_painter.restore();
}

void PainterGraphics::drawLine(int x1, int y1, int x2, int y2)
{
    m_painter.drawLine(x1, y1, x2, y2);
}

void PainterGraphics::drawRectangle(int x, int y, int width, int height)
{
    m_painter.drawRect(x, y, width, height);
}

void PainterGraphics::drawRoundRectangle(int x, int y, int width, int height, int arcWidth,
                                         int arcHeight)
{
    // The arcs are whole diameters and Qt takes radii; dividing by 2.0 keeps an odd arc exact, so
    // 5 gives 2.5.
    m_painter.drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2.0, arcHeight / 2.0);
}

void PainterGraphics::drawOval(int x, int y, int width, int height)
{
    m_painter.drawEllipse(x, y, width, height);
}

void PainterGraphics::drawArc(int x, int y, int width, int height, int start, int extent)
{
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock as well.
    m_painter.drawArc(x, y, width, height, start * 16, extent * 16);
}

void PainterGraphics::drawPolyline(const std::vector<QPoint>& points)
{
    m_painter.drawPolyline(points.data(), int(points.size()));
}

void PainterGraphics::drawPolygon(const std::vector<QPoint>& points)
{
    m_painter.drawPolygon(points.data(), int(points.size()));
}

void PainterGraphics::translate(int dx, int dy)
{
    m_painter.translate(dx, dy);
}

void PainterGraphics::fillRectangle(int x, int y, int width, int height)
{
    m_painter.fillRect(x, y, width, height, m_background);
}

void PainterGraphics::fillOval(int x, int y, int width, int height)
{
    // drawEllipse fills with the brush, so pen and brush change for this one call. Without the
    // restore, later outlines would have no pen.
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_background);
    m_painter.drawEllipse(x, y, width, height);
    m_painter.restore();
}

void PainterGraphics::drawText(const QString& text, int x, int y)
{
    // The caller gives the top of the text, QPainter wants the baseline: y 10 with an ascent of 12
    // draws at 22. The ascent is that of the font now set, so setFont goes first.
    m_painter.drawText(x, y + QFontMetrics(m_painter.font()).ascent(), text);
}

void PainterGraphics::setFont(const QFont& font)
{
    m_painter.setFont(font);
}

QColor PainterGraphics::foreground() const
{
    return m_painter.pen().color();
}

void PainterGraphics::setForeground(const QColor& colour)
{
    // Changing a copy of the current pen keeps its width.
    QPen pen = m_painter.pen();
    pen.setColor(colour);
    m_painter.setPen(pen);
}

// --- RecordingGraphics ------------------------------------------------------------------------

RecordingGraphics::RecordingGraphics()
    : m_foreground(Qt::black)
    , m_background(Qt::white)
{ }

RecordingGraphics::~RecordingGraphics() = default;

void RecordingGraphics::record(const QString& name, std::initializer_list<int> numbers)
{
    QString text = name;
    for (const int number : numbers)
        text += QLatin1Char(' ') + QString::number(number);
    m_operations.append(text);
}

void RecordingGraphics::drawLine(int x1, int y1, int x2, int y2)
{
    record(QStringLiteral("line"), {x1, y1, x2, y2});
}

void RecordingGraphics::drawRectangle(int x, int y, int width, int height)
{
    record(QStringLiteral("rectangle"), {x, y, width, height});
}

void RecordingGraphics::drawRoundRectangle(int x, int y, int width, int height, int arcWidth,
                                           int arcHeight)
{
    record(QStringLiteral("roundRectangle"), {x, y, width, height, arcWidth, arcHeight});
}

void RecordingGraphics::drawOval(int x, int y, int width, int height)
{
    record(QStringLiteral("oval"), {x, y, width, height});
}

void RecordingGraphics::drawArc(int x, int y, int width, int height, int start, int extent)
{
    record(QStringLiteral("arc"), {x, y, width, height, start, extent});
}

void RecordingGraphics::drawPolyline(const std::vector<QPoint>& points)
{
    m_operations.append(pointsText(QStringLiteral("polyline"), points));
}

void RecordingGraphics::drawPolygon(const std::vector<QPoint>& points)
{
    m_operations.append(pointsText(QStringLiteral("polygon"), points));
}

void RecordingGraphics::translate(int dx, int dy)
{
    // Recorded but not applied: later coordinates stay as the caller gave them.
    record(QStringLiteral("translate"), {dx, dy});
}

void RecordingGraphics::fillRectangle(int x, int y, int width, int height)
{
    record(QStringLiteral("fillRectangle"), {x, y, width, height});
    // Extends the entry that record has just appended. The colour is written as #rrggbb, without
    // its alpha.
    m_operations.last() += QLatin1Char(' ') + m_background.name();
}

void RecordingGraphics::fillOval(int x, int y, int width, int height)
{
    record(QStringLiteral("fillOval"), {x, y, width, height});
    m_operations.last() += QLatin1Char(' ') + m_background.name();
}

void RecordingGraphics::drawText(const QString& text, int x, int y)
{
    record(QStringLiteral("text"), {x, y});
    m_operations.last() += QLatin1Char(' ') + text;
}

void RecordingGraphics::setFont(const QFont& font)
{
    // A font sized in pixels has a point size of -1, and is recorded so.
    m_operations.append(QStringLiteral("font %1 %2").arg(font.family()).arg(font.pointSize()));
}

void RecordingGraphics::setForeground(const QColor& colour)
{
    // Leaves no entry in the list; foreground() is where the change shows.
    m_foreground = colour;
}

void RecordingGraphics::setBackground(const QColor& colour)
{
    m_background = colour;
}

} // namespace Kelvane::BlockDiagram
