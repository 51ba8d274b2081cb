#pragma once

#include <core/app/app_export.h>

#include <platform/application.h>

#include <core/compare/differ.h>

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QAction;

namespace Kelvane::Workbench {
class Workbench;
} // namespace Kelvane::Workbench

namespace Kelvane::Link {
class LinkRequest;
class LinkServer;
} // namespace Kelvane::Link

namespace Kelvane::App {

/// The application of Kelvane-desktop, which the core bundle contributes and the platform
/// runs once every bundle has started. Its start runs on the program's main thread, which
/// becomes the UI thread. It reads the command line first: a command line that another
/// running instance answers for is handed to it; otherwise it opens the main window and
/// returns when the window closes, or, asked to run without a window, serves the link on
/// standard output until its server stops.
class KELVANE_CORE_APP_EXPORT ApplicationEntry : public Platform::Application
{
public:
    /// What start returns after a normal end.
    static constexpr int EXIT_OK = 0;
    // When the workbench closed to be started again, start returns Application::EXIT_RESTART.
    /// What start returns when a forwarded command was refused or its conversation broke,
    /// and when a listener of the own user at the port file's port did not answer in time.
    static constexpr int EXIT_FORWARD_FAILED = 1;
    /// What start returns when the command line was refused or asked for the usage.
    static constexpr int EXIT_USAGE = -1;
    /// The first argument put in front of the program's arguments, and the command of a
    /// start without arguments.
    static const QString PROGRAM_ARGUMENT;
    static const QString DEFAULT_ARGUMENT;

    ApplicationEntry();
    ~ApplicationEntry() override;

    /// Parses the arguments (EXIT_USAGE when refused or for help); hands them to a running
    /// instance when one answers (EXIT_OK when it handled the command, else
    /// EXIT_FORWARD_FAILED), without creating any application-wide object or writing into
    /// the data folder; otherwise runs without a window when asked (runWithoutWindow) or
    /// runs the workbench window (runWorkbench), and returns its result.
    int start(const Platform::ApplicationContext& context) override;
    /// Closes the running workbench on the UI thread and returns once that has run, or once
    /// the workbench has gone meanwhile. Any thread. Without a running workbench: an
    /// UncheckedFailure.
    void stop() override;

    /// Creates the display (the application object) and the core's shared images, runs the
    /// workbench until it closes, and disposes of the display, also when the run fails.
    /// EXIT_RESTART when the workbench closed asking for a restart, else EXIT_OK. On the
    /// thread that is to be the UI thread, with no application object yet.
    int runWorkbench();
    /// Serves the link on standard output: creates the console server (its port file in
    /// the data folder), serves the request on a thread of its own, and runs an event loop
    /// on this thread, where the commands run, until the server has stopped and the request
    /// has been served. With the exit-after option the server stops at once. EXIT_OK, or
    /// EXIT_FORWARD_FAILED when the server can't be created.
    int runWithoutWindow();

    /// Opens a comparison of the entries: the differ is chosen on the calling thread, the
    /// opening runs later on the UI thread (the differ choice dialog when no differ takes
    /// them). Any thread. Without a running workbench: an UncheckedFailure, nothing posted.
    static void openComparison(const Compare::FileEntries& entries);
    /// openComparison over the items' entries; a CoreFailure on the way is shown in an error
    /// box and nothing opens.
    static void openComparisonForItems(const Compare::FileItems& items);
    /// Brings the main window to the front: out of the tray when it is hidden there.
    /// UI thread.
    static void refreshApplication();
    /// The main window's action that brings it back from the tray; null without a window.
    static QAction* restoreAction();
    static void setRestoreAction(QAction* action);

    /// Shows why a start with a window ends before its window: in a message box of its own,
    /// waited for, on the thread that would be the UI thread, with no application object
    /// yet.
    static void showRefusal(const QString& message);

    /// Copies the bitmaps of the context menu that ship with the program into the data
    /// folder's "images" folder, replacing earlier copies. A failure is reported and the
    /// start goes on.
    static void copyShippedFiles();
    /// The names of the shipped bitmaps in the "images" folder.
    static const QStringList SHIPPED_FILES;
    /// Tells every differ type the version that ran last and the running one.
    static void announceVersions();
    /// Writes the running version into the version file. A failure is reported.
    static void storeCurrentVersion();

    /// The installed bundles as the core bundle's context lists them (symbolic name and
    /// version, in the platform's order); nothing without that context. Any thread.
    static std::optional<std::vector<std::pair<QString, QString>>> installedBundles();

    /// The parsed command line; null before start parsed it.
    const Link::LinkRequest* request() const { return m_request.get(); }
    /// The server that serves the link in this process, or null. Any thread.
    static Link::LinkServer* linkServer();
    static void setLinkServer(Link::LinkServer* server);

private:
    std::unique_ptr<Link::LinkRequest> m_request;
    std::mutex m_mutex;
    Workbench::Workbench* m_workbench = nullptr; // guarded by m_mutex; while it runs
};

} // namespace Kelvane::App
