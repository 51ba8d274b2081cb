/*
 * Turns the activation signals of a workbench window and its page into calls on comparison panels.
 * Each signal's part is asked for its panel through getAdapter(), so parts without one are passed
 * over. The panel's own isActive() is the only state consulted, which keeps activate() and
 * deactivate() strictly alternating.
 */
#include "comparisonpartlistener.h"

#include "comparisonpanel.h"

#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchpart.h>
#include <platform/workbench/workbenchwindow.h>

namespace Kelvane::Compare {

namespace {

ComparisonPanel* panelOf(const Workbench::WorkbenchPart* part)
{
    return part
        ? qobject_cast<ComparisonPanel*>(part->getAdapter(ComparisonPanel::staticMetaObject))
        : nullptr;
}

} // namespace

ComparisonPartListener::ComparisonPartListener(Workbench::WorkbenchWindow& window)
    : QObject(&window)
    , m_window(&window)
{
    if (Workbench::WorkbenchPage* page = window.getActivePage()) {
        connect(page, &Workbench::WorkbenchPage::partActivated, this,
                &ComparisonPartListener::partActivated);
        connect(page, &Workbench::WorkbenchPage::partDeactivated, this,
                &ComparisonPartListener::partDeactivated);
    }
    connect(&window, &Workbench::WorkbenchWindow::activated, this,
            &ComparisonPartListener::windowActivated);
}

ComparisonPartListener::~ComparisonPartListener() = default;

ComparisonPartListener& ComparisonPartListener::of(Workbench::WorkbenchWindow& window)
{
    if (auto* listener
        = window.findChild<ComparisonPartListener*>(QString(), Qt::FindDirectChildrenOnly))
        return *listener;
    return *new ComparisonPartListener(window);
}

void ComparisonPartListener::partActivated(Workbench::WorkbenchPart* part)
{
    // The check is needed because activate() throws on an active panel, and the same activation
    // can arrive twice: from the page's signal and from ComparisonPart::createPartControl().
    if (ComparisonPanel* panel = panelOf(part); panel && !panel->isActive())
        panel->activate();
}

void ComparisonPartListener::partDeactivated(Workbench::WorkbenchPart* part)
{
    // The panel may be inactive already, and deactivate() would throw.
    if (ComparisonPanel* panel = panelOf(part); panel && panel->isActive())
        panel->deactivate();
}

void ComparisonPartListener::windowActivated()
{
    Workbench::WorkbenchPage* page = m_window ? m_window->getActivePage() : nullptr;
    ComparisonPanel* panel = page ? panelOf(page->getActivePart()) : nullptr;
    // An inactive panel is skipped, as its own activate() will call onActivated() later.
    if (panel && panel->isActive()) {
        // ActivationAware is not a QObject class, so qobject_cast can't find it; a panel that
        // doesn't implement it gives null and hears nothing.
        if (auto* aware = dynamic_cast<ActivationAware*>(panel))
            aware->onActivated();
    }
}

} // namespace Kelvane::Compare
