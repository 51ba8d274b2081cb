#pragma once

#include <core/ui/ui_export.h>

#include <QList>

class QAction;
class QToolBar;
class QWidget;

namespace Kelvane::Ui {

/// Keys of a panel's actions act on that panel only: an action put on a panel gets
/// Qt::WidgetWithChildrenShortcut, so its key runs it while the focus is in the panel, and
/// never from another panel of the window (where the same key may mean the same command for
/// another view), from another window or behind a modal dialog. A tool bar's own widget
/// cannot carry that scope, since the focus is rarely in the tool bar. UI thread only.
class KELVANE_CORE_UI_EXPORT PanelShortcuts
{
public:
    PanelShortcuts() = delete;

    static void attach(QWidget& panel, const QList<QAction*>& actions);
    /// Takes the actions off the panel; they stay wherever else they are shown.
    static void detach(QWidget& panel, const QList<QAction*>& actions);
    /// Scopes every action that the tool bar shows, now and later, to the panel, and takes
    /// it off the panel again when the tool bar drops it.
    static void follow(QToolBar& toolBar, QWidget& panel);
};

} // namespace Kelvane::Ui
