#pragma once

#include "resourceaction.h"

#include <core/ui/ui_export.h>

#include <QObject>
#include <QPointer>

namespace Kelvane::Ui {

class FindReplaceDialog;
class FindTarget;

/// Keeps the shared find dialog while it belongs to one parent window; drops it when it
/// closes or when the find command comes from another window. A child of its dialog.
class KELVANE_CORE_UI_EXPORT FindDialogHolder : public QObject
{
    Q_OBJECT
public:
    /// Makes the dialog under the window and builds it.
    explicit FindDialogHolder(QWidget* shell);
    ~FindDialogHolder() override;

    /// Closes the dialog when it belongs to another window than `shell`; the holder then
    /// stops being the shared one.
    virtual void checkShell(QWidget* shell);
    virtual FindReplaceDialog* dialog() const;
    /// The dialog's window was disposed.
    virtual void widgetDisposed();

private:
    QPointer<FindReplaceDialog> m_dialog;
};

/// The application's one find command (Ctrl+F, in the window it was installed in): opens
/// the shared find/replace dialog bound to the current target. UI thread only.
class KELVANE_CORE_UI_EXPORT FindAction : public ResourceAction
{
    Q_OBJECT
public:
    FindAction(const MessageBundle& bundle, const QString& prefix, QObject* parent);
    ~FindAction() override;

    /// Opens the dialog under the window; nothing while a modal dialog is up.
    virtual void run();
    /// The window the dialog opens under; the action's key works in that window.
    virtual void setShell(QWidget* shell);
    /// Nothing.
    virtual void update();
    /// The current target (null: none); an open dialog is rebound to it at once, keeping
    /// its find text.
    virtual void setTarget(FindTarget* target);

    FindTarget* target() const { return m_target; }
    QWidget* shell() const { return m_shell; }

    static FindDialogHolder* holder();
    static void setHolder(FindDialogHolder* holder);

private:
    QPointer<QWidget> m_shell;
    FindTarget* m_target = nullptr;
};

/// The shared find action.
class KELVANE_CORE_UI_EXPORT FindActions
{
public:
    FindActions() = delete;

    /// Makes the shared action once: label from the bundle, the core's find image, the
    /// accelerator Ctrl+F and the tool tip "Find/Replace... [Ctrl+F]".
    static void sharedFindAction();
    /// The shared action, or null.
    static FindAction* findAction();
    /// Sets the window of the shared action, which must exist; returns it.
    static FindAction* setFindShell(QWidget* shell);
    /// Hands the target to the shared action when it exists.
    static void forwardToTarget(FindTarget* target);
    /// Forgets the target wherever it is kept (it is being destroyed).
    static void forgetTarget(FindTarget* target);
    /// Hands the target to the shared action whenever the widget gains the focus; for the
    /// widget's life.
    static void forwardOnFocus(QWidget& widget, FindTarget& target);
    /// Makes every plain text edit of the shared action's window a find target when it
    /// gains the focus (the text panes), once per process. UI thread.
    static void followTextFocus();
    /// The fixed label of the shared action.
    static const QString FIND_TEXT;
    /// The core image of the shared action.
    static const QString FIND_IMAGE;
};

} // namespace Kelvane::Ui
