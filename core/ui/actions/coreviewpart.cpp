/*
 * Opens a named tool window as an editor part, or activates the one already open.
 * showInActiveWindow picks a window and queues the work there; openOrActivate then searches the
 * active page by part name before it opens an editor with a fresh PartInput. The search depends on
 * init having given the part its name, so the name passed to showInActiveWindow must equal the one
 * passed to the constructor.
 */
#include "coreviewpart.h"

#include <core/services/failures/checks.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>
#include <platform/workbench/partinitfailure.h>
#include <platform/workbench/partsite.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <QPointer>

namespace Kelvane::Ui {

const QString PartInput::NAME = QStringLiteral("Kelvane view");

namespace {

/// Activates the open part of the name in the window's active page, or opens one.
void openOrActivate(Workbench::WorkbenchWindow* window, const QString& name, const QString& toolTip,
                    const QString& editorId)
{
    Workbench::WorkbenchPage* page = window->getActivePage();
    try {
        for (const Workbench::EditorReference& reference : page->getEditorReferences()) {
            // The match is exact and the first one wins. A part whose name differs, even in case,
            // is passed over and openEditor is called instead.
            if (reference.getPartName() == name) {
                page->activate(reference.getEditor(true));
                return;
            }
        }
        page->openEditor(std::make_unique<PartInput>(toolTip), editorId);
    } catch (const Workbench::PartInitFailure&) {
        // Only a PartInitFailure ends here, and current_exception needs the active handler; other
        // exceptions leave the queued call.
        showProblemUnder(window, std::current_exception());
    }
}

} // namespace

CoreViewPart::CoreViewPart(const QString& name, const QString& imageKey)
    : m_name(name)
    , m_imageKey(imageKey)
{ }

CoreViewPart::~CoreViewPart() = default;

void CoreViewPart::init(Workbench::PartSite& site, std::unique_ptr<Workbench::EditorInput> input)
{
    setSite(&site);
    setInput(std::move(input));
    setPartName(m_name);
    setTitleImage(QIcon(NamedResource::coreImage(m_imageKey)));
}

void CoreViewPart::setFocus() { }

void CoreViewPart::doSave() { }

void CoreViewPart::doSaveAs() { }

bool CoreViewPart::isDirty() const
{
    return false;
}

bool CoreViewPart::isSaveAsAllowed() const
{
    return false;
}

void CoreViewPart::showInActiveWindow(const QString& name, const QString& toolTip,
                                      const QString& editorId)
{
    Workbench::Workbench* workbench = Workbench::Workbench::instance();
    Workbench::WorkbenchWindow* window
        = workbench ? workbench->getActiveWorkbenchWindow() : nullptr;
    if (!window) {
        // A null workbench counts as one without windows, so both cases throw here, in the
        // caller's own stack, before anything is queued.
        const auto windows = workbench ? workbench->getWorkbenchWindows()
                                       : std::vector<Workbench::WorkbenchWindow*>();
        if (windows.empty())
            throw Core::Checks::badIndex(0);
        window = windows.front();
    }
    // The window may be destroyed before the event loop reaches the queued call, hence the guarded
    // pointer. The strings are captured by value because the caller's references may be gone by
    // then.
    QPointer<Workbench::WorkbenchWindow> target = window;
    QMetaObject::invokeMethod(
        window,
        [target, name, toolTip, editorId] {
            if (target)
                openOrActivate(target.data(), name, toolTip, editorId);
        },
        Qt::QueuedConnection);
}

PartInput::PartInput(const QString& toolTip)
    : m_toolTip(toolTip)
{ }

PartInput::~PartInput() = default;

bool PartInput::exists() const
{
    return false;
}

QIcon PartInput::getImageDescriptor() const
{
    return {};
}

QString PartInput::getName() const
{
    return NAME;
}

QString PartInput::getToolTipText() const
{
    return m_toolTip;
}

} // namespace Kelvane::Ui
