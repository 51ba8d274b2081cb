#pragma once

#include <core/ui/ui_export.h>

#include <QObject>
#include <QPointer>

#include <map>
#include <vector>

class QAction;
class QKeyEvent;
class QWidget;

namespace Kelvane::Ui {

/// Makes action shortcuts work anywhere in a window or panel, whatever control has the
/// focus and whether or not the action sits in a menu: it maps accelerator values to
/// actions and, installed on a scope, runs the actions of each key press made in it.
///
/// Each accelerator has at most one exclusive action, run only while enabled, and any
/// number of shared actions, all run in registration order. A key press runs them once and
/// is consumed, so the focused control does not act on it as well. An action whose shortcut
/// Qt already handled in that window does not reach the registry, so it still runs once.
///
/// Typing stays with text inputs (editable line, plain and rich text edits, spin boxes and
/// editable combo boxes): while one has the focus, the registry leaves it its standard
/// editing keys (undo, copy, word moves and the like) and every key held without Ctrl or
/// Alt, function keys apart. A shifted punctuation key also matches the accelerator of its
/// character without Shift and of its US key with Shift (Ctrl+Shift+= for the '+' that
/// Ctrl+Shift+= reports). The registry does not own its actions; a deleted action is
/// skipped. UI thread only.
class KELVANE_CORE_UI_EXPORT AcceleratorRegistry : public QObject
{
    Q_OBJECT

public:
    explicit AcceleratorRegistry(QObject* parent = nullptr);
    ~AcceleratorRegistry() override;

    /// Registers the action exclusively under its accelerator; nothing for accelerator 0.
    /// Another action under the same accelerator is an illegal argument.
    void registerAction(QAction* action);
    /// Appends the action to the shared actions of its accelerator (also twice).
    void addShared(QAction* action);
    /// Runs the actions of the key press's accelerator (the first of its candidate values
    /// that has an action to run). True, with the event accepted, when an action ran.
    bool handleEvent(QKeyEvent* event);
    /// Runs the actions of the accelerator value; true when an action ran.
    bool handleKey(int accelerator);
    /// Removes the exclusive registration; an illegal argument when the action is not the
    /// one registered under its accelerator. Nothing for accelerator 0.
    void unregister(QAction* action);
    /// Removes the first shared registration of the action; a CoreFailure when its
    /// accelerator has no shared actions at all.
    void removeShared(QAction* action);

    /// Acts on the key presses made in `scope` (a window or a panel) and below it, until
    /// the scope is gone or uninstalled.
    void install(QWidget* scope);
    void uninstall(QWidget* scope);

    /// The application-wide registry, made on first use; the application installs it on
    /// its main window.
    static AcceleratorRegistry& sharedRegistry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInScope(const QWidget* receiver) const;
    /// True when the accelerator has an action that its key would run.
    bool hasRunnable(int accelerator) const;

    std::map<int, QPointer<QAction>> m_exclusive;
    std::map<int, std::vector<QPointer<QAction>>> m_shared;
    std::vector<QPointer<QWidget>> m_scopes;
    bool m_filtering = false;
};

} // namespace Kelvane::Ui
