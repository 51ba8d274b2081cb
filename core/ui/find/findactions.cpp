/*
 * Runs one shared find command and the dialog it opens. Focus changes reach the action through
 * FocusForwarder or followTextFocus() and set its current target; run() picks the window, reuses
 * or replaces the dialog holder, binds the target and opens the dialog. The action and the holder
 * are shared by the whole process, and sharedFindAction() has to come first, since the forwarding
 * functions do nothing without the action. Targets are kept as plain pointers, so each must pass
 * through forgetTarget() when it dies.
 */
#include "findactions.h"

#include "findreplacedialog.h"
#include "findreplacemessages.h"
#include "findtarget.h"

#include <core/ui/actions/keystroke.h>
#include <core/ui/actions/keystroketext.h>
#include <core/ui/resources/namedresource.h>

#include "textfindtarget.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>

namespace Kelvane::Ui {

const QString FindActions::FIND_TEXT = QStringLiteral("Find/Replace...");
const QString FindActions::FIND_IMAGE = QStringLiteral("find.svg");

namespace {

// Both are owned elsewhere, the action by the application and the holder by its dialog; these
// pointers turn null when their objects are deleted.
QPointer<FindAction> s_findAction;
QPointer<FindDialogHolder> s_holder;

/// Hands a target to the shared action when its widget gains the focus.
class FocusForwarder : public QObject
{
public:
    FocusForwarder(QWidget& widget, FindTarget& target)
        : QObject(&widget)
        , m_target(target)
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            FindActions::forwardToTarget(&m_target);
        return QObject::eventFilter(watched, event);
    }

private:
    // forgetTarget() does not reach this reference, so the target must live as long as the widget
    // can gain the focus.
    FindTarget& m_target;
};

} // namespace

// Every target tells the places that keep it when it goes.
FindTarget::~FindTarget()
{
    // Only the address is of use here: the derived part of the target is already destroyed, so
    // nothing may call its overrides any more.
    FindActions::forgetTarget(this);
}

FindDialogHolder::FindDialogHolder(QWidget* shell)
{
    m_dialog = new FindReplaceDialog(shell);
    // The dialog owns its holder, so deleting the dialog deletes both, and nobody else may delete
    // the holder.
    setParent(m_dialog);
    m_dialog->buildDialog();
    connect(m_dialog, &QObject::destroyed, this, [this] { widgetDisposed(); });
}

FindDialogHolder::~FindDialogHolder() = default;

void FindDialogHolder::checkShell(QWidget* shell)
{
    if (!m_dialog || m_dialog->parentWindow() == shell)
        return;
    // Given up before the dialog closes, so that run() sees no shared holder and makes one for the
    // new window at once.
    if (s_holder == this)
        s_holder = nullptr;
    m_dialog->storeSettings();
    m_dialog->closeDialog();
}

FindReplaceDialog* FindDialogHolder::dialog() const
{
    return m_dialog;
}

void FindDialogHolder::widgetDisposed()
{
    if (s_holder == this)
        s_holder = nullptr;
    m_dialog = nullptr;
}

FindAction::FindAction(const MessageBundle& bundle, const QString& prefix, QObject* parent)
    : ResourceAction(bundle, prefix, parent)
{
    connect(this, &QAction::triggered, this, [this] { run(); });
}

FindAction::~FindAction() = default;

FindDialogHolder* FindAction::holder()
{
    return s_holder;
}

void FindAction::setHolder(FindDialogHolder* holder)
{
    s_holder = holder;
}

void FindAction::run()
{
    // Never behind a modal dialog.
    if (QApplication::activeModalWidget())
        return;
    // The command belongs to the window it came from.
    QWidget* active = QApplication::activeWindow();
    // When the find dialog itself is active, the last window is kept; otherwise the dialog would
    // be taken for its own parent and checkShell() would close it.
    if (active && !qobject_cast<FindReplaceDialog*>(active))
        m_shell = active;
    if (s_holder)
        s_holder->checkShell(m_shell);
    // Tested again because checkShell() may just have cleared the shared holder.
    if (!s_holder)
        s_holder = new FindDialogHolder(m_shell);
    FindReplaceDialog* dialog = s_holder->dialog();
    if (!dialog)
        return;
    if (m_target)
        dialog->bindTarget(m_target, m_target->isEditable(), true);
    dialog->openDialog();
}

void FindAction::setShell(QWidget* shell)
{
    m_shell = shell;
    // A shortcut works only in a widget that has the action. Earlier windows keep it too, and
    // run() then switches to the one that is active.
    if (shell && !shell->actions().contains(this))
        shell->addAction(this);
}

void FindAction::update() { }

void FindAction::setTarget(FindTarget* target)
{
    m_target = target;
    // The null test comes before isEditable(), so clearing the target binds the dialog to nothing,
    // as not editable. The last argument is false to keep the find text; run() passes true.
    if (s_holder && s_holder->dialog())
        s_holder->dialog()->bindTarget(target, target && target->isEditable(), false);
}

void FindActions::sharedFindAction()
{
    if (s_findAction)
        return;
    auto* action
        = new FindAction(FindReplaceMessages::bundle(), FindReplaceMessages::ACTION_PREFIX, qApp);
    action->setIcon(NamedResource::coreImageDescriptor(FIND_IMAGE));
    action->setText(FIND_TEXT);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // A key of the window the action is installed in, used up by it.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(FIND_TEXT + QStringLiteral(" [")
                       + KeyStrokeText::formatKeyStroke(KeyStroke::CTRL | 'f') + u']');
    s_findAction = action;
}

FindAction* FindActions::findAction()
{
    return s_findAction;
}

FindAction* FindActions::setFindShell(QWidget* shell)
{
    if (s_findAction)
        s_findAction->setShell(shell);
    return s_findAction;
}

void FindActions::forwardToTarget(FindTarget* target)
{
    if (s_findAction)
        s_findAction->setTarget(target);
}

void FindActions::forwardOnFocus(QWidget& widget, FindTarget& target)
{
    new FocusForwarder(widget, target);
    // A widget that already has the focus sends no FocusIn until it loses and regains it, so its
    // target is handed over now.
    if (widget.hasFocus())
        forwardToTarget(&target);
}

void FindActions::followTextFocus()
{
    static bool s_following = false;
    if (s_following)
        return;
    s_following = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        auto* edit = qobject_cast<QPlainTextEdit*>(now);
        // Edits in other windows, the find dialog's own included, are passed over, so that typing
        // there does not replace the target.
        if (!edit || !s_findAction || !s_findAction->shell()
            || edit->window() != s_findAction->shell()->window())
            return;
        // A new target forwards itself, since its edit has the focus.
        TextFindTarget::attach(*edit);
    });
}

void FindActions::forgetTarget(FindTarget* target)
{
    // The dialogs first, so that rebinding never reaches the target that is going.
    FindReplaceDialog::targetDestroyed(target);
    if (s_findAction && s_findAction->target() == target)
        s_findAction->setTarget(nullptr);
}

} // namespace Kelvane::Ui
