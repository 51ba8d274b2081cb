/*
 * Holds one conversation with a running instance on a background thread, while callers feed and
 * follow it from another. A caller uses start(), waits in serverFound(), then hands over files and
 * a selection; the thread picks these up in takeFiles and takeChoice and passes back its state and
 * the menus. What both sides share is guarded by m_lock and announced through m_changed, and
 * fail() ends every caller's wait with an error tree. If no server was ever found, submitSelection
 * starts the desktop program instead. The free functions at the end read the announced port and
 * build a client on it.
 */
#include "linkclient.h"

#include "lineoutput.h"
#include "linkexception.h"
#include "linklogging.h"
#include "linkserver.h"
#include "menunames.h"

#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/portfile.h>
#include <core/services/failures/failures.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace Kelvane::Link {

namespace {

using V = MenuVocabulary;

QString text(std::u16string_view value)
{
    return MenuNames::toQString(value);
}

// Builds the menu a caller gets when the conversation failed: the message under a problem entry,
// plus the start entry that submitSelection recognises by its path.
std::shared_ptr<const MenuModel> errorTree(const QString& message)
{
    std::shared_ptr<MenuModel> root = MenuModel::create(std::u16string(V::ROOT_TITLE));
    MenuModel& problem
        = root->addChild(std::u16string(V::PROBLEM_ENTRY), std::u16string(V::PROBLEM_IMAGE));
    // The message becomes a menu text: it can hold neither the separator nor a leading mark.
    QString entry = message;
    entry.replace(text(V::SEPARATOR), QStringLiteral(";"));
    // Strips every leading mark, not just one; a message made only of marks ends up empty and gets
    // the fallback text.
    while (entry.startsWith(QChar(V::DEPTH_MARK)))
        entry.remove(0, 1);
    if (entry.isEmpty())
        entry = QStringLiteral("Unknown failure");
    problem.addChild(MenuNames::toU16(entry), false);
    root->addChild(std::u16string(V::START_ENTRY));
    return root;
}

/// The message of a failed conversation: the shared text of a wrong line, a short one for
/// a server that went quiet, and the socket's error for a broken connection.
QString failureText(const ClientFailure& failure)
{
    if (const std::optional<LinkIoError>& cause = failure.cause())
        return cause->kind() == LinkIoError::Kind::TimedOut
            ? QStringLiteral("The server did not answer in time.")
            : QString::fromStdString(cause->what())
                + QStringLiteral(" - the conversation with the server broke off.");
    return QString::fromStdString(failure.what());
}

/// Whether the failure is a listener of the own user that took the connection and then
/// let a read run out: the other user's listener fails before anything is read.
bool isSilence(const ClientFailure& failure)
{
    return failure.kind() == ClientFailure::Kind::Read && failure.cause()
        && failure.cause()->kind() == LinkIoError::Kind::TimedOut;
}

QString silenceText(int port)
{
    return QStringLiteral("The program listening on port %1 did not answer within %2 seconds.")
        .arg(port)
        .arg(LinkClient::ANSWER_TIMEOUT_MS / 1000);
}

} // namespace

std::unique_ptr<LinkClient> LinkClient::create(LineOutput& sink, bool confirmationRequired,
                                               int port)
{
    return std::make_unique<LinkClient>(sink, confirmationRequired, port);
}

std::unique_ptr<LinkClient> LinkClient::createQuiet(int port)
{
    // The client keeps a reference to the sink, so the sink is created first and its ownership
    // then moved into the client; moving the pointer leaves the object where it is.
    auto captured = std::make_unique<CapturedLines>();
    auto client = std::make_unique<LinkClient>(*captured, false, port);
    client->m_ownSink = std::move(captured);
    return client;
}

std::unique_ptr<LinkClient> LinkClient::failed(const QString& message)
{
    // -1 is no port, and start() isn't called: fail() alone settles the state, so the waiting
    // calls return at once.
    std::unique_ptr<LinkClient> client = createQuiet(-1);
    client->fail(message);
    return client;
}

LinkClient::LinkClient(LineOutput& sink, bool confirmationRequired, int port)
    : m_sink(sink)
    , m_port(port)
    , m_confirmationRequired(confirmationRequired)
{ }

