#include "linkserver.h"

#include "lineoutput.h"
#include "linkapplication.h"
#include "linkconnection.h"
#include "linkexception.h"
#include "menunames.h"
#include "portfileguard.h"

#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>
#include <core/services/failures/failures.h>
#include <core/services/plugin/datafolder.h>
#include <core/services/text/datafile.h>

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>

namespace Kelvane::Link {

namespace {

QString text(std::u16string_view value)
{
    return MenuNames::toQString(value);
}

/// One command handed to the UI thread: it runs there unless its waiter gave up first.
struct Handover
{
    enum class State { Pending, Running, Done, Dropped };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Pending;
    std::exception_ptr failure;
};

thread_local bool t_onPoolThread = false;

} // namespace

ResolvedCommand::ResolvedCommand(std::shared_ptr<const MenuModel> entry, MenuProvider& provider)
    : m_entry(std::move(entry))
    , m_provider(provider)
{ }

void ResolvedCommand::run(LineOutput& out, const std::vector<Core::FileItem>& files,
                          const std::atomic<bool>* cancelled) const
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        m_provider.run(*m_entry, files, out);
        return;
    }
    auto handover = std::make_shared<Handover>();
    QMetaObject::invokeMethod(
        application,
        [this, handover, &out, &files] {
            {
                const std::lock_guard lock(handover->mutex);
                if (handover->state == Handover::State::Dropped)
                    return;
                handover->state = Handover::State::Running;
            }
            try {
                m_provider.run(*m_entry, files, out);
            } catch (...) {
                handover->failure = std::current_exception();
            }
            const std::lock_guard lock(handover->mutex);
            handover->state = Handover::State::Done;
            handover->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handover->mutex);
    for (;;) {
        if (handover->changed.wait_for(lock, std::chrono::milliseconds(20),
                                       [&] { return handover->state == Handover::State::Done; }))
            break;
        // A command that has begun is waited for: it uses what this thread holds.
        if (cancelled && *cancelled && handover->state == Handover::State::Pending) {
            handover->state = Handover::State::Dropped;
            throw LinkIoError(LinkIoError::Kind::Ended, "The command was cancelled.");
        }
    }
    if (handover->failure)
        std::rethrow_exception(handover->failure);
}

LinkServer::LinkServer(LineOutput& out, LineOutput& err, const QString& portFile,
                       LinkApplication* application, Limits limits)
    : m_out(out)
    , m_err(err)
    , m_application(application)
    , m_limits(limits)
    , m_portFile(portFile)
    , m_listener(std::make_unique<LineListener>(BACKLOG))
{
    writePortFile();
    m_pool.reserve(POOL_SIZE);
    try {
        for (int i = 0; i < POOL_SIZE; ++i)
            m_pool.emplace_back(&LinkServer::poolLoop, this);
    } catch (...) {
        stopService();
        throw;
    }
    m_out.printLine(QStringLiteral("Link server listening on 127.0.0.1 port ")
                    + QString::number(m_listener->port()));
}

LinkServer::LinkServer(LineOutput& out, LineOutput& err, const QString& portFile,
                       LinkApplication* application)
    : LinkServer(out, err, portFile, application, Limits())
{ }

LinkServer::~LinkServer()
{
    stopService();
    waitUntilActive(false);
    for (std::thread& thread : m_pool) {
        if (thread.joinable())
            thread.join();
    }
}

QString LinkServer::lockFile()
{
    return QDir(Core::DataFolder::path()).filePath(text(MenuVocabulary::PORT_FILE_NAME));
}

std::unique_ptr<LinkServer> LinkServer::consoleServer()
{
    Core::DataFolder::makeFolder(Core::DataFolder::path());
    return std::make_unique<LinkServer>(StandardLines::output(), StandardLines::error(), lockFile(),
                                        nullptr);
}

int LinkServer::port() const
{
    return m_listener->port();
}

void LinkServer::writePortFile()
{
    const QByteArray digits = QByteArray::number(m_listener->port());
    // A link at the path is replaced, never written through; a failure names the path.
    Core::DataFile::write(m_portFile, digits);
    PortFileGuard::removeAtExit(m_portFile, digits);
}

void LinkServer::addProvider(MenuProvider& provider)
{
    const std::lock_guard lock(m_providersLock);
    m_providers.push_back(&provider);
}

void LinkServer::removeProvider(MenuProvider& provider)
{
    const std::lock_guard lock(m_providersLock);
    std::erase(m_providers, &provider);
}

std::shared_ptr<MenuModel> LinkServer::buildMenus(const std::vector<Core::FileItem>& files)
{
    std::vector<MenuProvider*> providers;
    {
        const std::lock_guard lock(m_providersLock);
        providers = m_providers;
    }
    const std::lock_guard lock(m_menusLock);
    std::shared_ptr<MenuModel> root = MenuModel::create(std::u16string(MenuVocabulary::ROOT_TITLE));
    for (MenuProvider* provider : providers) {
        for (const MenuModel* entry : provider->menus(*root, files))
            m_itemOwners[entry] = provider;
    }
    return root;
}

void LinkServer::releaseMenus(const MenuModel& root)
{
    const std::lock_guard lock(m_menusLock);
    std::vector<const MenuModel*> pending {&root};
    while (!pending.empty()) {
        const MenuModel* node = pending.back();
        pending.pop_back();
        m_itemOwners.erase(node);
        for (const MenuModel* child : node->children())
            pending.push_back(child);
    }
}

