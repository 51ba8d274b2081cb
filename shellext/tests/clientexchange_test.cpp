/*
 * Drives ClientExchange with its real worker thread, playing the part of the shell from the test's
 * own thread. The other end is either LinkFixture, whose provider records the entries that were
 * run, or DribbleServer, which plays back scripted bytes. A test starts the worker, waits for the
 * menu tree, then submits a choice or aborts, and calls releaseByShell after its last use of the
 * exchange. Failures are expected as an ordinary tree that carries the message, and several tests
 * also bound the time until it appears. After each test the fixture checks that the workers have
 * ended.
 */
#include "linkfixture.h"

#include <shellext/clientexchange.h>
#include <shellext/log.h>
#include <shellext/threads.h>
#include <shellext/win32/text.h>

#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/tests/dribbleserver.h>

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace Kelvane::ShellEx {
namespace {

using Link::MenuModel;
using Link::MenuVocabulary;
using Link::Testing::DribbleServer;
using Link::Testing::lineBytes;
using Testing::LinkFixture;
using Testing::pumpUntil;

/// Starts the worker of a new exchange as the handler does.
ClientExchange* startExchange(int port, std::vector<std::u16string> files)
{
    // Held by a plain pointer because two sides share it, the shell's and the worker's. The test
    // gives up its side with releaseByShell and must not touch the exchange afterwards.
    auto* exchange = new ClientExchange(port, false);
    exchange->setVerbose(false);
    EXPECT_TRUE(Thread::start(&ClientExchange::workerMain, exchange));
    // The files follow once the worker is already running, so the worker has to cope with not
    // having them at its start.
    exchange->setFiles(std::move(files));
    return exchange;
}

// Takes a module lock count of 0 as the sign that no worker is left. The result is false if that
// does not happen before pumpUntil gives up.
bool workersEnded()
{
    return pumpUntil([] { return ModuleLock::count() == 0; });
}

/// The texts of a tree in pre-order, each indented by its depth, disabled ones marked.
std::vector<std::string> outline(const MenuModel& node, int depth = 0)
{
    // Two spaces per level: an entry at depth 2 such as "Side by side" comes out with four in
    // front. The recursion passes the depth on, so a child's lines are appended without further
    // indenting.
    std::vector<std::string> lines {std::string(static_cast<std::size_t>(depth) * 2, ' ')
                                    + narrowUtf8(node.text())
                                    + (node.isEnabled() ? "" : " (disabled)")};
    for (const MenuModel* child : node.children())
        for (const std::string& line : outline(*child, depth + 1))
            lines.push_back(line);
    return lines;
}

// Checks the fixed shape of the error tree and returns the one part that varies, its message. The
// root holds the problem entry and the start entry; the message is the text of the problem entry's
// single, disabled child. Commas in a message are expected back as spaces, so "No lock, here"
// reads "No lock  here" with two spaces.
std::string problemOf(const MenuModel& root)
{
    EXPECT_EQ(root.children().size(), 2u);
    EXPECT_EQ(root.children()[0]->text(), MenuVocabulary::PROBLEM_ENTRY);
    EXPECT_EQ(root.children()[0]->imagePath(), std::u16string(MenuVocabulary::PROBLEM_IMAGE));
    EXPECT_EQ(root.children()[1]->text(), MenuVocabulary::START_ENTRY);
    EXPECT_EQ(root.children()[0]->children().size(), 1u);
    EXPECT_FALSE(root.children()[0]->children()[0]->isEnabled());
    return narrowUtf8(root.children()[0]->children()[0]->text());
}

// Supplies two real files whose paths serve as the selection, and ends each test with a check that
// its worker is gone.
class ClientExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        // One name holds a space, the other characters beyond ASCII and Latin-1, so a path damaged
        // on its way to the server shows up in the comparisons.
        for (const char* name : {"a b.txt", "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD.txt"}) {
            QFile file(m_files.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            m_paths.push_back(widenUtf8(file.fileName().toStdString()));
        }
    }
    // Runs before the members are destroyed, so the files still exist while a worker is finishing.
    void TearDown() override { EXPECT_TRUE(workersEnded()); }

    // The paths in the form the provider records them: joined by "|" in the order of the
    // selection, after the choice and " for ".
    QString joinedPaths() const
    {
        QStringList paths;
        for (const std::u16string& path : m_paths)
            paths.append(QString::fromStdU16String(path));
        return paths.join(u'|');
    }

    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir m_files;
    std::vector<std::u16string> m_paths;
};

TEST_F(ClientExchangeTest, MenusFromTheServerAndTheChosenEntryRunThere)
{
    LinkFixture link;
    ClientExchange* exchange = startExchange(link.port(), m_paths);
    const MenuModel* root = exchange->waitForMenus();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(
        outline(*root),
        (std::vector<std::string> {"Kelvane...", "  Compare", "    Side by side", "    Nested",
                                   "      Deep A", "      Deep B", "  Locked (disabled)"}));
    EXPECT_EQ(exchange->serverFound(), ClientExchange::FOUND);
    // A choice is the texts from the root down to the entry, joined by commas.
    exchange->submitSelection(u"Kelvane...,Compare,Nested,Deep B");
    // The shell lets go before the run is seen, so the worker has to deliver the choice without
    // it.
    exchange->releaseByShell();
    const QString expected
        = QStringLiteral("Kelvane...,Compare,Nested,Deep B for ") + joinedPaths();
    EXPECT_TRUE(pumpUntil([&] { return link.provider().runs().contains(expected); }))
        << link.provider().runs().join(u'\n').toStdString();
}

TEST_F(ClientExchangeTest, AFileNameHoldingALineFeedEndsInTheErrorTreeAndRunsNothing)
{
    // Sent as it is, the part after the line feed would be read as the choice.
    LinkFixture link;
    // Split at the line feed, the second half would name "Side by side", an entry this server
    // really offers. A run recorded by the provider would therefore expose the mistake.
    ClientExchange* exchange
        = startExchange(link.port(), {m_paths[0] + u"\nKelvane...,Compare,Side by side"});
    EXPECT_FALSE(problemOf(*exchange->waitForMenus()).empty());
    exchange->abort();
    exchange->releaseByShell();
    // Waiting for the worker first makes the empty list below meaningful, as no run can be sent
    // any more.
    EXPECT_TRUE(workersEnded());
    EXPECT_TRUE(link.provider().runs().isEmpty())
        << link.provider().runs().join(u'\n').toStdString();
}

TEST_F(ClientExchangeTest, ClosingWithoutAChoiceSendsAbortAndTheWorkerFreesTheExchange)
{
    LinkFixture link;
    ClientExchange* exchange = startExchange(link.port(), m_paths);
    ASSERT_NE(exchange->waitForMenus(), nullptr);
    // The shell lets go first; the worker, still waiting for a choice, is the last owner.
    exchange->abort();
    exchange->releaseByShell();
    // The server's own log proves that the abort arrived; an empty list of runs alone would also
    // fit a worker that sent nothing.
    EXPECT_TRUE(pumpUntil([&] {
        return link.out().lines().contains(QStringLiteral("Served 'Abort'."));
    })) << link.out().lines().join(u'\n').toStdString();
    EXPECT_TRUE(link.provider().runs().isEmpty());
}

TEST_F(ClientExchangeTest, ProgressReachesTheLogOnlyWhenAskedFor)
{
    LinkFixture link;
    struct Case
    {
        const char* name;
        const char* value;
        bool logged;
    };
    // Unset and "0" both have to keep the log silent; only "1" turns it on.
    for (const Case c : {Case {"not asked", nullptr, false}, Case {"asked with 0", "0", false},
                         Case {"asked", "1", true}}) {
        SCOPED_TRACE(c.name);
        if (c.value)
            ::setenv(Log::ENABLING_VARIABLE, c.value, 1);
        else
            ::unsetenv(Log::ENABLING_VARIABLE);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Built here and not through startExchange, which calls setVerbose(false), so that the
        // variable is all that differs between the cases.
        auto* exchange = new ClientExchange(link.port(), false);
        EXPECT_TRUE(Thread::start(&ClientExchange::workerMain, exchange));
        exchange->setFiles(m_paths);
        // Not an ASSERT: returning here would leave both captures open and the exchange
        // unreleased.
        EXPECT_NE(exchange->waitForMenus(), nullptr);
        exchange->abort();
        exchange->releaseByShell();
        // The worker writes from its own thread, so the captures are read only after it has ended.
        EXPECT_TRUE(workersEnded());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, "") << "the file manager's standard output is not ours";
        // Compares presence with expectation, so a missing line and an unwanted one both fail.
        EXPECT_EQ(err.find("Server is alive.") != std::string::npos, c.logged) << err;
        EXPECT_EQ(err.find("User has made a selection."), std::string::npos)
            << "the menu closed without a choice";
    }
    ::unsetenv(Log::ENABLING_VARIABLE);
}

