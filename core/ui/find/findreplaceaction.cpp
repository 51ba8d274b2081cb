/*
 * Opens the find dialog for a workbench part or for a fixed window with its own target. update()
 * works out the target and enables the action; run() takes the shared holder for its kind,
 * replaces it if it belongs to another window, then binds and opens the dialog. A holder made for
 * a part also listens to its page and rebinds the dialog as other parts become active. The two
 * kinds have separate holders, so a fixed window's dialog is not rebound by part changes.
 */
#include "findreplaceaction.h"

#include "findreplacedialog.h"
#include "findtarget.h"

#include <core/services/failures/failures.h>
#include <platform/workbench/partsite.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchpart.h>
#include <platform/workbench/workbenchwindow.h>

namespace Kelvane::Ui {

namespace {

QPointer<DialogHolder> s_partHolder;
QPointer<DialogHolder> s_windowHolder;

} // namespace

FindTargetSource::~FindTargetSource() = default;

// No value means the part has no say, and editFlagOf() then asks the target.
std::optional<bool> FindTargetSource::isInputModifiable() const
{
    return std::nullopt;
}

FindTarget* FindTargetSource::targetOf(Workbench::WorkbenchPart* part)
{
    // A null part gives a null source, so callers may pass whatever the page reports as active.
    auto* source = dynamic_cast<FindTargetSource*>(part);
    return source ? source->findTarget() : nullptr;
}

bool FindTargetSource::editFlagOf(Workbench::WorkbenchPart* part, FindTarget* target)
{
    if (!target)
        return false;
    // The part's answer outranks the target's: an editable target in a part that reports false is
    // bound as read-only.
    if (auto* source = dynamic_cast<FindTargetSource*>(part)) {
        if (const std::optional<bool> modifiable = source->isInputModifiable())
            return *modifiable;
    }
    return target->isEditable();
}

DialogHolder::DialogHolder(QWidget* window)
{
    makeDialog(window);
}

DialogHolder::DialogHolder(Workbench::PartSite& site)
{
    Workbench::WorkbenchWindow& window = site.getWorkbenchWindow();
    makeDialog(&window);
    Workbench::WorkbenchPage* page = window.getActivePage();
    m_page = page;
    if (page) {
        connect(page, &Workbench::WorkbenchPage::partActivated, this,
                [this](Workbench::WorkbenchPart* part) { partActivated(part); });
        // The signal reports later activations only, so the part that is active now is taken in by
        // hand.
        partActivated(page->getActivePart());
    }
}

DialogHolder::~DialogHolder() = default;

void DialogHolder::makeDialog(QWidget* window)
{
    m_dialog = new FindReplaceDialog(window);
    // From here on the dialog owns the holder; the shared pointers above only refer to it.
    setParent(m_dialog);
    m_dialog->buildDialog();
    connect(m_dialog, &QObject::destroyed, this, [this] { shellDisposed(); });
}

DialogHolder* DialogHolder::partHolder()
{
    return s_partHolder;
}

DialogHolder* DialogHolder::windowHolder()
{
    return s_windowHolder;
}

void DialogHolder::watch(Workbench::WorkbenchPart* part)
{
    if (part)
        connect(
            part, &QObject::destroyed, this, [this](QObject* gone) { partClosed(gone); },
            Qt::UniqueConnection);
}

void DialogHolder::partActivated(Workbench::WorkbenchPart* part)
{
    FindTarget* target = FindTargetSource::targetOf(part);
    watch(part);
    m_previousPart = m_currentPart;
    // Only a part that offers a target is remembered as current; one without a target leaves this
    // null.
    m_currentPart = target ? part : nullptr;
    // Moving between parts that share a target, or between parts without one, leaves the dialog's
    // binding alone.
    if (target == m_previousTarget)
        return;
    m_previousTarget = target;
    if (m_dialog)
        m_dialog->bindTarget(target, FindTargetSource::editFlagOf(part, target), false);
}

void DialogHolder::partClosed(QObject* part)
{
    // The part is already in its base destructor when it reports this, so it is compared by
    // address and not used.
    if (part == m_previousPart) {
        m_previousPart = nullptr;
        m_previousTarget = nullptr;
    }
    if (part == m_currentPart) {
        // Cleared first, so that partActivated() does not store the dying part as the previous
        // one. If its target was the last one bound, the null target differs from it and the
        // dialog is unbound.
        m_currentPart = nullptr;
        partActivated(nullptr);
    }
}

void DialogHolder::checkWindow(QWidget* window)
{
    if (!m_dialog || m_dialog->parentWindow() == window)
        return;
    // Both shared pointers are tested since a holder does not know which kind it is. They are
    // cleared before closing, so run() can make a new holder straight away.
    if (s_partHolder == this)
        s_partHolder = nullptr;
    if (s_windowHolder == this)
        s_windowHolder = nullptr;
    m_dialog->closeDialog();
}

void DialogHolder::shellDisposed()
{
    if (s_partHolder == this)
        s_partHolder = nullptr;
    if (s_windowHolder == this)
        s_windowHolder = nullptr;
    // Without this, the page could go on reporting activations to a holder that has lost its
    // dialog.
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = nullptr;
    m_dialog = nullptr;
    m_currentPart = nullptr;
    m_previousPart = nullptr;
    m_previousTarget = nullptr;
}

FindReplaceAction::FindReplaceAction(const MessageBundle& bundle, const QString& prefix,
                                     QWidget* fixedWindow, FindTarget* target)
    : ResourceAction(bundle, prefix)
{
    // Both are required because update() does not look for a target in this mode.
    if (!fixedWindow || !target)
        throw Core::UncheckedFailure(QStringLiteral("A window and a target are needed."));
    m_fixedWindow = fixedWindow;
    m_target = target;
    connect(this, &QAction::triggered, this, [this] { run(); });
    update();
}

FindReplaceAction::FindReplaceAction(const MessageBundle& bundle, const QString& prefix,
                                     Workbench::WorkbenchPart* part)
    : ResourceAction(bundle, prefix)
{
    if (!part)
        throw Core::UncheckedFailure(QStringLiteral("A part is needed."));
    m_part = part;
    connect(this, &QAction::triggered, this, [this] { run(); });
    update();
}

FindReplaceAction::FindReplaceAction(const MessageBundle& bundle, const QString& prefix,
                                     Workbench::WorkbenchWindow* window)
    : ResourceAction(bundle, prefix)
{
    // Null is accepted here: update() then finds no part and no target and leaves the action
    // disabled.
    m_workbenchWindow = window;
    connect(this, &QAction::triggered, this, [this] { run(); });
    update();
}

FindReplaceAction::~FindReplaceAction() = default;

void FindReplaceAction::update()
{
    // With a fixed window, the target given by the caller stays, and only the enabled state is
    // worked out again.
    if (!m_fixedWindow) {
        if (!m_part && m_workbenchWindow && m_workbenchWindow->getActivePage())
            m_part = m_workbenchWindow->getActivePage()->getActivePart();
        m_target = FindTargetSource::targetOf(m_part);
    }
    setEnabled(m_target && m_target->canFind());
}

void FindReplaceAction::setTarget(FindTarget* target)
{
    // For an action that works on a part this lasts until the next update(), which asks the part
    // again.
    m_target = target;
    setEnabled(m_target && m_target->canFind());
}

void FindReplaceAction::run()
{
    if (!m_target)
        return;
    DialogHolder* holder = nullptr;
    bool editable = false;
    if (m_fixedWindow) {
        if (s_windowHolder)
            s_windowHolder->checkWindow(m_fixedWindow);
        // Tested again because checkWindow() clears the shared holder when the dialog belonged to
        // another window; a matching one is reused.
        if (!s_windowHolder)
            s_windowHolder = new DialogHolder(m_fixedWindow.data());
        holder = s_windowHolder;
        editable = m_target->isEditable();
    } else {
        // A part without a site has no workbench window to put the dialog under.
        if (!m_part || !m_part->getSite())
            return;
        Workbench::PartSite& site = *m_part->getSite();
        if (s_partHolder)
            s_partHolder->checkWindow(&site.getWorkbenchWindow());
        if (!s_partHolder)
            s_partHolder = new DialogHolder(site);
        holder = s_partHolder;
        editable = FindTargetSource::editFlagOf(m_part, m_target);
    }
    if (!holder->dialog())
        return;
    // The holder may have bound another target since the last run, so this action's own is bound
    // before each opening.
    holder->dialog()->bindTarget(m_target, editable, true);
    holder->dialog()->openDialog();
}

} // namespace Kelvane::Ui
