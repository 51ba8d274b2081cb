#include "applicationentry.h"

#include "appadvisors.h"
#include "filelists.h"
#include "filelistview.h"

#include <core/compare/choice/associationtable.h>
#include <core/compare/choice/choiceui.h>
#include <core/compare/choice/comparisonpanel.h>
#include <core/compare/choice/comparisonpart.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/compare/choice/itemopening.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/link/lineoutput.h>
#include <core/link/linkclient.h>
#include <core/link/linkexception.h>
#include <core/link/linkquerythread.h>
#include <core/link/linkrequest.h>
#include <core/link/linkserver.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/datafolder.h>
#include <core/services/plugin/lastrunversion.h>
#include <core/services/plugin/runningversion.h>
#include <core/services/plugin/versionattribute.h>
#include <core/services/text/datafile.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/uithreadcheck.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/securestoreui/securestoreui.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/diagnostics/widgetdumpview.h>
#include <core/ui/kit/applicationstyle.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/problems/problemtext.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/problems/uiapplication.h>
#include <core/ui/resources/namedresource.h>
#include <platform/bundlecontext.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchwindow.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <thread>

namespace Kelvane::App {

namespace {

const QString s_productName = QStringLiteral("Kelvane");
/// The program's name as the application object sees it: it names the window class.
const char* const s_programName = "Kelvane-desktop";

/// A close of the workbench posted to the UI thread. Its end is answered exactly once:
/// with the close's result when it has run, or, when it is dropped unrun together with
/// the workbench, by its destruction.
struct CloseRequest
{
    CloseRequest() = default;
    CloseRequest(const CloseRequest&) = delete;
    CloseRequest& operator=(const CloseRequest&) = delete;
    ~CloseRequest()
    {
        if (!answered)
            ended.set_value();
    }

    std::promise<void> ended;
    bool answered = false;
};

std::atomic<Link::LinkServer*> s_linkServer {nullptr};
QPointer<QAction> s_restoreAction; // UI thread

/// Where the shipped bitmaps are in the program's resources.
const QLatin1String s_shippedFolder(":/kelvane/app/shipped/");
/// The element of the version file, as the core reads it.
const QLatin1String s_versionElement("lastRun");

/// The application-wide secure store of a run that stays, read from the core bundle's
/// folder; a damaged file is reported once by the store. It stays until the run ends.
struct SecureStoreOfRun
{
    SecureStoreOfRun()
    {
        Settings::SecureStore::setInstance(std::make_shared<Settings::SecureStore>(
            Core::CoreBundleActivator::coreFolder() + u'/' + Settings::SecureStore::FILE_NAME));
    }
    ~SecureStoreOfRun() { Settings::SecureStore::setInstance(nullptr); }
    SecureStoreOfRun(const SecureStoreOfRun&) = delete;
    SecureStoreOfRun& operator=(const SecureStoreOfRun&) = delete;
};

} // namespace

const QString ApplicationEntry::PROGRAM_ARGUMENT = QStringLiteral("Kelvane-desktop");
const QString ApplicationEntry::DEFAULT_ARGUMENT = QStringLiteral("--Just Start");
const QStringList ApplicationEntry::SHIPPED_FILES
    = {QStringLiteral("AppIcon.bmp"), QStringLiteral("Stop.bmp")};

ApplicationEntry::ApplicationEntry() = default;

ApplicationEntry::~ApplicationEntry() = default;

Link::LinkServer* ApplicationEntry::linkServer()
{
    return s_linkServer;
}

void ApplicationEntry::setLinkServer(Link::LinkServer* server)
{
    s_linkServer = server;
}

std::optional<std::vector<std::pair<QString, QString>>> ApplicationEntry::installedBundles()
{
    const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext();
    if (!context)
        return std::nullopt;
    std::vector<std::pair<QString, QString>> bundles;
    for (const Platform::Bundle* bundle : context->bundles())
        bundles.emplace_back(bundle->symbolicName(), bundle->version().toString());
    return bundles;
}

int ApplicationEntry::start(const Platform::ApplicationContext& context)
{
    // Every problem text from here on names the bundles that really run.
    Ui::setBundleListing(&ApplicationEntry::installedBundles);
    QStringList arguments {PROGRAM_ARGUMENT};
    arguments.append(context.arguments());
    if (arguments.size() == 1)
        arguments.append(DEFAULT_ARGUMENT);
    m_request = std::make_unique<Link::LinkRequest>();
    if (!m_request->tryParse(arguments))
        return EXIT_USAGE;

    // A second start hands its command line over before it touches anything of its own.
    std::unique_ptr<Link::LinkClient> client;
    try {
        client = Link::findRunningInstance();
    } catch (const Link::SilentInstanceException& silent) {
        Link::StandardLines::error().printLine(silent.message());
        // A user who started the window from a launcher sees no standard error.
        if (!m_request->runsWithoutWindow())
            showRefusal(silent.message());
        return EXIT_FORWARD_FAILED;
    }
    if (client) {
        m_request->forwardTo(*client);
        client->awaitFinished();
        if (!client->succeeded())
            return EXIT_FORWARD_FAILED;
        Link::StandardLines::error().printLine(
            QStringLiteral("The running Kelvane handled the command."));
        return EXIT_OK;
    }
    // Only a process that stays writes into the data folder.
    copyShippedFiles();
    if (m_request->runsWithoutWindow())
        return runWithoutWindow();
    return runWorkbench();
}

void ApplicationEntry::showRefusal(const QString& message)
{
    // Before any window or event loop of the run: the box's own loop is the only one.
    int argc = 1;
    QByteArray programName(s_programName);
    char* argv[] = {programName.data(), nullptr};
    const QApplication display(argc, argv);
    QMessageBox box(QMessageBox::Critical, s_productName,
                    QStringLiteral("Kelvane did not start.\n\n") + message, QMessageBox::Ok);
    box.exec();
}

void ApplicationEntry::copyShippedFiles()
{
    const QString folder = Core::DataFolder::path() + QStringLiteral("/images");
    try {
        // A link in the folder's place is refused: the bitmaps go nowhere but here.
        const QString refusal = Core::DataFolder::makeOwnFolder(folder);
        if (!refusal.isEmpty())
            throw Core::CoreFailure(QStringLiteral("Cannot make the folder '") + folder
                                    + QStringLiteral("' for the context menu's bitmaps: ") + refusal
                                    + u'.');
        for (const QString& name : SHIPPED_FILES) {
            QFile source(s_shippedFolder + name);
            if (!source.open(QIODevice::ReadOnly))
                throw Core::CoreFailure(QStringLiteral("The program's bitmap '") + name
                                        + QStringLiteral("' is missing."));
            // The shipped bitmaps are small; a link in their place is replaced, never
            // written through.
            Core::DataFile::write(folder + u'/' + name, source.readAll());
        }
    } catch (const std::exception&) {
        Core::ProblemHook::report(std::current_exception());
    }
}

void ApplicationEntry::announceVersions()
{
    const std::optional<Platform::Version>& previous
        = Core::CoreBundleActivator::lastRunVersion().previousVersion();
    const Platform::Version& current = Core::RunningVersion::version();
    for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
        try {
            descriptor->differ().versionChanged(previous, current);
        } catch (const std::exception&) {
            Core::ProblemHook::report(std::current_exception());
        }
    }
}

