#include "clientexchange.h"

#include "clientsocket.h"
#include "launcher.h"
#include "log.h"

#include <shellext/win32/text.h>

#include <core/link/protocol/illegalargument.h>
#include <core/link/protocol/linecodec.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/utf16text.h>

#include <mutex>

namespace Kelvane::ShellEx {

using Link::MenuModel;
using Link::MenuVocabulary;

namespace {

std::string narrow(std::u16string_view text)
{
    return Link::toUtf8(text);
}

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

/// The leading decimal digits of a count line; 0 when there are none.
int leadingCount(std::u16string_view line)
{
    std::size_t digits = 0;
    while (digits < line.size() && digits < 9 && line[digits] >= u'0' && line[digits] <= u'9')
        ++digits;
    return Link::parseCount(line.substr(0, digits)).value_or(0);
}

} // namespace

ClientExchange::ClientExchange(int port, bool confirmationRequired)
    : m_confirmationRequired(confirmationRequired)
    , m_port(port)
    , m_deadline(Clock::now() + std::chrono::milliseconds(DEADLINE_MS))
{ }

ClientExchange::ClientExchange(const std::string& failureMessage)
    : ClientExchange(-1, false)
{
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
    m_trees.push_back(std::move(root));
    m_menuRoot = m_trees.back().get();
    m_menusReady = true;
    m_serverFound = NOT_FOUND;
    m_condition.notifyAll();
    return AnticipatedException(message);
}

const MenuModel* ClientExchange::waitForMenus()
{
    const Clock::time_point limit = m_deadline + std::chrono::milliseconds(DEADLINE_GRACE_MS);
    std::unique_lock lock(m_mutex);
    while (!m_menusReady) {
        if (!m_condition.waitUntil(m_mutex, limit) && !m_menusReady) {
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
        m_selection = path;
        m_condition.notifyAll();
        return;
    }
    const std::vector<std::u16string> files = m_files;
    lock.unlock();
    if (found != NOT_FOUND)
        throw IllegalArgumentException(Exception::format("Bad serverFound: %d", found));
    Launcher::launchWithoutServer(files, path);
}

void ClientExchange::abort()
{
    const std::lock_guard lock(m_mutex);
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
        last = m_workerReleased && m_shellReleased;
    }
    if (last)
        delete this;
}

void ClientExchange::workerMain(void* exchange)
{
    auto* self = static_cast<ClientExchange*>(exchange);
    self->runProtocol();
    self->releaseByWorker();
}

void ClientExchange::runProtocol()
{
    if (m_failedAtStart)
        return;
    try {
        converse();
    } catch (const AnticipatedException&) {
        // The error tree is in place already.
    } catch (const Exception& failure) {
        setServerProblem(failure.message() + " port=" + std::to_string(m_port));
    } catch (const Link::IllegalArgument& refusal) {
        setServerProblem(std::string(refusal.what()) + " port=" + std::to_string(m_port));
    } catch (...) {
        setServerProblem("The conversation with Kelvane failed unexpectedly. port="
                         + std::to_string(m_port));
    }
}

int ClientExchange::limitFor(int stepMs) const
{
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(1, std::min<long long>(stepMs, left)));
}

void ClientExchange::progress(const char* line)
{
    bool verbose = false;
    {
        const std::lock_guard lock(m_mutex);
        verbose = m_verbose;
    }
    if (verbose)
        Log::line(line);
}

