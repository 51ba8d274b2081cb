#include "appadvisors.h"

#include "applicationentry.h"
#include "filelists.h"
#include "filelistview.h"
#include "windowlinkapplication.h"

#include <core/app/help/aboutdialog.h>
#include <core/app/help/reportsender.h>
#include <core/app/help/updatenotifier.h>
#include <core/compare/choice/associationtable.h>
#include <core/compare/choice/choiceui.h>
#include <core/compare/choice/comparisonpanel.h>
#include <core/compare/choice/comparisonpart.h>
#include <core/compare/choice/comparisonpartlistener.h>
#include <core/compare/choice/filedraganddrop.h>
#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/compare/choice/filemenusource.h>
#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/link/lineoutput.h>
#include <core/link/linkquerythread.h>
#include <core/link/linkrequest.h>
#include <core/link/linkserver.h>
#include <core/link/menunames.h>
#include <core/link/ui/filemenuprovider.h>
#include <core/link/ui/linkconsoleaction.h>
#include <core/link/ui/menuitemcatalog.h>
#include <core/services/failures/checks.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/settings/editors/preferencecontents.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/settings/coresettings.h>
#include <core/tree/ui/browserhooks.h>
#include <core/tree/ui/filechooserdialog.h>
#include <core/ui/actions/acceleratedaction.h>
#include <core/ui/actions/acceleratorregistry.h>
#include <core/ui/actions/keystroke.h>
#include <core/ui/diagnostics/resourceinspector.h>
#include <core/ui/diagnostics/widgetdumpview.h>
#include <core/ui/find/filelistfindtarget.h>
#include <core/ui/find/findactions.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>
#include <platform/workbench/windowconfigurer.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <mutex>

namespace Kelvane::App {

const QString AppWindowAdvisor::TRAY_TOOL_TIP
    = QStringLiteral("Kelvane runs in the background: click to show its window");
const QString AppActionBarAdvisor::MAIN_TOOL_BAR = QStringLiteral("mainToolBar");

namespace {

const QLatin1String s_secureStoreText("Secure Store");
const QLatin1String s_secureStoreImage("secure-store.svg");
const QLatin1String s_newFileImage("new-comparison.svg");

/// Opens the manager of the application's secure store, when the run has one.
void openSecureStore()
{
    if (const std::shared_ptr<Settings::SecureStore> store = Settings::SecureStore::instance())
        store->openWindow();
}

QPointer<LinkUi::LinkConsoleAction> s_console; // UI thread
std::mutex s_trayLock;
std::function<bool()> s_trayAvailable; // guarded by s_trayLock

/// An action with a fixed key that runs a function.
class KeyAction : public Ui::AcceleratedAction
{
public:
    KeyAction(const QString& text, int accelerator, QObject* parent, std::function<void()> body)
        : AcceleratedAction(text, accelerator, parent)
        , m_body(std::move(body))
    { }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

} // namespace

// --- RestoreWindowAction -----------------------------------------------------------------

RestoreWindowAction::RestoreWindowAction(AppWindowAdvisor& advisor, QObject* parent)
    : QAction(QStringLiteral("Show the Kelvane window"), parent)
    , m_advisor(advisor)
{
    setEnabled(false);
    connect(this, &QAction::triggered, this, &RestoreWindowAction::restore);
}

RestoreWindowAction::~RestoreWindowAction() = default;

void RestoreWindowAction::restore()
{
    setEnabled(false);
    if (Workbench::WorkbenchWindow* window = m_advisor.getWindowConfigurer().getWindow()) {
        window->showNormal();
        window->activateWindow();
        window->setFocus();
    }
    m_advisor.disposeTray();
}

// --- AppWorkbenchAdvisor -----------------------------------------------------------------

AppWorkbenchAdvisor::AppWorkbenchAdvisor(ApplicationEntry& entry)
    : m_entry(entry)
{ }

AppWorkbenchAdvisor::~AppWorkbenchAdvisor()
{
    shutDown();
}

std::unique_ptr<Workbench::WindowAdvisor>
AppWorkbenchAdvisor::createWindowAdvisor(Workbench::WindowConfigurer& configurer)
{
    return std::make_unique<AppWindowAdvisor>(configurer);
}

void AppWorkbenchAdvisor::eventLoopException(std::exception_ptr failure)
{
    Ui::showProblem(failure);
}

void AppWorkbenchAdvisor::postStartup()
{
    Workbench::Workbench* workbench = Workbench::Workbench::instance();
    if (!workbench)
        throw Core::Checks::badIndex(0);
    const std::vector<Workbench::WorkbenchWindow*> windows = workbench->getWorkbenchWindows();
    if (windows.size() != 1)
        throw Core::IllegalArgument(
            QStringLiteral("The application has one window, not %1.").arg(windows.size()));
    Workbench::WorkbenchWindow* window = windows.front();

    // First, the one update check of a windowed start, in the background.
    AppHelp::UpdateNotifier::start(qApp, AppHelp::UpdateSource::fromCoreSettings());
    // The problem dialogs can send reports once an address is configured.
    AppHelp::ReportSender::install(AppHelp::ReportSource::fromCoreSettings());

    // The file list tables are searched by the shared find action (their path column) and
    // take part in drag and drop.
    Choice::FileListPanel::Hooks hooks;
    hooks.makeFindTarget = [](QTableView* table, Choice::FileListPanel&) {
        Ui::FileListFindTarget::attach(*table, Choice::FileListModel::PATH);
    };
    Choice::FileDragAndDrop::fillHooks(hooks);
    Choice::FileListPanel::setHooks(std::move(hooks));
    installBrowserHooks();

    // The application's keys work wherever the focus is in the window.
    Ui::AcceleratorRegistry::sharedRegistry().install(window);

    // The preference pages: the contributed ones, the core settings, the differ types and
    // the file associations.
    Workbench::PreferenceManager& preferences = workbench->getPreferenceManager();
    SettingsUi::PreferenceSources sources;
    for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
        sources.differTypes.push_back(
            {descriptor->id(),
             [descriptor]() -> Core::SettingsInterface& { return descriptor->differ().settings(); },
             descriptor->name()});
    }
    sources.fileAssociations = Compare::FileAssociations::instance().get();
    sources.secureStore = Settings::SecureStore::instance().get();
    if (const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext())
        SettingsUi::PreferenceContents::addContributedPages(preferences, *context);
    Settings::CoreSettings& core
        = SettingsUi::PreferenceContents::createPreferenceContents(preferences, sources);
    Choice::RecentFileList::setLimitSource([&core] { return core.fileListLimit(); });