void ApplicationEntry::storeCurrentVersion()
{
    try {
        Core::StructuredWriter writer(Core::LastRunVersion::versionFile());
        Core::VersionAttribute::writeVersion(writer, Core::RunningVersion::version(),
                                             s_versionElement);
        writer.endElement(s_versionElement);
        writer.close();
    } catch (const std::exception&) {
        Core::ProblemHook::report(std::current_exception());
    }
}

void ApplicationEntry::openComparison(const Compare::FileEntries& entries)
{
    if (!Workbench::Workbench::instance() || !Compare::FileAssociations::instance())
        throw Core::UncheckedFailure(QStringLiteral("The workbench has not been created yet."));
    Choice::ItemOpening::openChosen(entries);
}

void ApplicationEntry::openComparisonForItems(const Compare::FileItems& items)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(
            qApp, [items] { openComparisonForItems(items); }, Qt::QueuedConnection);
        return;
    }
    // The entries are read on a worker: an S3 object's is a request, a web address's a
    // download, and the window answers meanwhile.
    Choice::ItemOpening::start(
        items, QApplication::activeWindow(),
        [](const Compare::FileEntries& entries) { openComparison(entries); });
}

void ApplicationEntry::refreshApplication()
{
    if (s_restoreAction && s_restoreAction->isEnabled()) {
        s_restoreAction->trigger();
        return;
    }
    Workbench::Workbench* workbench = Workbench::Workbench::instance();
    if (!workbench || workbench->getWorkbenchWindows().empty())
        return;
    Workbench::WorkbenchWindow* window = workbench->getWorkbenchWindows().front();
    if (window->isMinimized())
        window->showNormal();
    // Asking the desktop to activate the window brings it to the front as well.
    if (!window->isActiveWindow())
        window->activateWindow();
}

QAction* ApplicationEntry::restoreAction()
{
    return s_restoreAction;
}

void ApplicationEntry::setRestoreAction(QAction* action)
{
    s_restoreAction = action;
}

