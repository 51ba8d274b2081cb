#pragma once

#include <core/ui/actions/coreviewpart.h>
#include <core/ui/ui_export.h>

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QTextEdit;
class QTimer;
class QWidget;

namespace Kelvane::Workbench {
class Workbench;
}

namespace Kelvane::Ui {

class ColorCache;

/// A developer's window on the program's own widgets: while it follows the pointer, the
/// widget under it and all its ancestors are painted in signal colours, one per nesting
/// depth, and the text describes the widget, its children, its siblings and its ancestors
/// with their layouts, each in the colour it is painted with. Alt+Shift+'.' switches the
/// following off and on in any window while the view is open. UI thread only.
class KELVANE_CORE_UI_EXPORT WidgetDumpView : public CoreViewPart
{
    Q_OBJECT

public:
    static const QString ID;
    static const QString TITLE;
    static const QString IMAGE_KEY;
    /// How often the pointer is looked at while the view follows it.
    static constexpr int POLL_MS = 100;
    /// The number of signal colours; deeper ancestors use them again.
    static constexpr int DEPTH_COLORS = 12;

    WidgetDumpView();
    ~WidgetDumpView() override;

    /// Registers the view's editor with the workbench.
    static void install(Workbench::Workbench& workbench);
    /// Brings the view to the front in the active window, opening it when needed.
    static void showWidgetDump();

    void createPartControl(QWidget* parent) override;
    void setFocus() override;

    /// The signal colour of a nesting depth (0 for the widget itself).
    static QColor depthColor(int depth);
    /// The widget's window flags and, for frames, shape and shadow, by their names.
    virtual QString styleText(const QWidget& widget) const;
    /// Where the widget sits in its parent's layout (grid cell and span, or stretch) and
    /// its size policy.
    static QString layoutData(const QWidget& widget);
    /// The kind, margins and spacing of the widget's own layout.
    static QString layoutText(const QWidget& widget);
    /// The "window handle" of the dump: the object's address, which names it without
    /// making it native.
    static quintptr handleOf(const QWidget& widget);

    /// Describes and paints the widget as the poll does when the pointer is over it; null
    /// clears. The same widget as last time changes nothing.
    void dumpWidget(QWidget* widget);
    /// Gives every painted widget its palette and background filling back.
    void restoreColors();

    QTextEdit* text() const { return m_text; }
    QAction* toggle() const { return m_toggle; }
    /// Whether the pointer is being followed now.
    bool isPolling() const;

private:
    struct Saved
    {
        QPointer<QWidget> widget;
        QPalette palette;
        bool ownPalette = false;
        bool autoFill = false;
    };
    class KeyFilter;
    class VisibilityWatch;

    void highlight(int depth, QWidget& widget);
    void poll();
    void updatePolling();
    void append(const QString& text, const QColor& color);

    QPointer<QWidget> m_own; // the view's own widgets, never painted
    QTextEdit* m_text = nullptr;
    QAction* m_toggle = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<ColorCache> m_colors;
    std::vector<Saved> m_saved;
    quintptr m_lastHandle = 0;
};

} // namespace Kelvane::Ui
