/*
 * Gives actions a shortcut scope of the panel they are put on, and takes them off again. Following
 * a tool bar attaches the actions it already has; an event filter then passes later additions and
 * removals on.
 */
#include "panelshortcuts.h"

#include <QAction>
#include <QActionEvent>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

namespace Kelvane::Ui {

namespace {

/// Mirrors a tool bar's actions onto its panel. A child of the tool bar.
class ToolBarFollower : public QObject
{
public:
    ToolBarFollower(QToolBar& toolBar, QWidget& panel)
        : QObject(&toolBar)
        , m_panel(&panel)
    {
        toolBar.installEventFilter(this);
        PanelShortcuts::attach(panel, toolBar.actions());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The panel may be destroyed before the tool bar, which leaves this pointer null.
        if (!m_panel)
            return false;
        if (event->type() == QEvent::ActionAdded)
            PanelShortcuts::attach(*m_panel, {static_cast<QActionEvent*>(event)->action()});
        else if (event->type() == QEvent::ActionRemoved)
            PanelShortcuts::detach(*m_panel, {static_cast<QActionEvent*>(event)->action()});
        // The tool bar still has to handle the event itself to update its buttons.
        return false;
    }

private:
    QPointer<QWidget> m_panel;
};

} // namespace

void PanelShortcuts::attach(QWidget& panel, const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        if (!action || action->isSeparator())
            continue;
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        panel.addAction(action);
    }
}

void PanelShortcuts::detach(QWidget& panel, const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        if (action)
            panel.removeAction(action);
    }
}

void PanelShortcuts::follow(QToolBar& toolBar, QWidget& panel)
{
    // Owned by the tool bar as its child, so no pointer is kept.
    new ToolBarFollower(toolBar, panel);
}

} // namespace Kelvane::Ui
