#include "applicationentry.h"

#include <core/link/lineoutput.h>
#include <core/link/linkclient.h>
#include <core/link/linkquerythread.h>
#include <core/link/linkrequest.h>
#include <core/link/linkserver.h>
#include <core/services/failures/failures.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/problems/uiapplication.h>
#include <core/ui/resources/namedresource.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchadvisor.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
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

} // namespace

const QString ApplicationEntry::PROGRAM_ARGUMENT = QStringLiteral("Kelvane-desktop");
const QString ApplicationEntry::DEFAULT_ARGUMENT = QStringLiteral("--Just Start");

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

int ApplicationEntry::start(const Platform::ApplicationContext& context)
{
    QStringList arguments {PROGRAM_ARGUMENT};
    arguments.append(context.arguments());
    if (arguments.size() == 1)
        arguments.append(DEFAULT_ARGUMENT);
    m_request = std::make_unique<Link::LinkRequest>();
    if (!m_request->tryParse(arguments))
        return EXIT_USAGE;

    // A second start hands its command line over before it touches anything of its own.
    if (const std::unique_ptr<Link::LinkClient> client = Link::findRunningInstance()) {
        m_request->forwardTo(*client);
        client->awaitFinished();
        if (!client->succeeded())
            return EXIT_FORWARD_FAILED;
        Link::StandardLines::error().printLine(
            QStringLiteral("The running Kelvane handled the command."));
        return EXIT_OK;
    }
    if (m_request->runsWithoutWindow())
        return runWithoutWindow();
    return runWorkbench();
}

int ApplicationEntry::runWithoutWindow()
{
    int argc = 1;
    QByteArray programName(s_programName);
    char* argv[] = {programName.data(), nullptr};
    QCoreApplication application(argc, argv);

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
    Ui::installProblemHook();
    Ui::NamedResource::resetCoreImages();
    QGuiApplication::setApplicationDisplayName(s_productName);
    QGuiApplication::setWindowIcon(Ui::NamedResource::windowIcon());

    Workbench::WorkbenchAdvisor advisor;
    Workbench::Workbench workbench(advisor);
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

    const int result = workbench.run();
    return result == Workbench::Workbench::ReturnRestart ? EXIT_RESTART : EXIT_OK;
}

} // namespace Kelvane::App