    // The store's password, asked once when the window is up (nothing when the store has
    // none or is damaged).
    QTimer::singleShot(0, window, [] {
        if (const std::shared_ptr<Settings::SecureStore> store = Settings::SecureStore::instance())
            store->promptUnlock();
    });

    // The window's link server: its log and traffic go to the link console (dropped while
    // no console window is open), and the file menu provider serves its menus and the
    // program's own file menus.
    static Link::DiscardedLines s_windowLog;
    m_linkApplication = std::make_unique<WindowLinkApplication>();
    m_fileMenu = std::make_unique<LinkUi::FileMenuProvider>(m_linkApplication.get());
    m_fileMenu->installAsFileMenu();
    try {
        if (LinkUi::LinkConsoleAction* console = AppActionBarAdvisor::consoleAction())
            m_server = console->createServer(Link::LinkServer::lockFile(), m_linkApplication.get());
        else
            m_server = std::make_unique<Link::LinkServer>(
                s_windowLog, s_windowLog, Link::LinkServer::lockFile(), m_linkApplication.get());
        m_server->addProvider(*m_fileMenu);
        ApplicationEntry::setLinkServer(m_server.get());
        m_server->startService();
        m_server->waitUntilUp();
    } catch (...) {
        ApplicationEntry::setLinkServer(nullptr);
        m_server.reset();
        Ui::showProblem(std::current_exception());
        return;
    }
    // The command line of the start: this is how the files named there open. What the
    // command says goes to the port a caller named, and nowhere in a window of its own.
    if (const Link::LinkRequest* request = m_entry.request())
        m_query = request->startQuery(*m_server, &s_windowLog);
}

void AppWorkbenchAdvisor::installBrowserHooks()
{
    // The browser sits below the shell: what it opens, it opens through these.
    Tree::BrowserHooks browser;
    browser.openComparison = [](const QList<Core::FileItem>& items) {
        ApplicationEntry::openComparisonForItems(items);
    };
    Tree::BrowserHooks::install(std::move(browser));
    // "Save as" and "save a copy" of the change dialogs ask through the save-as dialog.
    Tree::FileChooserDialogVariant::installAsSaveTargetChooser();
    // "Compare with…" of the file menus picks the other item in the program's own chooser.
    LinkUi::FileMenuProvider::setCompareChooser([](const Core::FileItem& item, QWidget* shell) {
        Tree::FileChooserDialog::openCompareChooser(item, shell);
    });
}

void AppWorkbenchAdvisor::shutDown()
{
    if (m_server) {
        ApplicationEntry::setLinkServer(nullptr);
        m_server->stopServer();
    }
    if (m_query) {
        // This thread serves no more commands: one still waiting for it is dropped.
        m_query->cancel();
        m_query->join();
    }
    m_query.reset();
    m_server.reset();
    if (m_fileMenu)
        Choice::FileMenuSource::setProvider({});
    m_fileMenu.reset();
}

// --- AppWindowAdvisor --------------------------------------------------------------------

AppWindowAdvisor::AppWindowAdvisor(Workbench::WindowConfigurer& configurer)
    : WindowAdvisor(configurer)
    , m_restore(std::make_unique<RestoreWindowAction>(*this))
{
    ApplicationEntry::setRestoreAction(m_restore.get());
}

AppWindowAdvisor::~AppWindowAdvisor()
{
    if (ApplicationEntry::restoreAction() == m_restore.get())
        ApplicationEntry::setRestoreAction(nullptr);
    disposeTray();
}

void AppWindowAdvisor::preWindowOpen()
{
    Workbench::WindowConfigurer& configurer = getWindowConfigurer();
    configurer.setInitialSize(QSize(INITIAL_WIDTH, INITIAL_HEIGHT));
    configurer.setShowMenuBar(true);
    configurer.setShowCoolBar(true);
    configurer.setShowStatusLine(false);
}

std::unique_ptr<Workbench::ActionBarAdvisor>
AppWindowAdvisor::createActionBarAdvisor(Workbench::WindowConfigurer& configurer)
{
    return std::make_unique<AppActionBarAdvisor>(configurer, *this);
}

void AppWindowAdvisor::postWindowOpen()
{
    Workbench::WorkbenchWindow* window = getWindowConfigurer().getWindow();
    if (!window)
        throw Core::Checks::badIndex(0);
    // The active comparison shows its actions, and checks its inputs when the window
    // becomes active again.
    Compare::ComparisonPartListener::of(*window);
    window->update();
}

bool AppWindowAdvisor::preWindowShellClose()
{
    const Settings::CoreSettings* core = SettingsUi::PreferenceContents::coreSettings();
    const bool toTray = core ? core->showTrayIcon() : true;
    Workbench::WorkbenchWindow* window = getWindowConfigurer().getWindow();
    // Without a tray the window could never come back: it closes as any window does.
    if (!toTray || !isTrayAvailable() || !window)
        return true;
    m_restore->setEnabled(true);
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), window);
        m_tray->setToolTip(TRAY_TOOL_TIP);
        m_trayMenu = new QMenu(window);
        m_trayMenu->addAction(QStringLiteral("Show Kelvane"), m_restore.get(),
                              &RestoreWindowAction::restore);
        m_trayMenu->addAction(QString(s_secureStoreText), window, &openSecureStore);
        m_trayMenu->addAction(QStringLiteral("Exit Kelvane"), window, [this] {
            disposeTray();
            if (Workbench::Workbench* workbench = Workbench::Workbench::instance())
                workbench->close();
        });
        m_tray->setContextMenu(m_trayMenu);
        QObject::connect(m_tray, &QSystemTrayIcon::activated, m_restore.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger
                                 || reason == QSystemTrayIcon::DoubleClick)
                                 m_restore->restore();
                         });
    }
    m_tray->show();
    window->hide();
    return false;
}