LinkClient::~LinkClient()
{
    {
        // Set under the lock, the flag is seen by the thread either in attach() or in its next
        // wait. The shutdown is for a thread blocked on the socket, the notification for one
        // waiting for files or a selection.
        const std::lock_guard lock(m_lock);
        m_closing = true;
        if (m_socket)
            m_socket->shutdown();
        m_changed.notify_all();
    }
    // Joined after the lock is released, since the thread needs it to finish. Destroying a thread
    // that is still joinable would end the process.
    if (m_thread.joinable())
        m_thread.join();
}

void LinkClient::start()
{
    // Without a port there is no conversation to hold; every waiter must still learn so.
    if (!PortFile::isPort(m_port)) {
        fail(QStringLiteral("No running Kelvane: %1 is not a port.").arg(m_port));
        return;
    }
    m_thread = std::thread(&LinkClient::run, this);
}

bool LinkClient::serverFound()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_state != LinkState::UNDECIDED; });
    return m_state == LinkState::FOUND;
}

std::shared_ptr<const MenuModel> LinkClient::waitForMenus()
{
    std::unique_lock lock(m_lock);
    // fail() sets this flag too, so a broken conversation yields the error tree instead of an
    // endless wait.
    m_changed.wait(lock, [&] { return m_menusReady; });
    return m_menus;
}

void LinkClient::setFiles(const QStringList& paths)
{
    const std::lock_guard lock(m_lock);
    m_files = paths;
    m_changed.notify_all();
}

void LinkClient::submitSelection(const QString& selection)
{
    // Copied under the lock and used after it, so that launching a program doesn't block the
    // client's other calls.
    QStringList files;
    {
        const std::lock_guard lock(m_lock);
        if (m_state == LinkState::UNDECIDED)
            throw Core::IllegalArgument(
                QStringLiteral("A selection can't be sent while the server state is UNDECIDED."));
        // The selection is only stored here; takeChoice on the client's thread picks it up, so
        // returning says nothing about the command's success.
        if (m_state == LinkState::FOUND) {
            m_selection = selection;
            m_changed.notify_all();
            return;
        }
        // A server that answered and then failed has had its say: the failure is reported.
        if (m_everFound)
            return;
        files = m_files.value_or(QStringList());
    }
    // Picking the start entry of the error tree asks for a plain start, so its path is exchanged
    // for JUST_START; any other selection goes on as it is.
    const QString startPath = text(V::ROOT_TITLE) + text(V::SEPARATOR) + text(V::START_ENTRY);
    buildAndLaunch(selection == startPath ? text(V::JUST_START) : selection, files, {});
}

void LinkClient::abort()
{
    const std::lock_guard lock(m_lock);
    m_selection = text(V::ABORT);
    m_confirmationRequired = false;
    // Satisfies takeFiles if no files were given yet; otherwise the thread would stay there and
    // never take the selection.
    if (!m_files)
        m_files = QStringList();
    m_changed.notify_all();
}

void LinkClient::setVerbose(bool verbose)
{
    const std::lock_guard lock(m_lock);
    m_verbose = verbose;
}

void LinkClient::awaitFinished()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_finished; });
}

LinkState LinkClient::state() const
{
    const std::lock_guard lock(m_lock);
    return m_state;
}

bool LinkClient::succeeded() const
{
    const std::lock_guard lock(m_lock);
    return m_succeeded;
}

QString LinkClient::failureMessage() const
{
    const std::lock_guard lock(m_lock);
    return m_failure;
}

bool LinkClient::listenerSilent() const
{
    const std::lock_guard lock(m_lock);
    return m_listenerSilent;
}

void LinkClient::fail(const QString& message)
{
    std::shared_ptr<const MenuModel> tree = errorTree(message);
    bool found = false;
    {
        const std::lock_guard lock(m_lock);
        // The first outcome stands: a failure after success, or a second failure, changes nothing.
        if (m_finished)
            return;
        m_menus = std::move(tree);
        m_menusReady = true;
        m_finished = true;
        m_failure = message;
        // Replaces FOUND as well; m_everFound keeps the fact that a server once answered.
        m_state = LinkState::NOT_FOUND;
        found = m_everFound;
        if (m_socket)
            m_socket->shutdown();
        m_changed.notify_all();
    }
    // A server that answered and then failed is news for the user; no server at all only
    // means that this start runs on its own.
    if (found)
        StandardLines::error().printLine(message);
    else
        qCInfo(lcClient).noquote() << message;
}