// The reverse order of the abort test: here the worker lets go first and the shell's release is
// the last one.
TEST_F(ClientExchangeTest, TheShellReleasingLastFreesTheExchange)
{
    LinkFixture link;
    ClientExchange* exchange = startExchange(link.port(), m_paths);
    ASSERT_NE(exchange->waitForMenus(), nullptr);
    exchange->submitSelection(u"Kelvane...,Compare,Side by side");
    // The worker sends the choice, reads the verdict and lets go before the shell does.
    EXPECT_TRUE(workersEnded());
    // Until this call the shell's share keeps the exchange alive, although its worker has gone.
    exchange->releaseByShell();
}

TEST_F(ClientExchangeTest, AnExchangeThatFailedBeforeItStartedHoldsTheErrorTree)
{
    // Built from a message in place of a port. The worker is started all the same, and the
    // exchange reports port -1 and a message without the " port=" ending.
    auto* exchange = new ClientExchange(std::string("No lock, here"));
    exchange->setVerbose(false);
    ASSERT_TRUE(Thread::start(&ClientExchange::workerMain, exchange));
    EXPECT_TRUE(workersEnded());
    EXPECT_EQ(exchange->port(), -1);
    EXPECT_EQ(problemOf(*exchange->waitForMenus()), "No lock  here");
    EXPECT_EQ(exchange->serverFound(), ClientExchange::NOT_FOUND);
    exchange->releaseByShell();
}