void AppWindowAdvisor::disposeTray()
{
    delete m_tray;
    delete m_trayMenu;
}

void AppWindowAdvisor::setTrayAvailability(std::function<bool()> available)
{
    const std::lock_guard lock(s_trayLock);
    s_trayAvailable = std::move(available);
}

bool AppWindowAdvisor::isTrayAvailable()
{
    std::function<bool()> available;
    {
        const std::lock_guard lock(s_trayLock);
        available = s_trayAvailable;
    }
    return available ? available() : QSystemTrayIcon::isSystemTrayAvailable();
}

// --- AppActionBarAdvisor -----------------------------------------------------------------

AppActionBarAdvisor::AppActionBarAdvisor(Workbench::WindowConfigurer& configurer,
                                         AppWindowAdvisor& window)
    : ActionBarAdvisor(configurer)
    , m_window(window)
{ }

AppActionBarAdvisor::~AppActionBarAdvisor() = default;

void AppActionBarAdvisor::makeActions(Workbench::WorkbenchWindow& window)
{
    m_workbenchWindow = &window;
    m_exit = new QAction(QStringLiteral("Exit"), &window);
    QObject::connect(m_exit, &QAction::triggered, &window, [this] {
        m_window.disposeTray();
        if (Workbench::Workbench* workbench = Workbench::Workbench::instance())
            workbench->close();
    });
    m_preferences = window.getPreferencesAction();
    m_showFileLists = new KeyAction(QStringLiteral("File Lists"), Ui::KeyStroke::CTRL | 'd',
                                    &window, [] { FileListView::showFileListView(); });
    m_showFileLists->setIcon(Ui::NamedResource::coreImageDescriptor(FileListView::IMAGE_KEY));
    m_secureStore = new KeyAction(QString(s_secureStoreText), Ui::KeyStroke::CTRL | 'k', &window,
                                  &openSecureStore);
    m_secureStore->setIcon(Ui::NamedResource::coreImageDescriptor(QString(s_secureStoreImage)));
    // The one find command (Ctrl+F) of the window, and the about window.
    Ui::FindActions::sharedFindAction();
    m_find = Ui::FindActions::setFindShell(&window);
    Ui::FindActions::followTextFocus();
    m_about = new AppHelp::AboutAction(&window);
    m_widgetDump = new QAction(Ui::WidgetDumpView::TITLE, &window);
    m_widgetDump->setIcon(Ui::NamedResource::coreImageDescriptor(Ui::WidgetDumpView::IMAGE_KEY));
    QObject::connect(m_widgetDump, &QAction::triggered, &window,
                     [] { Ui::WidgetDumpView::showWidgetDump(); });
    s_console = new LinkUi::LinkConsoleAction(&window);
    // Ctrl+N: a new file for one of the differ types that start from one.
    m_catalog = std::make_unique<LinkUi::MenuItemCatalog>(&window);
    m_newFile = new KeyAction(QStringLiteral("New File..."), Ui::KeyStroke::CTRL | 'n', &window,
                              [this, target = &window] {
                                  auto* menu = new QMenu(target);
                                  menu->setAttribute(Qt::WA_DeleteOnClose);
                                  for (auto& item : m_catalog->items()) {
                                      std::shared_ptr<Link::MenuModel> entry(std::move(item));
                                      menu->addAction(Link::MenuNames::toQString(entry->text()),
                                                      [this, entry] { m_catalog->run(*entry); });
                                  }
                                  menu->popup(QCursor::pos());
                              });
    m_newFile->setIcon(Ui::NamedResource::coreImageDescriptor(QString(s_newFileImage)));
}