// Body of the client's thread. An exception leaving it would end the process, so each one is
// turned into a call of fail(), which wakes the waiters.
void LinkClient::run() noexcept
{
    try {
        ClientSettings settings;
        settings.byteOrderMark = true;
        settings.answerMs = ANSWER_TIMEOUT_MS;
        settings.verdictMs = ANSWER_TIMEOUT_MS;
        // A false result sets neither success nor failure; attach, takeFiles and takeChoice
        // decline only when the client is being destroyed.
        if (ClientConversation(m_port, settings, *this).run()) {
            const std::lock_guard lock(m_lock);
            m_succeeded = true;
            m_finished = true;
            m_changed.notify_all();
        }
    } catch (const ClientFailure& failure) {
        bool silent = false;
        {
            const std::lock_guard lock(m_lock);
            // Silence counts only before the first answer, and not once the client is closing. The
            // flag is stored before fail() wakes serverFound(), so a caller told that no server
            // was found can go straight to listenerSilent().
            silent = !m_everFound && !m_closing && isSilence(failure);
            m_listenerSilent = silent;
        }
        fail(silent ? silenceText(m_port) : failureText(failure));
    } catch (const std::exception& failure) {
        fail(QString::fromStdString(failure.what()));
    } catch (...) {
        fail(QStringLiteral("The conversation with the server failed."));
    }
    const std::lock_guard lock(m_lock);
    m_socket = nullptr;
}

bool LinkClient::attach(LineSocket& socket)
{
    const std::lock_guard lock(m_lock);
    // Covers a destructor that ran its shutdown before a socket was attached: it had none to shut
    // down, so the conversation is refused here.
    if (m_closing)
        return false;
    m_socket = &socket;
    return true;
}

void LinkClient::detach()
{
    const std::lock_guard lock(m_lock);
    m_socket = nullptr;
}

std::optional<bool> LinkClient::serverAnswered()
{
    // Takes the lock itself, so it has to come before the guard.
    setState(LinkState::FOUND);
    const std::lock_guard lock(m_lock);
    return m_confirmationRequired;
}

std::optional<std::vector<std::u16string>> LinkClient::takeFiles()
{
    std::unique_lock lock(m_lock);
    // The list is optional so that an empty one counts as given: a command without files doesn't
    // wait forever.
    m_changed.wait(lock, [&] { return m_files.has_value() || m_closing; });
    if (m_closing)
        return std::nullopt;
    std::vector<std::u16string> files;
    for (const QString& file : *m_files)
        files.push_back(MenuNames::toU16(file));
    return files;
}

bool LinkClient::menusReceived(std::unique_ptr<MenuModel> root)
{
    const std::lock_guard lock(m_lock);
    // Callers of waitForMenus share ownership, so a later fail() can replace the tree without
    // taking theirs away.
    m_menus = std::move(root);
    m_menusReady = true;
    m_changed.notify_all();
    return true;
}

std::optional<ClientConversation::Owner::Choice> LinkClient::takeChoice()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_selection.has_value() || m_closing; });
    if (m_closing)
        return std::nullopt;
    // The flag is read again at this point, so that abort() can still turn the confirmation off.
    return Choice {MenuNames::toU16(*m_selection), m_confirmationRequired};
}

void LinkClient::commandOutput(std::u16string_view line)
{
    m_sink.printLine(text(line));
}