void ClientExchange::converse()
{
    ClientSocket socket(MenuVocabulary::LOOPBACK_ADDRESS, m_port,
                        limitFor(MenuVocabulary::CONNECT_TIMEOUT_MS));
    // A port file left behind may name a port that another user's program now holds; the
    // paths go only to a server of this user.
    if (!socket.peerIsOwnUser())
        throw SocketException("The server on this port belongs to another user.");

    socket.setTimeout(limitFor(MenuVocabulary::CONNECT_TIMEOUT_MS));
    socket.writeLine(MenuVocabulary::GREETING);
    const std::u16string answer = socket.readLine();
    if (answer != MenuVocabulary::ANSWER)
        throw setServerProblem("Expected '" + narrow(MenuVocabulary::ANSWER) + "', got '"
                               + narrow(answer) + "'");
    socket.setTimeout(limitFor(MenuVocabulary::CONNECT_TIMEOUT_MS));
    socket.writeLine(MenuVocabulary::VERSION);
    const std::u16string version = socket.readLine();
    if (version != MenuVocabulary::VERSION)
        throw setServerProblem("Expected '" + narrow(MenuVocabulary::VERSION) + "', got '"
                               + narrow(version) + "'");
    progress("Server is alive.");
    std::unique_lock lock(m_mutex);
    if (m_serverFound == UNDECIDED)
        m_serverFound = FOUND;
    const bool givenUp = m_serverFound == NOT_FOUND;
    const bool confirmation = m_confirmationRequired;
    m_condition.notifyAll();
    lock.unlock();
    if (givenUp)
        return;

    socket.writeLine(confirmation ? MenuVocabulary::CONFIRMATION_REQUIRED
                                  : MenuVocabulary::CONFIRMATION_NOT_REQUIRED);
    lock.lock();
    while (m_files.empty())
        m_condition.wait(m_mutex);
    const std::vector<std::u16string> files = m_files;
    lock.unlock();
    progress("Client got files from the user.");
    socket.writeLine(std::u16string(u"") + widenUtf8(std::to_string(files.size())));
    for (const std::u16string& file : files)
        socket.writeLine(file);
    progress("Client sent files to the server.");

    socket.setTimeout(limitFor(MenuVocabulary::VERDICT_TIMEOUT_MS));
    const int count = leadingCount(socket.readLine());
    std::vector<std::u16string> lines;
    for (int i = 0; i < count; ++i) {
        socket.setTimeout(limitFor(MenuVocabulary::VERDICT_TIMEOUT_MS));
        lines.push_back(socket.readLine());
    }
    progress("Got menus from the server.");
    std::unique_ptr<MenuModel> root = MenuModel::fromLines(lines);
    lock.lock();
    // The file manager stopped waiting and shows the error tree.
    if (m_serverFound == NOT_FOUND)
        return;
    m_trees.push_back(std::move(root));
    m_menuRoot = m_trees.back().get();
    m_menusReady = true;
    m_condition.notifyAll();
    while (m_selection.empty())
        m_condition.wait(m_mutex);
    const std::u16string selection = m_selection;
    const bool confirmationNow = m_confirmationRequired && confirmation;
    lock.unlock();
    progress(selection == MenuVocabulary::ABORT ? "The menu closed without a choice."
                                                : "User has made a selection.");

    socket.setTimeout(MenuVocabulary::VERDICT_TIMEOUT_MS);
    socket.writeLine(selection);
    progress("User's selection was sent to the server.");
    const std::u16string verdict = socket.readLine();
    if (verdict == MenuVocabulary::INVALID_COMMAND)
        throw setServerProblem("The server rejected the command");
    if (verdict != MenuVocabulary::VALID_COMMAND)
        throw setServerProblem("Unexpected command confirmation '" + narrow(verdict) + "'");
    progress("Server has confirmed the validity of the command.");
    if (confirmationNow) {
        socket.setTimeout(0);
        for (;;) {
            std::u16string line;
            try {
                line = socket.readLine();
            } catch (const SocketException&) {
                throw setServerProblem("Server stopped sending text before it sent the '"
                                       + narrow(MenuVocabulary::COMMAND_HANDLED) + "' token.");
            }
            if (line == MenuVocabulary::COMMAND_HANDLED)
                break;
            Log::line(narrow(line));
        }
    }
    socket.close();
}

} // namespace Kelvane::ShellEx