LinkUi::LinkConsoleAction* AppActionBarAdvisor::consoleAction()
{
    return s_console.data();
}

void AppActionBarAdvisor::fillMenuBar(QMenuBar& menuBar)
{
    QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
    if (m_newFile)
        file->addAction(m_newFile);
    file->addAction(m_showFileLists);
    file->addSeparator();
    file->addAction(m_exit);
    QMenu* window = menuBar.addMenu(QStringLiteral("&Window"));
    if (m_preferences)
        window->addAction(m_preferences);
    if (s_console)
        window->addAction(s_console.data());
    // The developer's windows on the program itself.
    QMenu* diagnostics = window->addMenu(QStringLiteral("&Diagnostics"));
    diagnostics->addAction(m_widgetDump);
    diagnostics->addAction(Ui::StandaloneWindowRunner::openAction());
    window->addSeparator();
    window->addAction(m_about);
}

void AppActionBarAdvisor::fillCoolBar(Workbench::WorkbenchWindow& window)
{
    auto* main = new QToolBar(QStringLiteral("Application"), &window);
    main->setObjectName(MAIN_TOOL_BAR);
    main->setMovable(false);
    main->addAction(m_showFileLists);
    main->addAction(m_secureStore);
    main->addAction(m_find);
    if (m_newFile)
        main->addAction(m_newFile);
    window.addToolBar(Qt::TopToolBarArea, main);
    Ui::AcceleratorRegistry::sharedRegistry().registerAction(m_showFileLists);
    Ui::AcceleratorRegistry::sharedRegistry().registerAction(m_secureStore);
    if (m_newFile)
        Ui::AcceleratorRegistry::sharedRegistry().registerAction(m_newFile);
    // The window adds the second tool bar, for the actions of the active comparison.
}

} // namespace Kelvane::App
