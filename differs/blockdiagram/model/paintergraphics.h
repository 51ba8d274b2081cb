#pragma once

#include "blockappearance.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QColor>
#include <QStringList>

class QPainter;

namespace Kelvane::BlockDiagram {

/// Draws on a QPainter: outlines with a one-pixel pen in the foreground colour (a rectangle
/// of width w covers w + 1 pixels, as the painters expect), fills in the background colour,
/// texts in the painter's font. The painter's state is restored when this object goes.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PainterGraphics : public Graphics
{
public:
    explicit PainterGraphics(QPainter& painter);
    ~PainterGraphics() override;
    PainterGraphics(const PainterGraphics&) = delete;
    PainterGraphics& operator=(const PainterGraphics&) = delete;

    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRectangle(int x, int y, int width, int height) override;
    void drawRoundRectangle(int x, int y, int width, int height, int arcWidth,
                            int arcHeight) override;
    void drawOval(int x, int y, int width, int height) override;
    void drawArc(int x, int y, int width, int height, int start, int extent) override;
    void drawPolyline(const std::vector<QPoint>& points) override;
    void drawPolygon(const std::vector<QPoint>& points) override;
    void translate(int dx, int dy) override;
    void fillRectangle(int x, int y, int width, int height) override;
    void fillOval(int x, int y, int width, int height) override;
    void drawText(const QString& text, int x, int y) override;
    void setFont(const QFont& font) override;
    QColor foreground() const override;
    QColor background() const override { return m_background; }
    void setForeground(const QColor& colour) override;
    void setBackground(const QColor& colour) override { m_background = colour; }

private:
    QPainter& m_painter;
    QColor m_background;
};

/// Records what is drawn, one text per operation ("polyline 1,1 5,5", "fillRectangle 0 0 10 10
/// #ff0000"), for tests and tools. Starts black on white.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT RecordingGraphics : public Graphics
{
public:
    RecordingGraphics();
    ~RecordingGraphics() override;

    const QStringList& operations() const { return m_operations; }
    void clear() { m_operations.clear(); }

    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRectangle(int x, int y, int width, int height) override;
    void drawRoundRectangle(int x, int y, int width, int height, int arcWidth,
                            int arcHeight) override;
    void drawOval(int x, int y, int width, int height) override;
    void drawArc(int x, int y, int width, int height, int start, int extent) override;
    void drawPolyline(const std::vector<QPoint>& points) override;
    void drawPolygon(const std::vector<QPoint>& points) override;
    void translate(int dx, int dy) override;
    void fillRectangle(int x, int y, int width, int height) override;
    void fillOval(int x, int y, int width, int height) override;
    void drawText(const QString& text, int x, int y) override;
    /// Records "font FAMILY POINTSIZE".
    void setFont(const QFont& font) override;
    QColor foreground() const override { return m_foreground; }
    QColor background() const override { return m_background; }
    void setForeground(const QColor& colour) override;
    void setBackground(const QColor& colour) override;

private:
    void record(const QString& name, std::initializer_list<int> numbers);

    QStringList m_operations;
    QColor m_foreground;
    QColor m_background;
};

} // namespace Kelvane::BlockDiagram
