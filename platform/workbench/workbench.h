#pragma once

#include <platform/workbench/workbench_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Kelvane::Workbench {

class EditorPart;
class PreferenceManager;
class ViewPart;
class WorkbenchAdvisor;
class WorkbenchWindow;

/// The workbench: its windows, the registered editor and view kinds, the preference tree,
/// and the run of the application's event loop with the advisors' hooks. At most one exists
/// at a time (instance()). Owns its windows. UI thread only.
class KELVANE_WORKBENCH_EXPORT Workbench : public QObject
{
    Q_OBJECT

public:
    /// What run() returns after a normal close.
    static constexpr int ReturnOk = 0;
    /// What run() returns when the workbench closed to be started again.
    static constexpr int ReturnRestart = 23;

    using EditorFactory = std::function<std::unique_ptr<EditorPart>()>;
    using ViewFactory = std::function<std::unique_ptr<ViewPart>()>;

    /// The advisor must outlive the workbench.
    explicit Workbench(WorkbenchAdvisor& advisor, QObject* parent = nullptr);
    ~Workbench() override;

    /// The workbench that exists, or null.
    static Workbench* instance();

    /// Registers the editor kind opened under the id; an id is registered once.
    void registerEditor(const QString& editorId, EditorFactory factory);
    /// Registers the view kind opened under the id; an id is registered once.
    void registerView(const QString& viewId, ViewFactory factory);
    /// The factory of the id, or an empty one.
    EditorFactory editorFactory(const QString& editorId) const;
    ViewFactory viewFactory(const QString& viewId) const;

    /// Opens the first window through the advisors (window advisor, preWindowOpen, action
    /// bars, show, postWindowOpen) and then calls the advisor's postStartup. Returns the
    /// window. A workbench with an open window is not started again (std::logic_error).
    WorkbenchWindow* start();
    /// start(), then runs the event loop until the workbench closes; ReturnOk or
    /// ReturnRestart.
    int run();
    /// Closes every window, one after the other (editors still ask to save, without
    /// waiting for the answers); `closed` gets false when one stays open: at once when
    /// nothing is asked, else once the editors answered.
    void close(std::function<void(bool closed)> closed = {});
    /// Closes like close() and makes run() return ReturnRestart once it has closed.
    void restart();

    std::vector<WorkbenchWindow*> getWorkbenchWindows() const;
    /// The window that holds the application's active window, or null.
    WorkbenchWindow* getActiveWorkbenchWindow() const;
    PreferenceManager& getPreferenceManager() const { return *m_preferences; }
    WorkbenchAdvisor& getAdvisor() const { return m_advisor; }

    /// Hands a failure that escaped an event handler to the advisor; the loop goes on.
    /// The application's event delivery calls it.
    void handleEventLoopException(std::exception_ptr failure);

private:
    void windowClosed(WorkbenchWindow* window);
    /// Closes the windows from `next` on, each once the one before has closed.
    void closeEach(std::vector<QPointer<WorkbenchWindow>> windows, std::size_t next,
                   std::function<void(bool closed)> closed);

    WorkbenchAdvisor& m_advisor;
    std::unique_ptr<PreferenceManager> m_preferences;
    std::map<QString, EditorFactory> m_editors;
    std::map<QString, ViewFactory> m_views;
    std::vector<QPointer<WorkbenchWindow>> m_windows;
    std::vector<QPointer<WorkbenchWindow>> m_closedWindows;
    int m_returnCode = ReturnOk;
    bool m_running = false;
};

} // namespace Kelvane::Workbench
