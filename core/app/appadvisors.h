#pragma once

#include <core/app/app_export.h>

#include <platform/workbench/actionbaradvisor.h>
#include <platform/workbench/windowadvisor.h>
#include <platform/workbench/workbenchadvisor.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace Kelvane::Link {
class LinkQueryThread;
class LinkServer;
} // namespace Kelvane::Link

namespace Kelvane::LinkUi {
class FileMenuProvider;
class LinkConsoleAction;
class MenuItemCatalog;
} // namespace Kelvane::LinkUi

namespace Kelvane::App {

class ApplicationEntry;
class AppWindowAdvisor;
class WindowLinkApplication;

/// Shows the window again out of the system tray. Enabled only while the window is hidden
/// there. UI thread.
class KELVANE_CORE_APP_EXPORT RestoreWindowAction : public QAction
{
    Q_OBJECT

public:
    explicit RestoreWindowAction(AppWindowAdvisor& advisor, QObject* parent = nullptr);
    ~RestoreWindowAction() override;

    /// Disables itself, shows, raises and activates the window, and removes the tray icon.
    void restore();

private:
    AppWindowAdvisor& m_advisor;
};

/// The workbench's hooks of the application: after start-up it installs the keys of the
/// window, builds the preference pages, starts the link server of the window and hands it
/// the command line of the start, which opens the files named there. UI thread.
class KELVANE_CORE_APP_EXPORT AppWorkbenchAdvisor : public Workbench::WorkbenchAdvisor
{
public:
    explicit AppWorkbenchAdvisor(ApplicationEntry& entry);
    ~AppWorkbenchAdvisor() override;

    std::unique_ptr<Workbench::WindowAdvisor>
    createWindowAdvisor(Workbench::WindowConfigurer& configurer) override;
    /// Shows the failure in the problem dialog; the loop goes on.
    void eventLoopException(std::exception_ptr failure) override;
    void postStartup() override;
    /// Installs the hooks of the file browser, the save chooser of the change dialogs and the
    /// compare chooser of the file menus (part of postStartup).
    static void installBrowserHooks();

    /// Stops the link server and waits for the command line's request to end.
    void shutDown();

private:
    ApplicationEntry& m_entry;
    std::unique_ptr<WindowLinkApplication> m_linkApplication;
    std::unique_ptr<LinkUi::FileMenuProvider> m_fileMenu;
    std::unique_ptr<Link::LinkServer> m_server;
    std::unique_ptr<Link::LinkQueryThread> m_query;
};

/// The main window's hooks: its size and bars, and hiding it in the system tray when the
/// user closes it (when the core setting asks for the tray and the desktop has one).
class KELVANE_CORE_APP_EXPORT AppWindowAdvisor : public Workbench::WindowAdvisor
{
public:
    /// The window's size when it first opens.
    static constexpr int INITIAL_WIDTH = 600;
    static constexpr int INITIAL_HEIGHT = 400;
    static const QString TRAY_TOOL_TIP;

    explicit AppWindowAdvisor(Workbench::WindowConfigurer& configurer);
    ~AppWindowAdvisor() override;

    void preWindowOpen() override;
    std::unique_ptr<Workbench::ActionBarAdvisor>
    createActionBarAdvisor(Workbench::WindowConfigurer& configurer) override;
    void postWindowOpen() override;
    /// Hides the window in the tray and keeps it open when the tray icon is on and the
    /// desktop has a tray; otherwise the close goes on (editors still ask to save).
    bool preWindowShellClose() override;

    RestoreWindowAction& restoreAction() const { return *m_restore; }
    /// The tray icon while the window is hidden there, else null.
    QSystemTrayIcon* trayIcon() const { return m_tray.data(); }
    /// Removes the tray icon and its menu.
    void disposeTray();

    /// Whether the desktop has a system tray; QSystemTrayIcon's answer unless a test sets
    /// another.
    static void setTrayAvailability(std::function<bool()> available);
    static bool isTrayAvailable();

private:
    std::unique_ptr<RestoreWindowAction> m_restore;
    QPointer<QSystemTrayIcon> m_tray;
    QPointer<QMenu> m_trayMenu;
};

/// Makes the window's actions and fills its menu bar and its first tool bar.
class KELVANE_CORE_APP_EXPORT AppActionBarAdvisor : public Workbench::ActionBarAdvisor
{
public:
    static const QString MAIN_TOOL_BAR;

    AppActionBarAdvisor(Workbench::WindowConfigurer& configurer, AppWindowAdvisor& window);
    ~AppActionBarAdvisor() override;

    void makeActions(Workbench::WorkbenchWindow& window) override;
    void fillMenuBar(QMenuBar& menuBar) override;
    void fillCoolBar(Workbench::WorkbenchWindow& window) override;

    QAction* exitAction() const { return m_exit; }
    QAction* showFileListViewAction() const { return m_showFileLists; }
    /// Ctrl+K: the secure store's manager.
    QAction* secureStoreAction() const { return m_secureStore; }
    /// The link console's action of the window (the server's log and traffic go there).
    static LinkUi::LinkConsoleAction* consoleAction();

private:
    AppWindowAdvisor& m_window;
    QPointer<Workbench::WorkbenchWindow> m_workbenchWindow;
    QAction* m_exit = nullptr;
    QAction* m_preferences = nullptr;
    QAction* m_showFileLists = nullptr;
    QAction* m_secureStore = nullptr;
    QAction* m_find = nullptr;
    QAction* m_about = nullptr;
    QAction* m_widgetDump = nullptr;
    QAction* m_newFile = nullptr;
    std::unique_ptr<LinkUi::MenuItemCatalog> m_catalog;
};

} // namespace Kelvane::App