// One scripted conversation that goes wrong, with the message it has to produce.
struct ScriptedCase
{
    const char* name;
    std::string bytes;
    // Whether the server closes the connection after its bytes. If not, only the client's own time
    // limit can end the wait.
    bool close;
    /// The message; " port=N" follows where `withPort` says so.
    std::string message;
    bool withPort;
};

TEST_F(ClientExchangeTest, FailuresOfTheConversationBecomeTheErrorTreeWithinTheDeadline)
{
    // A valid opening, placed before the faulty part so that a case gets past the greeting and the
    // version check.
    const std::string answer = lineBytes(MenuVocabulary::ANSWER);
    const std::string version = lineBytes(MenuVocabulary::VERSION);
    // The number line says how many menu lines follow, and leading asterisks give an entry's
    // depth. "**x" right after the root therefore jumps from depth 0 to 2 and is refused. The
    // 8-bit reply is 17 bytes, which pair into 8 units and a leftover byte without a line feed, so
    // it ends as a failed read and not as a wrong answer.
    const std::vector<ScriptedCase> cases {
        {"wrong answer", lineBytes(u"Hello"), true, "Expected 'KelvaneReady'  got 'Hello'", false},
        {"wrong version", answer + lineBytes(u"v2"), true, "Expected 'v1'  got 'v2'", false},
        {"error reply in 8-bit text", std::string("Expected greeting"), true,
         "ClientSocket could not read from socket.", true},
        {"stalled after the version", answer + version, false,
         "ClientSocket could not read from socket.", true},
        {"silent", std::string(), false, "ClientSocket could not read from socket.", true},
        {"malformed menu line", answer + version + lineBytes(u"1") + lineBytes(u"a,b"), true,
         "Unable to parse 'a b'.  Should be 'text imagepath enabled/disabled'", true},
        {"first line deeper than the root",
         answer + version + lineBytes(u"2") + lineBytes(u"Kelvane...,Nu1l$#@,enabled")
             + lineBytes(u"**x,Nu1l$#@,enabled"),
         true, "lastDepth=0 depth=2", true},
    };
    for (const ScriptedCase& test : cases) {
        SCOPED_TRACE(test.name);
        DribbleServer server({test.bytes, {}, test.close, true});
        const auto start = std::chrono::steady_clock::now();
        ClientExchange* exchange = startExchange(server.port(), m_paths);
        const MenuModel* root = exchange->waitForMenus();
        // Applies to the silent cases too, where no closed connection cuts the wait short.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
        ASSERT_NE(root, nullptr);
        std::string expected = test.message;
        // The port is known only once the server is running, so the table cannot hold it.
        if (test.withPort)
            expected += " port=" + std::to_string(server.port());
        EXPECT_EQ(problemOf(*root), expected);
        EXPECT_EQ(exchange->serverFound(), ClientExchange::NOT_FOUND);
        exchange->releaseByShell();
        // Waits within the round, so the worker is gone before this round's server is destroyed.
        EXPECT_TRUE(workersEnded());
    }
}