ResolvedCommand LinkServer::resolveCommand(const QString& selection,
                                           const std::shared_ptr<const MenuModel>& root)
{
    const std::lock_guard lock(m_menusLock);
    for (const std::u16string_view name : MenuVocabulary::COMMAND_NAMES) {
        if (MenuNames::matches(selection, text(name))) {
            std::shared_ptr<const MenuModel> entry = MenuModel::create(std::u16string(name));
            return ResolvedCommand(std::move(entry), *this);
        }
    }
    const MenuModel& entry = MenuNames::resolve(*root, selection);
    if (!entry.isEnabled())
        throw CommandRefusedException(MenuNames::toQString(entry.path()));
    const auto owner = m_itemOwners.find(&entry);
    if (owner == m_itemOwners.end())
        throw UnknownCommandException(selection);
    // The entry lives as long as its tree.
    return ResolvedCommand(std::shared_ptr<const MenuModel>(root, &entry), *owner->second);
}

void LinkServer::startUp() { }

void LinkServer::shutDown() { }

void LinkServer::runOnce()
{
    try {
        LineSocket socket = m_listener->accept();
        if (!socket.peerIsOwnUser()) {
            socket.shutdown();
            m_err.printLine(QStringLiteral("Closed a connection from another user."));
            return;
        }
        auto connection = std::make_shared<LinkConnection>(*this, std::move(socket));
        {
            const std::lock_guard lock(m_poolLock);
            if (m_poolStopping)
                return;
            m_current = connection;
            m_live.push_back(connection);
            m_queue.push_back(std::move(connection));
            m_poolChanged.notify_one();
        }
        m_out.printLine(QStringLiteral("Accepted a connection."));
    } catch (const LinkIoError& error) {
        if (isRunning())
            m_err.printLine(QString::fromStdString(error.what())
                            + QStringLiteral(" - accepting goes on."));
    }
}

void LinkServer::poolLoop()
{
    t_onPoolThread = true;
    for (;;) {
        std::shared_ptr<LinkConnection> connection;
        {
            std::unique_lock lock(m_poolLock);
            m_poolChanged.wait(lock, [&] { return m_poolStopping || !m_queue.empty(); });
            if (m_poolStopping)
                return;
            connection = std::move(m_queue.front());
            m_queue.pop_front();
        }
        connection->run();
        conversationEnded(*connection);
    }
}

void LinkServer::conversationEnded(LinkConnection& connection)
{
    const std::lock_guard lock(m_poolLock);
    std::erase_if(m_live, [&](const auto& live) { return live.get() == &connection; });
    if (m_current.get() == &connection)
        m_current.reset();
}

void LinkServer::stopService()
{
    m_stopping = true;
    LoopService::stopService();
    m_listener->shutdown();
    {
        const std::lock_guard lock(m_poolLock);
        m_poolStopping = true;
        for (const std::shared_ptr<LinkConnection>& connection : m_live)
            connection->cancel();
        m_queue.clear();
        m_poolChanged.notify_all();
    }
    // A pool thread can't wait for itself; the destructor joins it later.
    if (t_onPoolThread)
        return;
    std::call_once(m_stopOnce, [this] {
        for (std::thread& thread : m_pool) {
            if (thread.joinable())
                thread.join();
        }
    });
}

std::vector<const MenuModel*> LinkServer::menus(MenuModel& /*root*/,
                                                const std::vector<Core::FileItem>& /*files*/)
{
    return {};
}

void LinkServer::run(const MenuModel& entry, const std::vector<Core::FileItem>& files,
                     LineOutput& out)
{
    const QString name = text(entry.text());
    if (name == text(MenuVocabulary::ADD_TO_TALLYLIST) || name == text(MenuVocabulary::OPEN)) {
        openOrAdd(name == text(MenuVocabulary::OPEN), files, out);
    } else if (name == text(MenuVocabulary::JUST_START)) {
        if (!m_application) {
            out.printLine(QStringLiteral("Just Start needs the window; this run has none."));
            return;
        }
        out.printLine(QStringLiteral("Bringing the window to the front."));
        m_application->activate();
        m_application->showListView();
    } else if (name == text(MenuVocabulary::JUST_QUERY)) {
        out.printLine(QStringLiteral("Commands and menu entries for the given files:"));
        for (const QString& command : MenuNames::usageCommandNames())
            out.printLine(u'\t' + command);
        const std::shared_ptr<MenuModel> root = buildMenus(files);
        const QString title = text(MenuVocabulary::ROOT_TITLE);
        for (const QString& path : MenuNames::leafPaths(*root, true)) {
            if (path != title)
                out.printLine(u'\t' + path);
        }
        releaseMenus(*root);
    } else if (name == text(MenuVocabulary::ABORT)) {
        out.printLine(QStringLiteral("Aborted: nothing was done."));
    } else {
        throw Core::IllegalArgument(QStringLiteral("Not a built-in command: '") + name + u'\'');
    }
}

void LinkServer::openOrAdd(bool open, const std::vector<Core::FileItem>& files, LineOutput& out)
{
    const QString name = text(open ? MenuVocabulary::OPEN : MenuVocabulary::ADD_TO_TALLYLIST);
    if (!m_application) {
        out.printLine(name + QStringLiteral(" needs the window; this run has none."));
        return;
    }
    out.printLine(open ? QStringLiteral("Opening a comparison of %1 item(s).").arg(files.size())
                       : QStringLiteral("Adding %1 item(s) to the Tallylist.").arg(files.size()));
    m_application->activate();
    try {
        if (open) {
            m_application->openComparison(files);
        } else {
            m_application->showListView();
            m_application->addToList(files);
        }
    } catch (const Core::CoreFailure& failure) {
        m_application->showError(failure.message()
                                 + QStringLiteral(" (the request came over the link)"));
    }
    out.printLine(QStringLiteral("Done."));
}

} // namespace Kelvane::Link
