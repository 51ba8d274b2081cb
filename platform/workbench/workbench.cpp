/*
 * Keeps the one workbench of the process, its editor and view factories and its open windows, and
 * ties their end to the event loop. The start builds a window through the advisors and listens for
 * its closed signal; that signal moves the window from the open list to the closed list and,
 * during a run, ends the loop once no open window is left. Closing and restarting go through the
 * same chain of window closes, so the return code has to be set before the last window goes.
 */
#include "workbench.h"

#include "preferencemanager.h"
#include "windowadvisor.h"
#include "windowconfigurer.h"
#include "workbenchadvisor.h"
#include "workbenchwindow.h"

#include <QApplication>
#include <QGuiApplication>

#include <stdexcept>

namespace Kelvane::Workbench {

namespace {

Workbench* s_instance = nullptr;

} // namespace

Workbench::Workbench(WorkbenchAdvisor& advisor, QObject* parent)
    : QObject(parent)
    , m_advisor(advisor)
    , m_preferences(std::make_unique<PreferenceManager>())
{
    // Checked before the pointer is set: a second workbench throws here and leaves the first one
    // registered, since the destructor of an object whose constructor threw does not run.
    if (s_instance)
        throw std::logic_error("A workbench exists already.");
    s_instance = this;
}

Workbench::~Workbench()
{
    // Also the closed windows whose deferred deletion has not run yet: nothing of the
    // workbench may outlive it.
    for (const auto& window : m_windows)
        delete window.data();
    for (const auto& window : m_closedWindows)
        delete window.data();
    s_instance = nullptr;
}

Workbench* Workbench::instance()
{
    return s_instance;
}

void Workbench::registerEditor(const QString& editorId, EditorFactory factory)
{
    // emplace leaves an existing entry alone, so the first factory stays in force when a duplicate
    // id throws.
    if (!m_editors.emplace(editorId, std::move(factory)).second)
        throw std::invalid_argument("An editor is registered twice: " + editorId.toStdString());
}

void Workbench::registerView(const QString& viewId, ViewFactory factory)
{
    if (!m_views.emplace(viewId, std::move(factory)).second)
        throw std::invalid_argument("A view is registered twice: " + viewId.toStdString());
}

Workbench::EditorFactory Workbench::editorFactory(const QString& editorId) const
{
    const auto found = m_editors.find(editorId);
    // An unknown id gives an empty std::function, which tests as false; callers must test it
    // before the call, as calling an empty one throws std::bad_function_call.
    return found == m_editors.end() ? EditorFactory() : found->second;
}

Workbench::ViewFactory Workbench::viewFactory(const QString& viewId) const
{
    const auto found = m_views.find(viewId);
    return found == m_views.end() ? ViewFactory() : found->second;
}

WorkbenchWindow* Workbench::start()
{
    if (!getWorkbenchWindows().empty())
        throw std::logic_error("The workbench has started already.");
    auto configurer = std::make_unique<WindowConfigurer>(*this);
    std::unique_ptr<WindowAdvisor> windowAdvisor = m_advisor.createWindowAdvisor(*configurer);
    windowAdvisor->preWindowOpen();
    // Taken before the configurer is moved into the window, which then owns the object this
    // reference still names.
    WindowConfigurer& settings = *configurer;
    auto* window = new WorkbenchWindow(*this, std::move(configurer), std::move(windowAdvisor));
    m_windows.emplace_back(window);
    // Connected before the window is filled and shown, so that a close during those steps is also
    // noticed.
    connect(window, &WorkbenchWindow::closed, this, [this, window] { windowClosed(window); });
    window->fillActionBars();
    window->resize(settings.getInitialSize());
    window->show();
    window->getWindowAdvisor().postWindowOpen();
    m_advisor.postStartup();
    return window;
}

int Workbench::run()
{
    // The workbench decides when the run ends: a problem dialog that is the last window
    // to close must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Clears a restart code that an earlier run may have left.
    m_returnCode = ReturnOk;
    start();
    m_running = true;
    const int result = QCoreApplication::exec();
    m_running = false;
    return result;
}

void Workbench::close(std::function<void(bool closed)> closed)
{
    // Guarded copies, because the list of open windows shrinks while the closes go on and a window
    // may be deleted between two answers.
    std::vector<QPointer<WorkbenchWindow>> windows;
    for (WorkbenchWindow* window : getWorkbenchWindows())
        windows.emplace_back(window);
    closeEach(std::move(windows), 0, std::move(closed));
}

void Workbench::closeEach(std::vector<QPointer<WorkbenchWindow>> windows, std::size_t next,
                          std::function<void(bool closed)> closed)
{
    // Windows deleted in the meantime count as closed. With A, null, B the call for index 1 skips
    // to 2 and closes B; index 3 then equals the size and reports true.
    while (next < windows.size() && !windows[next])
        ++next;
    if (next == windows.size()) {
        if (closed)
            closed(true);
        return;
    }
    // The reference is bound before the vector moves into the callback, after which windows[next]
    // could no longer be read.
    WorkbenchWindow& window = *windows[next];
    window.closeForWorkbench([self = QPointer<Workbench>(this), windows = std::move(windows), next,
                              closed = std::move(closed)](bool done) mutable {
        // The answer may come after the workbench has been destroyed; then nobody is told.
        if (!self)
            return;
        if (!done) {
            if (closed)
                closed(false);
            return;
        }
        self->closeEach(std::move(windows), next + 1, std::move(closed));
    });
}

void Workbench::restart()
{
    // Set first because the last window's close reads the code when it ends the loop; a refused
    // close puts ReturnOk back.
    m_returnCode = ReturnRestart;
    close([self = QPointer<Workbench>(this)](bool closed) {
        if (self && !closed)
            self->m_returnCode = ReturnOk;
    });
}

std::vector<WorkbenchWindow*> Workbench::getWorkbenchWindows() const
{
    std::vector<WorkbenchWindow*> windows;
    for (const auto& window : m_windows) {
        if (window)
            windows.push_back(window.data());
    }
    return windows;
}

WorkbenchWindow* Workbench::getActiveWorkbenchWindow() const
{
    QWidget* active = QApplication::activeWindow();
    // A dialog is not in the list, so the search climbs from it to the window of its parent: a
    // message box over a workbench window fails the first pass and finds that window on the
    // second.
    while (active) {
        for (const auto& window : m_windows) {
            if (window == active)
                return window.data();
        }
        QWidget* parent = active->parentWidget();
        active = parent ? parent->window() : nullptr;
    }
    return nullptr;
}

void Workbench::handleEventLoopException(std::exception_ptr failure)
{
    m_advisor.eventLoopException(std::move(failure));
}

void Workbench::windowClosed(WorkbenchWindow* window)
{
    // The window leaves the open list before the emptiness test below, or the last close would
    // never end the loop. The closed list keeps it reachable for the destructor until its deferred
    // deletion has run.
    std::erase_if(m_windows, [window](const auto& candidate) { return candidate == window; });
    std::erase_if(m_closedWindows, [](const auto& candidate) { return candidate.isNull(); });
    m_closedWindows.emplace_back(window);
    // Later, not now: the close may come from inside the window's own event handling.
    window->deleteLater();
    // Only a run's loop is ended: an exit without a running loop would make every later
    // event loop (any modal dialog) return at once.
    if (m_running && getWorkbenchWindows().empty())
        QCoreApplication::exit(m_returnCode);
}

} // namespace Kelvane::Workbench