TEST_F(ClientExchangeTest, ARefusedPortAndAnUnansweredBacklogGiveTheErrorTree)
{
    // The port of a server that has just been destroyed: nothing listens there, so connecting
    // fails.
    int closedPort = 0;
    {
        DribbleServer gone({{}, {}, true, false});
        closedPort = gone.port();
    }
    // Listens without accepting. The system completes the connection from the backlog, so
    // connecting works and the failure appears only at the first read.
    DribbleServer backlog({{}, {}, false, false});
    const std::vector<std::pair<int, std::string>> cases {
        {closedPort, "ClientSocket could not bind to port."},
        {backlog.port(), "ClientSocket could not read from socket."},
    };
    for (const auto& [port, message] : cases) {
        SCOPED_TRACE(message);
        const auto start = std::chrono::steady_clock::now();
        ClientExchange* exchange = startExchange(port, m_paths);
        EXPECT_EQ(problemOf(*exchange->waitForMenus()), message + " port=" + std::to_string(port));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
        exchange->releaseByShell();
    }
}

TEST_F(ClientExchangeTest, OneDeadlineBoundsAServerThatAnswersEachLineJustInTime)
{
    // Every line comes within its own read limit, but all of them take far longer than the
    // file manager may wait.
    std::string bytes = lineBytes(MenuVocabulary::ANSWER) + lineBytes(MenuVocabulary::VERSION)
        + lineBytes(u"40") + lineBytes(u"Kelvane...,Nu1l$#@,enabled");
    // The first chunk carries the answer, the version, the count and the root line together. Each
    // of the 39 entries below gets a chunk of its own, and 1 + 39 makes the 40 lines announced.
    std::vector<std::size_t> chunks {bytes.size()};
    for (int i = 0; i < 39; ++i) {
        const std::string line = lineBytes(u"*Entry,Nu1l$#@,enabled");
        bytes += line;
        chunks.push_back(line.size());
    }
    DribbleServer server({bytes, chunks, false, true, 80});
    const auto start = std::chrono::steady_clock::now();
    ClientExchange* exchange = startExchange(server.port(), m_paths);
    // The lines that did arrive are not shown as a shortened menu; the whole tree gives way to the
    // error.
    EXPECT_EQ(problemOf(*exchange->waitForMenus()),
              "ClientSocket could not read from socket. port=" + std::to_string(server.port()));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the overall deadline ended the wait and not an early failure; the
    // upper one shows that arriving lines do not extend it.
    EXPECT_GT(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(1200));
    exchange->releaseByShell();
}

