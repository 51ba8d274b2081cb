/*
 * Accepts loopback connections, gives each an own thread and lets clients pick a command from a
 * menu tree built for their files. A selection becomes a ResolvedCommand, which carries the work
 * over to the UI thread and waits for it there. Providers, menu owners and the pool of
 * conversations have a lock each, and the port file lets later starts find the server. Stopping
 * goes from the flag to the listener, then to the conversations and their threads, which are
 * joined without the pool lock because they need it to end.
 */
#include "linkserver.h"

#include "lineoutput.h"
#include "linkapplication.h"
#include "linkconnection.h"
#include "linkexception.h"
#include "menunames.h"
#include "portfileguard.h"

#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/portfile.h>
#include <core/services/failures/failures.h>
#include <core/services/plugin/datafolder.h>
#include <core/services/text/datafile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>
#include <system_error>
#include <unistd.h>

namespace Kelvane::Link {

namespace {

QString text(std::u16string_view value)
{
    return MenuNames::toQString(value);
}

/// One command handed to the UI thread: it runs there unless its waiter gave up first.
struct Handover
{
    // The UI thread goes from Pending to Running to Done; the waiter may go from Pending to
    // Dropped. Each change is made under the mutex, so just one side wins a Pending hand-over.
    enum class State { Pending, Running, Done, Dropped };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Pending;
    // Written before the state becomes Done and read only after Done was seen under the mutex,
    // which orders the two accesses.
    std::exception_ptr failure;
};

// Set by converseOn and read by stopService, which must not join the thread it is called on.
thread_local bool t_onPoolThread = false;

/// The ports of this process's servers that are still listening.
std::mutex s_ownPortsLock;
// Lets a second server in this process replace the first one's port file without first greeting
// its own sibling.
std::set<int> s_ownPorts; // guarded by s_ownPortsLock

/// Whether a server of this user answers the greeting on `port` within `timeoutMs`.
bool answersGreeting(int port, int timeoutMs)
{
    if (!PortFile::isPort(port))
        return false;
    try {
        LineSocket socket = LineSocket::connectLoopback(port, timeoutMs);
        // Checked before a line is written, so another user's listener gets no greeting.
        if (!socket.peerIsOwnUser())
            return false;
        socket.setWritesByteOrderMark(true);
        // Connecting, reading and writing have this limit separately, so one check can take longer
        // than timeoutMs.
        socket.setReadTimeout(timeoutMs);
        socket.setWriteTimeout(timeoutMs);
        socket.writeLine(MenuVocabulary::GREETING);
        return socket.requireLine() == MenuVocabulary::ANSWER;
    } catch (const LinkIoError&) {
        return false;
    }
}

} // namespace

// Shares ownership of the entry but only refers to the provider, which must outlive this object.
ResolvedCommand::ResolvedCommand(std::shared_ptr<const MenuModel> entry, MenuProvider& provider)
    : m_entry(std::move(entry))
    , m_provider(provider)
{ }

void ResolvedCommand::run(LineOutput& out, const std::vector<Core::FileItem>& files,
                          const std::atomic<bool>* cancelled) const
{
    QCoreApplication* application = QCoreApplication::instance();
    // Queuing a call to the own thread and then waiting for it would never end, so the UI thread
    // runs the command directly.
    if (!application || QThread::currentThread() == application->thread()) {
        m_provider.run(*m_entry, files, out);
        return;
    }
    // Shared with the queued call, which may be delivered after a cancelled waiter has left.
    auto handover = std::make_shared<Handover>();
    QMetaObject::invokeMethod(
        application,
        [this, handover, &out, &files] {
            {
                const std::lock_guard lock(handover->mutex);
                // Comes before any use of this, out or files: they belong to the waiter, which may
                // be gone after Dropped but stays until Done otherwise.
                if (handover->state == Handover::State::Dropped)
                    return;
                handover->state = Handover::State::Running;
            }
            try {
                m_provider.run(*m_entry, files, out);
            } catch (...) {
                // Kept for the waiter, since an exception must not leave through the event loop.
                handover->failure = std::current_exception();
            }
            const std::lock_guard lock(handover->mutex);
            handover->state = Handover::State::Done;
            handover->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handover->mutex);
    for (;;) {
        // Wakes at least about every 20 ms because setting the cancel flag doesn't notify the
        // condition variable; Done does, and ends the wait at once.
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
    // The listener was bound in the initialiser list, so the port is known before it is logged and
    // written to the file.
    m_out.printLine(QStringLiteral("Link server listening on 127.0.0.1 port ")
                    + QString::number(m_listener->port()));
    writePortFile();
    // Registered only after the port file was dealt with: if writing it throws, no destructor runs
    // to take the port out again.
    const std::lock_guard lock(s_ownPortsLock);
    s_ownPorts.insert(m_listener->port());
}

LinkServer::LinkServer(LineOutput& out, LineOutput& err, const QString& portFile,
                       LinkApplication* application)
    : LinkServer(out, err, portFile, application, Limits())
{ }

LinkServer::~LinkServer()
{
    // Ends the accept that the loop thread may be blocked in; only then can the wait for the loop
    // finish.
    stopService();
    waitUntilActive(false);
    // Closing the descriptor gives up this server's hold on the port file's lock.
    if (m_portFileHold >= 0)
        ::close(m_portFileHold);
    std::list<Conversation> conversations;
    {
        const std::lock_guard lock(m_poolLock);
        // Swapped out under the lock and joined without it, as a thread that is ending needs the
        // lock in conversationEnded. Threads that stopService has already taken are no longer
        // joinable.
        conversations.swap(m_conversations);
    }
    for (Conversation& conversation : conversations) {
        if (conversation.thread.joinable())
            conversation.thread.join();
    }
}

QString LinkServer::lockFile()
{
    return QDir(Core::DataFolder::path()).filePath(text(MenuVocabulary::PORT_FILE_NAME));
}

std::unique_ptr<LinkServer> LinkServer::consoleServer()
{
    // The port file is created in this folder, so the folder has to exist before the constructor
    // runs.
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
    // A start that could not reach a busy instance must not hide it: while the port file
    // names another server of this user that still answers, it stays that server's. A file
    // nobody holds is left over from a server that ended: it is replaced without asking,
    // which could take a silent listener's whole time-out.
    const PortFile::Announcement named
        = PortFile::readAnnouncement(QFile::encodeName(m_portFile).toStdString());
    // With a first server of this process on port 5000 and "5000" in the file, this becomes true
    // and the file is replaced without a greeting. The lock is let go before the slower network
    // check.
    bool namesOwnServer = false;
    if (named.port) {
        const std::lock_guard lock(s_ownPortsLock);
        namesOwnServer = s_ownPorts.count(*named.port) != 0;
    }
    if (named.port && !namesOwnServer && named.holder != PortFile::Holder::Free
        && answersGreeting(*named.port, HOLDER_CHECK_TIMEOUT_MS)) {
        m_out.printLine(QStringLiteral("Another running Kelvane (port %1) holds the port file; "
                                       "it is left as it is.")
                            .arg(*named.port));
        return;
    }
    const QByteArray digits = QByteArray::number(m_listener->port());
    // A link at the path is replaced, never written through; a failure names the path. The
    // new file is held from before it takes the path's place, so no start ever finds it
    // unheld while this server lives; the rename keeps the lock, which is on the file.
    Core::DataFileOutput output(m_portFile);
    // A second descriptor keeps the new file open, and with it the lock, after output is gone.
    const int hold = output.duplicateDescriptor();
    if (hold >= 0 && !PortFile::hold(hold)) {
        // A file system without locks: starts then can't tell a stale file from this one
        // and ask the listener, as they would anyway.
        m_err.printLine(QStringLiteral("The port file %1 can't be locked; a later start "
                                       "asks the port it names.")
                            .arg(m_portFile));
    }
    output.write(digits);
    try {
        output.commit();
    } catch (...) {
        // The old hold is still in m_portFileHold at this point, so a failed commit gives up only
        // the new one.
        if (hold >= 0)
            ::close(hold);
        throw;
    }
    if (m_portFileHold >= 0)
        ::close(m_portFileHold);
    m_portFileHold = hold;
    // The digits tell this server's file from one that a later server wrote. The early return
    // above never gets here, so another instance's file isn't registered for removal.
    PortFileGuard::removeAtExit(m_portFile, digits);
}

void LinkServer::addProvider(MenuProvider& provider)
{
    const std::lock_guard lock(m_providersLock);
    // Kept as a plain pointer: the provider must stay alive while it is listed and while trees or
    // commands made from it are in use. The order of adding is the order in which buildMenus asks.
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
        // Copied so that the providers are called without m_providersLock; one that adds or
        // removes a provider meanwhile doesn't block itself.
        providers = m_providers;
    }
    // Held while the providers build, so their menus must not call back into buildMenus,
    // releaseMenus or resolveCommand: the mutex isn't recursive.
    const std::lock_guard lock(m_menusLock);
    std::shared_ptr<MenuModel> root = MenuModel::create(std::u16string(MenuVocabulary::ROOT_TITLE));
    for (MenuProvider* provider : providers) {
        // Only entries that a provider returns get an owner; others in the tree can't be resolved
        // to a command. The records stay until releaseMenus is called for this root.
        for (const MenuModel* entry : provider->menus(*root, files))
            m_itemOwners[entry] = provider;
    }
    return root;
}

void LinkServer::releaseMenus(const MenuModel& root)
{
    const std::lock_guard lock(m_menusLock);
    // Walks the tree with a stack of its own. Nodes without an owner, such as the root, are erased
    // without effect. The tree must still be alive, and a record left behind could match a later
    // node at the same address.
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
    // Built-in names are tried first, so they win over a menu entry with the same text.
    for (const std::u16string_view name : MenuVocabulary::COMMAND_NAMES) {
        if (MenuNames::matches(selection, text(name))) {
            // Made from the vocabulary's name, not from the selection, so run can compare exactly
            // whatever spelling the client used.
            std::shared_ptr<const MenuModel> entry = MenuModel::create(std::u16string(name));
            return ResolvedCommand(std::move(entry), *this);
        }
    }
    const MenuModel& entry = MenuNames::resolve(*root, selection);
    if (!entry.isEnabled())
        throw CommandRefusedException(MenuNames::toQString(entry.path()));
    // A submenu or the root can be found by its path and still have no owner; it then counts as
    // unknown.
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
        // Shared between the list and the conversation's thread, so that either may let go first.
        auto connection = std::make_shared<LinkConnection>(*this, std::move(socket));
        std::vector<std::thread> ended;
        {
            const std::lock_guard lock(m_poolLock);
            // Nothing has been started yet: leaving here drops the last reference to the
            // connection.
            if (m_poolStopping)
                return;
            makeRoom();
            // The new thread reports its end under this lock, so it finds itself listed.
            std::thread thread(&LinkServer::converseOn, this, connection);
            // Copied before the next line moves the pointer into the list.
            m_current = connection;
            m_conversations.push_back({std::move(connection), std::move(thread), false});
            // Taken last: nothing above may leave a thread that is still to be joined.
            ended = takeEnded();
        }
        // Joined without the lock. These threads have already marked themselves as ended, so
        // little is left to wait for.
        for (std::thread& thread : ended)
            thread.join();
        m_out.printLine(QStringLiteral("Accepted a connection."));
    } catch (const LinkIoError& error) {
        // Stopping shuts the listener down, which makes accept fail; that expected failure isn't
        // logged.
        if (isRunning())
            m_err.printLine(QString::fromStdString(error.what())
                            + QStringLiteral(" - accepting goes on."));
    } catch (const std::system_error& error) {
        m_err.printLine(QStringLiteral("No thread for a conversation: ")
                        + QString::fromLocal8Bit(error.what()));
    }
}

void LinkServer::converseOn(std::shared_ptr<LinkConnection> connection)
{
    // Set before the conversation begins, in case something it does stops the server.
    t_onPoolThread = true;
    connection->run();
    conversationEnded(*connection);
}

void LinkServer::makeRoom()
{
    int live = 0;
    // The test of ended comes first because conversationEnded empties the pointer. Cancelled ones
    // don't count: of 17 listed with two cancelled, 15 are live and nobody has to go.
    for (const Conversation& conversation : m_conversations)
        live += conversation.ended || conversation.connection->isCancelled() ? 0 : 1;
    if (live < MAX_CONVERSATIONS)
        return;
    // The phase outranks age: if the oldest waits for a selection and the third is in its
    // handshake, the third is cancelled. Within a phase the list's order finds the oldest.
    for (const LinkConnection::Phase phase :
         {LinkConnection::Phase::Handshake, LinkConnection::Phase::Selection}) {
        for (const Conversation& conversation : m_conversations) {
            if (!conversation.ended && !conversation.connection->isCancelled()
                && conversation.connection->phase() == phase) {
                conversation.connection->cancel();
                m_err.printLine(phase == LinkConnection::Phase::Handshake
                                    ? QStringLiteral("Ended the oldest unfinished handshake to "
                                                     "make room for a new connection.")
                                    : QStringLiteral("Ended the oldest conversation waiting "
                                                     "for a selection to make room for a new "
                                                     "connection."));
                return;
            }
        }
    }
}

std::vector<std::thread> LinkServer::takeEnded()
{
    std::vector<std::thread> ended;
    for (auto it = m_conversations.begin(); it != m_conversations.end();) {
        if (!it->ended) {
            ++it;
            continue;
        }
        // Moved out before the erase, since destroying a thread that is still joinable ends the
        // process.
        ended.push_back(std::move(it->thread));
        it = m_conversations.erase(it);
    }
    return ended;
}

void LinkServer::conversationEnded(LinkConnection& connection)
{
    const std::lock_guard lock(m_poolLock);
    for (Conversation& conversation : m_conversations) {
        // Compares addresses; converseOn's own reference keeps the connection alive through this
        // call, even after the reset below.
        if (conversation.connection.get() == &connection) {
            conversation.ended = true;
            // The socket closes as soon as the conversation's thread lets go too, not only
            // when the thread is joined.
            conversation.connection.reset();
        }
    }
    if (m_current.get() == &connection)
        m_current.reset();
}

void LinkServer::stopService()
{
    // Set before any join: a conversation may be waiting for the UI thread, and if that thread is
    // the one stopping, the two would wait for each other.
    m_stopping = true;
    // Comes before the listener's shutdown, so that runOnce finds the loop stopping when accept
    // fails.
    LoopService::stopService();
    m_listener->shutdown();
    {
        const std::lock_guard ports(s_ownPortsLock);
        s_ownPorts.erase(m_listener->port());
    }
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_poolLock);
        // Set under the lock that runOnce takes to list a connection: a new one is either listed
        // and cancelled below, or sees the flag and is dropped.
        m_poolStopping = true;
        for (Conversation& conversation : m_conversations) {
            if (conversation.connection)
                conversation.connection->cancel();
        }
        // A conversation's thread can't wait for itself; the destructor joins them all.
        if (t_onPoolThread)
            return;
        for (Conversation& conversation : m_conversations) {
            // Moving leaves the list entry with a thread that isn't joinable, so a repeated call
            // or the destructor passes over it.
            if (conversation.thread.joinable())
                threads.push_back(std::move(conversation.thread));
        }
    }
    for (std::thread& thread : threads)
        thread.join();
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
        // Works here because resolveCommand let go of m_menusLock when it returned. This tree is
        // separate from the one the command was resolved against and is released below.
        const std::shared_ptr<MenuModel> root = buildMenus(files);
        const QString title = text(MenuVocabulary::ROOT_TITLE);
        for (const QString& path : MenuNames::leafPaths(*root, true)) {
            // The root alone can't be selected, so its title isn't offered as an entry.
            if (path != title)
                out.printLine(u'\t' + path);
        }
        releaseMenus(*root);
    } else if (name == text(MenuVocabulary::ABORT)) {
        out.printLine(QStringLiteral("Aborted: nothing was done."));
    } else {
        // Reached only with an entry that resolveCommand didn't make from a handled built-in name.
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
        // A CoreFailure is shown in the window and ends here; other exceptions go back to the
        // waiting thread through ResolvedCommand::run.
        m_application->showError(failure.message()
                                 + QStringLiteral(" (the request came over the link)"));
    }
    out.printLine(QStringLiteral("Done."));
}

} // namespace Kelvane::Link