void LinkClient::progress(const ClientProgress& progress)
{
    {
        const std::lock_guard lock(m_lock);
        if (!m_verbose)
            return;
    }
    QString line;
    switch (progress.milestone) {
    case ClientMilestone::ServerAnswered:
        line
            = QStringLiteral("Found the running Kelvane on port ") + QString::number(m_port) + u'.';
        break;
    case ClientMilestone::FilesTaken:
        line = QStringLiteral("Sending %1 path(s).").arg(progress.count);
        break;
    case ClientMilestone::FilesSent:
        line = QStringLiteral("Paths sent.");
        break;
    case ClientMilestone::MenusReceived:
        line = QStringLiteral("Received %1 menu line(s).").arg(progress.count);
        break;
    case ClientMilestone::SelectionTaken:
        line = QStringLiteral("Sending the command '") + text(progress.selection)
            + QStringLiteral("'.");
        break;
    case ClientMilestone::SelectionSent:
        line = QStringLiteral("Command sent.");
        break;
    case ClientMilestone::CommandAccepted:
        line = QStringLiteral("The server accepted the command.");
        break;
    }
    qCInfo(lcClient).noquote() << line;
}

void LinkClient::setState(LinkState state)
{
    const std::lock_guard lock(m_lock);
    m_state = state;
    if (state == LinkState::FOUND)
        m_everFound = true;
    m_changed.notify_all();
}

bool LinkClient::buildAndLaunch(const QString& command, const QStringList& files,
                                const QStringList& options)
{
    // The link /proc/self/exe leads to the running binary; the desktop program is taken from that
    // binary's real folder, whatever the current folder or PATH.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString program
        = QFileInfo(executable).absoluteDir().filePath(QStringLiteral("Kelvane-desktop"));
    // Options, then files, then the command, the order ArgumentParser reads. Option x, file /a and
    // command c give -x /a --c. No shell is involved, so spaces need no quoting.
    QStringList arguments;
    for (const QString& option : options)
        arguments.append(u'-' + option);
    arguments.append(files);
    arguments.append(QStringLiteral("--") + command);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True means only that the process was started. It outlives this one, and as its standard
    // output is discarded, an answer has to come over a connection.
    return process.startDetached();
}

std::optional<int> announcedPort(bool* held)
{
    const QString path = LinkServer::lockFile();
    const PortFile::Announcement announcement
        = PortFile::readAnnouncement(QFile::encodeName(path).toStdString());
    if (!announcement.port)
        return std::nullopt;
    if (announcement.holder == PortFile::Holder::Free) {
        // The instance that wrote it was killed; whatever listens on its port now is not
        // waited for.
        qCInfo(lcClient).noquote() << QStringLiteral("The port file %1 is left over: no running "
                                                     "Kelvane holds it.")
                                          .arg(path);
        return std::nullopt;
    }
    // A holder that is neither Free nor Held still yields the port, but with held false, which
    // later softens the message about a silent listener. When no port is returned, held is left as
    // it was.
    if (held)
        *held = announcement.holder == PortFile::Holder::Held;
    return announcement.port;
}

QString silentInstanceText(int port, bool held)
{
    const int seconds = LinkClient::ANSWER_TIMEOUT_MS / 1000;
    if (held)
        return QStringLiteral("The running Kelvane (port %1) did not answer within %2 seconds: "
                              "it is busy or stopped. Nothing was started; try again once it "
                              "answers, or end it.")
            .arg(port)
            .arg(seconds);
    // Without a confirmed holder the listener may be another program, so the text names the file
    // as well. %2 occurs twice, and one arg() call fills both.
    return QStringLiteral("A program of yours listens on port %1, which the file %2 names, but it "
                          "did not answer within %3 seconds: a busy Kelvane, or another "
                          "program. Nothing was started; try again, or end that program. When "
                          "no Kelvane of yours is running, remove the file %2.")
        .arg(port)
        .arg(LinkServer::lockFile())
        .arg(seconds);
}

std::unique_ptr<LinkClient> findRunningInstance()
{
    bool held = false;
    const std::optional<int> port = announcedPort(&held);
    if (!port)
        return nullptr;
    qCInfo(lcClient).noquote() << QStringLiteral("Looking for a running Kelvane on port ")
            + QString::number(*port) + u'.';
    std::unique_ptr<LinkClient> client = LinkClient::create(StandardLines::output(), true, *port);
    client->start();
    if (!client->serverFound()) {
        // A running instance too busy to answer must not get a second one beside it.
        if (client->listenerSilent())
            throw SilentInstanceException(silentInstanceText(*port, held));
        return nullptr;
    }
    // The conversation is already running when the client is handed out; it waits in takeFiles
    // until the caller uses setFiles.
    return client;
}

} // namespace Kelvane::Link