TEST_F(ClientExchangeTest, APortHeldByAnotherUserGetsNoPaths)
{
    // Only root can give a child process another user's identity.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs to run a listener as another user";
    // The child reports through the pipe twice: first its port, then the number of bytes it
    // received.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the listener of another user.
        ::close(pipeEnds[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address leaves the port at 0, so the system picks a free one and getsockname reads
        // it back.
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ::_exit(1);
        const int port = ntohs(address.sin_port);
        if (::write(pipeEnds[1], &port, sizeof port) != sizeof port)
            ::_exit(1);
        const int client = ::accept(listener, nullptr, nullptr);
        pollfd entry {client, POLLIN, 0};
        int received = 0;
        // Ends when the client closes, which recv reports as 0, or after 500 ms of silence. The
        // total therefore covers whatever the client sent before it gave up.
        while (::poll(&entry, 1, 500) > 0) {
            char buffer[256];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received += static_cast<int>(n);
        }
        ::write(pipeEnds[1], &received, sizeof received);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int port = 0;
    // With the parent's write end closed, a child that exits early gives a short read here and not
    // an endless wait.
    ASSERT_EQ(::read(pipeEnds[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ClientExchange* exchange = startExchange(port, m_paths);
    EXPECT_EQ(problemOf(*exchange->waitForMenus()),
              "The server on this port belongs to another user. port=" + std::to_string(port));
    exchange->releaseByShell();
    // Starts at -1 so that a missing report cannot pass for "0 bytes received".
    int received = -1;
    EXPECT_EQ(::read(pipeEnds[0], &received, sizeof received),
              static_cast<ssize_t>(sizeof received));
    EXPECT_EQ(received, 0) << "nothing was sent";
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child exits with 0 only after serving the connection; each setup failure exits with 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ClientExchangeTest, ARejectedChoiceEndsInTheErrorTree)
{
    // The rejection stands directly behind the single menu line, so it is the next line the worker
    // reads, as the verdict on the choice.
    DribbleServer server({lineBytes(MenuVocabulary::ANSWER) + lineBytes(MenuVocabulary::VERSION)
                              + lineBytes(u"1") + lineBytes(u"Kelvane...,Nu1l$#@,enabled")
                              + lineBytes(MenuVocabulary::INVALID_COMMAND),
                          {},
                          false,
                          true});
    ClientExchange* exchange = startExchange(server.port(), m_paths);
    EXPECT_EQ(outline(*exchange->waitForMenus()), std::vector<std::string> {"Kelvane..."});
    exchange->submitSelection(u"Kelvane...");
    // The verdict arrives on the worker's thread, some time after submitSelection has returned.
    EXPECT_TRUE(pumpUntil([&] { return exchange->serverFound() == ClientExchange::NOT_FOUND; }));
    // A second wait on the same exchange now gives the error tree in place of the menu seen above.
    EXPECT_EQ(problemOf(*exchange->waitForMenus()), "The server rejected the command");
    EXPECT_TRUE(workersEnded());
    // What the client sent: greeting, version, no confirmation, the paths, the choice.
    std::string expected = lineBytes(MenuVocabulary::GREETING) + lineBytes(MenuVocabulary::VERSION)
        + lineBytes(MenuVocabulary::CONFIRMATION_NOT_REQUIRED) + lineBytes(u"2");
    for (const std::u16string& path : m_paths)
        expected += lineBytes(path);
    expected += lineBytes(u"Kelvane...");
    // The result is ignored on purpose: if bytes are missing, the comparison below shows which.
    pumpUntil([&] { return server.received().size() >= expected.size(); });
    EXPECT_EQ(server.received(), expected);
    exchange->releaseByShell();
}

TEST_F(ClientExchangeTest, ASelectionWhileUndecidedWaitsForTheServer)
{
    LinkFixture link;
    auto* exchange = new ClientExchange(link.port(), false);
    exchange->setVerbose(false);
    // Has to be checked before the thread starts, since from then on the state can change at any
    // moment.
    EXPECT_EQ(exchange->serverFound(), ClientExchange::UNDECIDED);
    ASSERT_TRUE(Thread::start(&ClientExchange::workerMain, exchange));
    exchange->setFiles(m_paths);
    // Chosen before the worker has heard from the server: handed over once it has.
    exchange->submitSelection(u"Kelvane...,Compare,Side by side");
    exchange->releaseByShell();
    const QString expected = QStringLiteral("Kelvane...,Compare,Side by side for ") + joinedPaths();
    EXPECT_TRUE(pumpUntil([&] { return link.provider().runs().contains(expected); }));
}

} // namespace
} // namespace Kelvane::ShellEx