int ApplicationEntry::runWithoutWindow()
{
    int argc = 1;
    QByteArray programName(s_programName);
    char* argv[] = {programName.data(), nullptr};
    QCoreApplication application(argc, argv);
    const SecureStoreOfRun secureStore;

    std::unique_ptr<Link::LinkServer> server;
    try {
        server = Link::LinkServer::consoleServer();
    } catch (const std::exception& failure) {
        Link::StandardLines::error().printLine(QStringLiteral("The link can't be served: ")
                                               + QString::fromUtf8(failure.what()));
        return EXIT_FORWARD_FAILED;
    }
    setLinkServer(server.get());
    server->startService();
    server->waitUntilUp();
    std::unique_ptr<Link::LinkQueryThread> query = m_request->startQuery(*server);
    if (m_request->stopsAfterQuery())
        server->stopServer();
    // The commands run on this thread: it serves them until the server has stopped and the
    // request has been served.
    std::thread watcher([&] {
        server->waitUntilActive(false);
        query->join();
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    watcher.join();
    setLinkServer(nullptr);
    return EXIT_OK;
}

void ApplicationEntry::stop()
{
    std::unique_lock lock(m_mutex);
    if (!m_workbench)
        throw Core::UncheckedFailure(QStringLiteral("The workbench has not been created yet."));
    Workbench::Workbench* workbench = m_workbench;
    if (QThread::currentThread() == workbench->thread()) {
        // A blocking hand-off to the own thread would wait for ever: close at once.
        lock.unlock();
        workbench->close();
        return;
    }
    // Posted while the lock keeps the workbench alive, waited for without the lock, which
    // the UI thread takes before it destroys the workbench: a close that can no longer run
    // is dropped with the workbench, and that ends the wait too.
    auto request = std::make_shared<CloseRequest>();
    std::future<void> ended = request->ended.get_future();
    QMetaObject::invokeMethod(
        workbench,
        [workbench, request = std::move(request)] {
            try {
                workbench->close();
                request->ended.set_value();
            } catch (...) {
                request->ended.set_exception(std::current_exception());
            }
            request->answered = true;
        },
        Qt::QueuedConnection);
    lock.unlock();
    ended.get();
}

int ApplicationEntry::runWorkbench()
{
    // The application object keeps the count and the vector for its whole life.
    int argc = 1;
    QByteArray programName(s_programName);
    char* argv[] = {programName.data(), nullptr};
    Ui::UiApplication display(argc, argv);
    Ui::ApplicationStyle::install();
#ifndef NDEBUG
    // A debug build fails at once where the window would wait for a remote file system.
    Core::UiThreadCheck::enable({Tree::LocalFileSystemType::ID});
#endif
    Ui::installProblemHook();
    Ui::NamedResource::resetCoreImages();
    QGuiApplication::setApplicationDisplayName(s_productName);
    QGuiApplication::setWindowIcon(Ui::NamedResource::windowIcon());

    // The application-wide objects of a windowed run: the remembered file lists, the file
    // associations, and the differ types told of the version that ran last.
    auto store = std::make_unique<FileListStore>(FileListStore::defaultPath());
    FileListStore::setInstance(store.get());
    Compare::DifferType::setRecentListStep([](const Compare::FileItems& inputs) {
        if (FileListStore* lists = FileListStore::instance())
            lists->recentList().addItems(inputs, false);
    });
    Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>(
        Core::CoreBundleActivator::coreFolder() + u'/' + Compare::FileAssociations::FILE_NAME,
        Core::CoreBundleActivator::lastRunVersion().previousVersion(),
        Core::RunningVersion::version()));
    announceVersions();
    storeCurrentVersion();
    Choice::installChoiceUi();
    Choice::installAssociationEditors();
    Settings::installSecureStoreUi();
    const SecureStoreOfRun secureStore;

    AppWorkbenchAdvisor advisor(*this);
    Workbench::Workbench workbench(advisor);
    Compare::ComparisonPart::install(workbench);
    FileListView::install(workbench, *store);
    Ui::WidgetDumpView::install(workbench);
    // The workbench is stoppable while it exists, and no longer once it is about to go.
    struct Running
    {
        ApplicationEntry& entry;
        Running(ApplicationEntry& application, Workbench::Workbench& running)
            : entry(application)
        {
            const std::lock_guard lock(entry.m_mutex);
            entry.m_workbench = &running;
        }
        ~Running()
        {
            const std::lock_guard lock(entry.m_mutex);
            entry.m_workbench = nullptr;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(*this, workbench);

    struct Ending
    {
        AppWorkbenchAdvisor& advisor;
        std::unique_ptr<FileListStore>& store;
        ~Ending()
        {
            // The link's commands reach the window no more; then the lists are stored.
            advisor.shutDown();
            Compare::DifferType::setRecentListStep({});
            FileListStore::setInstance(nullptr);
            store->save();
        }
    } ending {advisor, store};
    const int result = workbench.run();
    return result == Workbench::Workbench::ReturnRestart ? EXIT_RESTART : EXIT_OK;
}

} // namespace Kelvane::App
