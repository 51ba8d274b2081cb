/*
 * Joins the file manager's thread with a worker that runs the conversation with the server. Each
 * hand-over is a field set under m_mutex, then a notify: files go from setFiles to takeFiles,
 * menus from menusReceived to waitForMenus, the choice from submitSelection or abort to
 * takeChoice. m_serverFound starts UNDECIDED; serverAnswered makes it FOUND, while
 * setServerProblem makes it NOT_FOUND from either state, and that is final. After that, new menus
 * are turned away and a choice starts the program directly.
 */
#include "clientexchange.h"

#include "launcher.h"
#include "log.h"

#include <shellext/win32/text.h>

#include <core/link/protocol/illegalargument.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/utf16text.h>

#include <mutex>

namespace Kelvane::ShellEx {

using Link::MenuModel;
using Link::MenuVocabulary;

namespace {

/// The message as a menu text: separators become blanks, a leading asterisk goes, and an
/// empty text gets a fixed one, so that the error tree can always be built.
std::u16string entryText(const std::string& message)
{
    std::u16string text = widenUtf8(message);
    for (char16_t& unit : text)
        if (unit == MenuVocabulary::SEPARATOR[0])
            unit = u' ';
    while (!text.empty() && text.front() == MenuVocabulary::DEPTH_MARK)
        text.erase(0, 1);
    if (text.empty())
        text = u"The conversation with Kelvane failed.";
    return text;
}

/// The error tree's text for a failed conversation: a failed connection, read or write in
/// the library's own words and with the port, a wrong line in the words of every client.
std::string failureMessage(const Link::ClientFailure& failure, const std::string& port)
{
    using Kind = Link::ClientFailure::Kind;
    switch (failure.kind()) {
    case Kind::Connect:
        // With port 5000 this gives "ClientSocket could not bind to port. port=5000"; runProtocol
        // passes the port with its leading blank and label.
        return ClientExchange::CONNECT_FAILURE + port;
    case Kind::OtherUser:
        return ClientExchange::OTHER_USER + port;
    case Kind::Write:
        return ClientExchange::WRITE_FAILURE + port;
    case Kind::Read:
        return ClientExchange::READ_FAILURE + port;
    case Kind::WrongAnswer:
    case Kind::NoMenuCount:
    case Kind::Rejected:
    case Kind::UnexpectedVerdict:
    case Kind::OutputCutShort:
        break;
    }
    return failure.what();
}

/// The log's line at each milestone of the conversation, in their order.
constexpr const char* MILESTONE_LINES[] = {
    "Server is alive.",
    "Client got files from the user.",
    "Client sent files to the server.",
    "Got menus from the server.",
    "User has made a selection.",
    "User's selection was sent to the server.",
    "Server has confirmed the validity of the command.",
};

} // namespace

ClientExchange::ClientExchange(int port, bool confirmationRequired)
    : m_confirmationRequired(confirmationRequired)
    , m_port(port)
    , m_deadline(Clock::now() + std::chrono::milliseconds(DEADLINE_MS))
{ }

ClientExchange::ClientExchange(const std::string& failureMessage)
    : ClientExchange(-1, false)
{
    // Set before any other thread can know the object, so runProtocol may read it without the
    // lock.
    m_failedAtStart = true;
    setServerProblem(failureMessage);
}

ClientExchange::~ClientExchange() = default;

AnticipatedException ClientExchange::setServerProblem(const std::string& message)
{
    auto root = MenuModel::create(std::u16string(MenuVocabulary::ROOT_TITLE));
    MenuModel& problem = root->addChild(std::u16string(MenuVocabulary::PROBLEM_ENTRY),
                                        MenuVocabulary::PROBLEM_IMAGE.data());
    problem.addChild(entryText(message), false);
    root->addChild(std::u16string(MenuVocabulary::START_ENTRY));
    const std::lock_guard lock(m_mutex);
    // Older trees are kept, because the file manager may still use a pointer that waitForMenus
    // returned.
    m_trees.push_back(std::move(root));
    m_menuRoot = m_trees.back().get();
    m_menusReady = true;
    m_serverFound = NOT_FOUND;
    m_condition.notifyAll();
    return AnticipatedException(message);
}

const MenuModel* ClientExchange::waitForMenus()
{
    // This is 1000 + 100 = 1100 ms after construction, so a worker that fails at the 1000 ms
    // deadline can still put its own message in the tree first.
    const Clock::time_point limit = m_deadline + std::chrono::milliseconds(DEADLINE_GRACE_MS);
    std::unique_lock lock(m_mutex);
    while (!m_menusReady) {
        if (!m_condition.waitUntil(m_mutex, limit) && !m_menusReady) {
            // setServerProblem takes m_mutex itself, so the lock is let go around the call. It
            // sets m_menusReady, which ends the loop.
            lock.unlock();
            setServerProblem("Kelvane did not answer in time.");
            lock.lock();
        }
    }
    return m_menuRoot;
}

void ClientExchange::submitSelection(const std::u16string& path)
{
    const Clock::time_point limit = m_deadline + std::chrono::milliseconds(DEADLINE_GRACE_MS);
    std::unique_lock lock(m_mutex);
    while (m_serverFound == UNDECIDED) {
        if (!m_condition.waitUntil(m_mutex, limit) && m_serverFound == UNDECIDED) {
            lock.unlock();
            setServerProblem("Kelvane did not answer in time.");
            lock.lock();
        }
    }
    const int found = m_serverFound;
    if (found == FOUND) {
        // An empty m_selection means that no choice was made yet, so the path must not be empty,
        // or takeChoice would go on waiting.
        m_selection = path;
        m_condition.notifyAll();
        return;
    }
    // Copied under the lock, so that the launch can run without holding up the worker.
    const std::vector<std::u16string> files = m_files;
    lock.unlock();
    if (found != NOT_FOUND)
        throw IllegalArgumentException(Exception::format("Bad serverFound: %d", found));
    Launcher::launchWithoutServer(files, path);
}

void ClientExchange::abort()
{
    const std::lock_guard lock(m_mutex);
    // A file manager lets the menu go right after the user's choice: a choice the worker has
    // not sent yet still goes.
    if (!m_selection.empty())
        return;
    // Filling the selection wakes a worker waiting in takeChoice. That method reads the
    // confirmation flag again, so the change counts even if serverAnswered has already returned
    // true.
    m_selection = MenuVocabulary::ABORT;
    m_confirmationRequired = false;
    m_condition.notifyAll();
}

void ClientExchange::setFiles(std::vector<std::u16string> files)
{
    const std::lock_guard lock(m_mutex);
    m_files = std::move(files);
    m_condition.notifyAll();
}

void ClientExchange::setVerbose(bool verbose)
{
    const std::lock_guard lock(m_mutex);
    m_verbose = verbose;
}

int ClientExchange::serverFound()
{
    const std::lock_guard lock(m_mutex);
    return m_serverFound;
}

void ClientExchange::releaseByWorker()
{
    release(true);
}

void ClientExchange::releaseByShell()
{
    release(false);
}

void ClientExchange::release(bool byWorker)
{
    bool last = false;
    {
        const std::lock_guard lock(m_mutex);
        (byWorker ? m_workerReleased : m_shellReleased) = true;
        // Setting one flag and testing both under the same lock lets exactly one of the two
        // callers see itself as the last.
        last = m_workerReleased && m_shellReleased;
    }
    // Deleted only after the guard's scope has ended, since the guard would otherwise unlock a
    // destroyed mutex.
    if (last)
        delete this;
}

void ClientExchange::workerMain(void* exchange)
{
    auto* self = static_cast<ClientExchange*>(exchange);
    self->runProtocol();
    // The exchange may be freed by this call, so self must not be used afterwards.
    self->releaseByWorker();
}

void ClientExchange::runProtocol()
{
    if (m_failedAtStart)
        return;
    const std::string port = " port=" + std::to_string(m_port);
    try {
        Link::ClientSettings settings;
        settings.deadline = m_deadline;
        settings.limitWrites = true;
        settings.countFromLeadingDigits = true;
        Link::ClientConversation(m_port, settings, *this).run();
    } catch (const Link::ClientFailure& failure) {
        setServerProblem(failureMessage(failure, port));
    } catch (const Link::IllegalArgument& refusal) {
        setServerProblem(std::string(refusal.what()) + port);
    } catch (...) {
        // Catching everything else keeps an exception from leaving workerMain before the worker's
        // release, without which the exchange would never be freed.
        setServerProblem("The conversation with Kelvane failed unexpectedly." + port);
    }
}

std::optional<bool> ClientExchange::serverAnswered()
{
    const std::lock_guard lock(m_mutex);
    // Only an undecided state changes, so a late answer can't undo an error tree already shown.
    if (m_serverFound == UNDECIDED)
        m_serverFound = FOUND;
    m_condition.notifyAll();
    // The file manager stopped waiting and shows the error tree.
    if (m_serverFound == NOT_FOUND)
        return std::nullopt;
    // False here means that no confirmation is wanted; it is not the empty optional returned
    // above.
    return m_confirmationRequired;
}

std::optional<std::vector<std::u16string>> ClientExchange::takeFiles()
{
    const std::lock_guard lock(m_mutex);
    // An empty list counts as not given yet, so the wait lasts until setFiles brings at least one
    // path.
    while (m_files.empty())
        m_condition.wait(m_mutex);
    // Returned as a copy: submitSelection still needs m_files if the server fails later.
    return m_files;
}

bool ClientExchange::menusReceived(std::unique_ptr<MenuModel> root)
{
    const std::lock_guard lock(m_mutex);
    // The file manager stopped waiting and shows the error tree.
    if (m_serverFound == NOT_FOUND)
        return false;
    m_trees.push_back(std::move(root));
    m_menuRoot = m_trees.back().get();
    m_menusReady = true;
    m_condition.notifyAll();
    return true;
}

std::optional<ClientExchange::Choice> ClientExchange::takeChoice()
{
    const std::lock_guard lock(m_mutex);
    while (m_selection.empty())
        m_condition.wait(m_mutex);
    // Choice and flag are read under one lock, so they belong together. The selection is not
    // cleared, so a later abort finds it and changes nothing.
    return Choice {m_selection, m_confirmationRequired};
}

void ClientExchange::commandOutput(std::u16string_view line)
{
    Log::line(Link::toUtf8(line));
}

void ClientExchange::progress(const Link::ClientProgress& progress)
{
    {
        // Held only to read the flag, so that writing the log doesn't block the file manager's
        // thread.
        const std::lock_guard lock(m_mutex);
        if (!m_verbose)
            return;
    }
    if (progress.milestone == Link::ClientMilestone::SelectionTaken
        && progress.selection == MenuVocabulary::ABORT)
        Log::line("The menu closed without a choice.");
    else
        Log::line(MILESTONE_LINES[static_cast<int>(progress.milestone)]);
}

} // namespace Kelvane::ShellEx
