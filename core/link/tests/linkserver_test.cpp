/*
 * Runs a real server on local sockets, with its port file in a temporary folder, and checks what
 * clients receive, what the window is asked to do and what is logged. Clients talk from helper
 * threads, raw sockets or separate processes, while the test's thread plays the UI thread.
 * Commands are handed over to that thread, so a test must keep its events going while a client
 * waits for a command's result. Some tests also change or measure the whole process, such as its
 * memory limit and its thread count, and depend on restoring or settling that state.
 */
#include "linkdoubles.h"
#include "rawclient.h"

#include <core/link/linkclient.h>
#include <core/link/linkconnection.h>
#include <core/link/linkexception.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/portfile.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Kelvane::Link {
namespace {

using Testing::ApplicationDouble;
using Testing::decodeServerLines;
using Testing::ProviderDouble;
using Testing::RawClientOptions;
using Testing::rawConversation;

using V = MenuVocabulary;

// Makes an owning string explicitly, since a string view doesn't convert to one by itself in the
// lists below.
std::u16string u16(std::u16string_view text)
{
    return std::u16string(text);
}

// Starts a fresh server with one provider for each test. Tests that need other limits or a clean
// thread count call start() again.
class LinkServerTest : public ::testing::Test
{
protected:
    void SetUp() override { start(LinkServer::Limits()); }

    void start(LinkServer::Limits limits)
    {
        // The old server must be gone before the new one is built, because both use the same port
        // file. Assigning directly would build the new one first.
        m_server.reset();
        m_server = std::make_unique<LinkServer>(m_out, m_err, portFile(), &m_application, limits);
        // Added before the service starts, so the first conversation already gets its entries.
        m_server->addProvider(m_provider);
        m_server->startService();
        // Only after this wait may a test connect to port().
        m_server->waitUntilUp();
    }

    QString portFile() const { return m_folder.filePath(QStringLiteral(".lock")); }

    /// A whole conversation from another thread while this one serves the commands.
    std::vector<std::u16string> converse(const std::vector<std::u16string>& lines,
                                         RawClientOptions options = {}, bool* marked = nullptr)
    {
        // The port is read here and captured by value, so the client thread never touches
        // m_server.
        const int port = m_server->port();
        std::future<std::string> bytes
            = std::async(std::launch::async, [=] { return rawConversation(port, lines, options); });
        return decodeServerLines(Testing::pumpUntilReady(bytes), marked);
    }

    // Builds the lines up to the paths; the caller appends the command. For one path the result
    // has five lines, the fourth being "1". Taking the count from the list keeps the two in
    // agreement.
    static std::vector<std::u16string> opening(bool confirm, std::vector<std::u16string> paths)
    {
        std::vector<std::u16string> lines {
            u16(V::GREETING), u16(V::VERSION),
            u16(confirm ? V::CONFIRMATION_REQUIRED : V::CONFIRMATION_NOT_REQUIRED)};
        lines.push_back(MenuNames::toU16(QString::number(paths.size())));
        lines.insert(lines.end(), paths.begin(), paths.end());
        return lines;
    }

    QTemporaryDir m_folder;
    CapturedLines m_out;
    CapturedLines m_err;
    ApplicationDouble m_application;
    ProviderDouble m_provider;
    // Declared last and so destroyed first: the server is given the logs, the window and the
    // provider, which must outlive it.
    std::unique_ptr<LinkServer> m_server;
};

// Each answer consists of the header, the number of menu lines, those lines, a verdict on the
// command and, if it ran, its output and the handled line.
TEST_F(LinkServerTest, ConversationTable)
{
    const std::u16string cjk = u"/tmp/dir with blanks/\u4e2d\u6587 a.txt";
    const std::u16string root = u"Kelvane...,Nu1l$#@,enabled";
    // The leading '*' marks an entry one level below the root.
    const std::u16string locked = u"*Locked,Nu1l$#@,disabled";
    struct Case
    {
        const char* name;
        std::vector<std::u16string> sent;
        RawClientOptions options;
        std::vector<std::u16string> answer;
    };
    std::vector<std::u16string> queryWithConfirmation = opening(true, {cjk});
    queryWithConfirmation.push_back(u"Just Query");
    // An abort is answered with the verdict alone: no output and no handled line follow.
    std::vector<std::u16string> abortBytewise = opening(false, {u"/tmp/a"});
    abortBytewise.push_back(u"abort");
    // An entry is chosen by its texts from the root down, joined by a comma. The root's text alone
    // names no command.
    std::vector<std::u16string> entryPath = opening(true, {u"/tmp/a"});
    entryPath.push_back(u"Kelvane...,a");
    std::vector<std::u16string> rootAlone = opening(true, {u"/tmp/a"});
    rootAlone.push_back(u"Kelvane...");
    std::vector<std::u16string> disabledEntry = opening(true, {u"/tmp/a"});
    disabledEntry.push_back(u"Kelvane...,Locked");
    std::vector<std::u16string> relative = opening(true, {u"dir/a"});
    relative.push_back(u"Just Query");
    std::vector<std::u16string> itemText = opening(true, {u"s3|b/k"});
    itemText.push_back(u"Open");

    // The "3" counts the menu lines that follow: the root, the entry named after the file and the
    // locked one. The file entry shows the last part of the path, not the whole path.
    const std::vector<std::u16string> queryAnswer {
        u16(V::ANSWER),
        u16(V::VERSION),
        u"3",
        root,
        u"*\u4e2d\u6587 a.txt,Nu1l$#@,enabled",
        locked,
        u16(V::VALID_COMMAND),
        u"Commands and menu entries for the given files:",
        u"\tOpen",
        u"\tAdd to Tallylist",
        u"\tJust Start",
        u"\tJust Query",
        u"\tKelvane...,\u4e2d\u6587 a.txt",
        u"\t(disabled) Kelvane...,Locked",
        u16(V::COMMAND_HANDLED)};
    const std::vector<std::u16string> menusOfA {u16(V::ANSWER), u16(V::VERSION),       u"3",
                                                root,           u"*a,Nu1l$#@,enabled", locked};
    // Takes the first list by value, so menusOfA stays unchanged for the next case.
    const auto then = [](std::vector<std::u16string> lines, std::vector<std::u16string> more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    // The refused path leaves no file, so the provider adds just its locked entry and the count
    // drops from 3 to 2. The command is then refused too, although its name is a known one.
    const std::vector<std::u16string> refusedMenus {
        u16(V::ANSWER), u16(V::VERSION), u"2", root, locked, u16(V::INVALID_COMMAND)};

    // The first option makes the client send a byte-order mark, the second makes it write single
    // bytes, which shows that the server joins partial reads correctly.
    const Case cases[] = {
        {"query with a client mark", queryWithConfirmation, {true, false}, queryAnswer},
        {"query without a client mark", queryWithConfirmation, {false, false}, queryAnswer},
        {"one byte per write, abort in lower case",
         abortBytewise,
         {false, true},
         then(menusOfA, {u16(V::VALID_COMMAND)})},
        {"an entry's text path",
         entryPath,
         {},
         then(menusOfA, {u16(V::VALID_COMMAND), u"ran a for 1", u16(V::COMMAND_HANDLED)})},
        {"the root alone", rootAlone, {}, then(menusOfA, {u16(V::INVALID_COMMAND)})},
        {"a disabled entry", disabledEntry, {}, then(menusOfA, {u16(V::INVALID_COMMAND)})},
        {"a relative path", relative, {}, refusedMenus},
        {"an item path text", itemText, {}, refusedMenus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool marked = false;
        EXPECT_EQ(converse(c.sent, c.options, &marked), c.answer);
        EXPECT_TRUE(marked) << "the server always starts with the byte-order mark";
    }
    EXPECT_TRUE(m_application.calls().isEmpty()) << "no case opens or adds anything";
}

TEST_F(LinkServerTest, OpenAndAddReachTheWindowOnTheUiThread)
{
    // The second command differs from its listed name in case and uses hyphens for blanks, yet
    // must be recognised.
    for (const char16_t* command : {u"Open", u"add-to-TALLYLIST"}) {
        std::vector<std::u16string> lines = opening(true, {u"/tmp/x y", u"/tmp/b|c"});
        lines.push_back(command);
        const std::vector<std::u16string> answer = converse(lines);
        ASSERT_GE(answer.size(), 3u);
        EXPECT_EQ(answer[answer.size() - 3 - 1], u16(V::VALID_COMMAND));
        EXPECT_EQ(answer.back(), u16(V::COMMAND_HANDLED));
    }
    // Adding switches to the list view before the items arrive. The path with '|' stays one item.
    // The parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(m_application.calls(),
              (QStringList {QStringLiteral("activate"), QStringLiteral("open /tmp/x y;/tmp/b|c"),
                            QStringLiteral("activate"), QStringLiteral("list view"),
                            QStringLiteral("add /tmp/x y;/tmp/b|c")}));
}

TEST_F(LinkServerTest, AWrongGreetingGetsRawTextThenTheEndAndOneErrorLine)
{
    const int port = m_server->port();
    std::future<std::string> bytes
        = std::async(std::launch::async, [=] { return rawConversation(port, {u"HelloKelvane"}); });
    const std::string received = Testing::pumpUntilReady(bytes);
    // Compared as raw bytes, because this refusal is sent as plain text and not as encoded lines.
    EXPECT_EQ(received, "Expected the greeting 'KelvaneHello', got 'HelloKelvane'");
    EXPECT_EQ(m_err.lines(), QStringList {QString::fromStdString(received)});
}

TEST_F(LinkServerTest, CountsOutOfBoundsEndTheConversationWithoutMenus)
{
    // The values cover a number above the accepted range, one too large for 32 bits, a negative
    // one and one that isn't written in plain digits. No paths follow, so the server must decide
    // on the count alone.
    for (const char16_t* count : {u"10001", u"99999999999", u"-1", u"1e3"}) {
        SCOPED_TRACE(MenuNames::toQString(count).toStdString());
        const std::vector<std::u16string> sent {u16(V::GREETING), u16(V::VERSION),
                                                u16(V::CONFIRMATION_REQUIRED), count};
        EXPECT_EQ(converse(sent), (std::vector<std::u16string> {u16(V::ANSWER), u16(V::VERSION)}));
    }
}

TEST_F(LinkServerTest, WritesItsPortForTheUserAlone)
{
    EXPECT_EQ(PortFile::readFirstLine(QFile::encodeName(portFile()).toStdString()),
              m_server->port());
    // The keyword is needed here because stat is also the name of a function.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(portFile()).constData(), &info), 0);
    // The mask drops the file type and keeps the permission and special bits. 0600 lets the owner
    // read and write and gives others nothing.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

/// A connection that has sent its paths, read its menus and now waits for the user.
int waitingForSelection(int port)
{
    // The caller owns the returned descriptor and has to close it, also when connecting failed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fd;
    std::string bytes;
    for (const std::u16string& line :
         {u16(V::GREETING), u16(V::VERSION), u16(V::CONFIRMATION_NOT_REQUIRED),
          std::u16string(u"1"), std::u16string(u"/tmp/waiting")})
        bytes += Testing::encodeUtf16Be(line);
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // The menus end with the entry the provider always adds.
    std::string received;
    // The search runs over encoded bytes collected so far, since one read may end in the middle of
    // a line.
    const std::string last = Testing::encodeUtf16Be(u"*Locked,Nu1l$#@,disabled");
    char buffer[4096];
    // This blocks the test's thread without serving events, so the server has to deliver its menus
    // without help from that thread.
    while (received.find(last) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the server closed the connection and a negative value an error; going on
        // would loop forever.
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return fd;
}

// Connects and sends nothing, which keeps the server waiting for a greeting. The caller closes the
// descriptor.
int silentConnection(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

TEST_F(LinkServerTest, WaitingOrSilentConnectionsNeverKeepANewClientWaiting)
{
    // The descriptors stay open until the end, since closing one would end its conversation and
    // free its place.
    std::vector<int> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(waitingForSelection(m_server->port()));
    // Three times the limit, on top of the five waiting ones, makes sure that the new client meets
    // a full server.
    for (int i = 0; i < 3 * LinkServer::MAX_CONVERSATIONS; ++i)
        held.push_back(silentConnection(m_server->port()));
    // Every one of them has its place before the client comes.
    const QDeadlineTimer deadline(20000);
    // Counts log lines because connecting succeeds before the server has accepted. The deadline
    // turns a stuck server into a failed test.
    while (m_out.lines().count(QStringLiteral("Accepted a connection."))
               < static_cast<qsizetype>(held.size())
           && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The client of a second start gives up after its short read limit.
    CapturedLines sink;
    std::unique_ptr<LinkClient> client = LinkClient::create(sink, true, m_server->port());
    client->setVerbose(false);
    // The client works on its own thread, because its query needs this one to serve the command.
    std::future<bool> found = std::async(std::launch::async, [&] {
        client->start();
        if (!client->serverFound())
            return false;
        client->setFiles({QStringLiteral("/tmp/a")});
        client->submitSelection(QStringLiteral("Just Query"));
        client->awaitFinished();
        return client->succeeded();
    });
    EXPECT_TRUE(Testing::pumpUntilReady(found)) << client->failureMessage().toStdString();
    for (const int fd : held)
        ::close(fd);
}

TEST_F(LinkServerTest, AConversationWithoutAThreadIsLoggedAndAcceptingGoesOn)
{
    // Polls for a line with the given beginning. The last call of found() also catches a line that
    // arrived just as the deadline passed.
    const auto waitForLog = [](CapturedLines& log, const QString& start) {
        const auto found = [&] {
            const QStringList lines = log.lines();
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QString& line) { return line.startsWith(start); });
        };
        const QDeadlineTimer deadline(10000);
        while (!found() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return found();
    };
    // A conversation that has ended, whose thread the next acceptance collects.
    ::close(silentConnection(m_server->port()));
    ASSERT_TRUE(
        waitForLog(m_err, QStringLiteral("A client left before the end of its conversation.")));
    // The log line can come before the thread has really ended, so it gets a moment to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // No room for a new thread's stack: its creation fails.
    pthread_attr_t wide;
    // Keeps the default attributes, so they can be put back afterwards.
    pthread_attr_t usual;
    ASSERT_EQ(::pthread_getattr_default_np(&usual), 0);
    ASSERT_EQ(::pthread_attr_init(&wide), 0);
    // 256 MiB of stack can't fit into the 64 MiB of free address space left below.
    ASSERT_EQ(::pthread_attr_setstacksize(&wide, std::size_t(256) << 20), 0);
    ASSERT_EQ(::pthread_setattr_default_np(&wide), 0);
    rlimit room {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &room), 0);
    QFile status(QStringLiteral("/proc/self/statm"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // The first field is the size of the process in pages, here counted as 4096 bytes. With 50000
    // pages the limit is 204800000 + 67108864 = 271908864 bytes. The hard limit stays as it was,
    // so the soft one can be raised again.
    const rlimit tight {status.readAll().split(' ').value(0).toULongLong() * 4096 + (64 << 20),
                        room.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    const int refused = silentConnection(m_server->port());
    // The result is stored and checked later. An assertion here would leave the test with the
    // tight limit and the wide stacks still in force for all that follows.
    const bool logged = waitForLog(m_err, QStringLiteral("No thread for a conversation: "));
    ::setrlimit(RLIMIT_AS, &room);
    ::pthread_setattr_default_np(&usual);
    ::pthread_attr_destroy(&wide);
    ::pthread_attr_destroy(&usual);
    ::close(refused);
    EXPECT_TRUE(logged) << m_err.lines().join(u'\n').toStdString();
    // The next client is answered as usual (here up to a count the server refuses).
    EXPECT_EQ(converse({u16(V::GREETING), u16(V::VERSION), u16(V::CONFIRMATION_REQUIRED), u"-1"}),
              (std::vector<std::u16string> {u16(V::ANSWER), u16(V::VERSION)}));
}

TEST_F(LinkServerTest, ARequestBeyondItsBoundsIsRefusedWithoutMenus)
{
    // This client builds all its bytes before it sends the first; give it time.
    LinkServer::Limits limits;
    limits.handshakeTimeoutMs = 30000;
    start(limits);
    // 200 paths of 32005 characters make about 12.8 MB in UTF-16. The count of 200 is harmless, so
    // it is the size that has to be refused.
    const std::u16string longPath = u"/tmp/" + std::u16string(32000, u'x');
    std::vector<std::u16string> lines = opening(true, std::vector<std::u16string>(200, longPath));
    lines.push_back(u"Just Query");
    const std::vector<std::u16string> answer = converse(lines);
    // Two lines would be the header; fewer are accepted as well.
    EXPECT_LE(answer.size(), 2u) << "no menus";
    ASSERT_FALSE(m_err.lines().isEmpty());
    EXPECT_TRUE(m_err.lines().back().startsWith(QStringLiteral("Refused a request")))
        << m_err.lines().back().toStdString();
}

TEST_F(LinkServerTest, ControlCharactersOfClientsReachTheLogEscaped)
{
    struct Case
    {
        const char* name;
        std::u16string path;
        QString logged;
    };
    const Case cases[] = {
        {"a terminal title", u"\x1b]0;owned\x07", QStringLiteral("\\x1b]0;owned\\x07")},
        {"a colour and a carriage return", u"red\x1b[31m\rok",
         QStringLiteral("red\\x1b[31m\\x0dok")},
        {"a C1 introducer and a delete", u"\u009b2J\x7f", QStringLiteral("\\x9b2J\\x7f")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::u16string> lines = opening(true, {c.path});
        lines.push_back(u"Just Query");
        // The answer doesn't matter here. None of the paths is absolute, so each is refused and
        // quoted in the log.
        converse(lines);
        const QString expected = QStringLiteral("Refused the path '") + c.logged
            + QStringLiteral("': not an absolute local path.");
        EXPECT_TRUE(m_err.lines().contains(expected)) << m_err.lines().join(u'\n').toStdString();
    }
}

/// The threads of this process, from the kernel's view.
int threadCount()
{
    // Returns -1 when the count can't be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "Threads:" has eight characters; the rest is a tab and the number.
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

TEST_F(LinkServerTest, StopEndsEveryConversationAndThePool)
{
    // The server from SetUp has threads of its own, so it must go before the baseline is taken.
    m_server.reset();
    const int threadsBefore = threadCount();
    start(LinkServer::Limits());
    EXPECT_EQ(threadCount(), threadsBefore + 1)
        << "the loop; a conversation's thread comes with it";
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_server->port()));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        silent.push_back(fd);
    }
    // Gives the server time to accept, so the stop meets conversations that are already waiting
    // for input.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto started = std::chrono::steady_clock::now();
    m_server->stopService();
    EXPECT_TRUE(m_server->waitUntilActive(false));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
        << "stop does not wait for the read time-out";
    // The loop thread ends right after it said so; the pool was joined by the stop.
    for (int i = 0; i < 200 && threadCount() > threadsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above allows up to 200 steps of 5 ms, about one second, for the last thread to
    // vanish.
    EXPECT_EQ(threadCount(), threadsBefore);
    for (const int fd : silent) {
        char byte = 0;
        // A result of 0 is an orderly close by the other side, whereas an open socket would block
        // here.
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the conversation's socket was closed";
        ::close(fd);
    }
    EXPECT_TRUE(m_err.lines().isEmpty()) << "a cancelled conversation logs nothing";
}

TEST_F(LinkServerTest, AClientOfAnotherUserIsClosedBeforeTheAnswer)
{
    // Only root may switch to another user id, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the client as another user";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    const QString client
        = QCoreApplication::applicationDirPath() + QStringLiteral("/link_test_client");
    // The port comes first, then the lines to send: a conversation with zero paths that ends in an
    // abort.
    const QStringList conversation {QString::number(m_server->port()),
                                    QStringLiteral("KelvaneHello"),
                                    QStringLiteral("v1"),
                                    QStringLiteral("Confirmation not required"),
                                    QStringLiteral("0"),
                                    QStringLiteral("Abort")};
    QProcess process;
    process.start(setpriv,
                  QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), client}
                      + conversation);
    // No events are served during this wait, which is enough because the connection must be closed
    // before any command runs.
    ASSERT_TRUE(process.waitForFinished(20000));
    // These are the customary exit codes for a program that can't be executed or isn't found.
    if (process.exitCode() == 126 || process.exitCode() == 127)
        GTEST_SKIP() << "the client can't run as another user here";
    // The client itself must have run well, so that the empty output really shows a server that
    // sent nothing.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(m_err.lines(),
              QStringList {QStringLiteral("Closed a connection from another user.")});

    // The same client as the own user is answered.
    QProcess own;
    own.start(client, conversation);
    // The process object belongs to this thread; its command reaches the window through this
    // thread's events, so wait here in short steps with the events going on.
    QDeadlineTimer deadline(20000);
    while (own.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        own.waitForFinished(10);
    }
    const std::vector<std::u16string> answer
        = decodeServerLines(own.readAllStandardOutput().toStdString());
    ASSERT_FALSE(answer.empty());
    // Shows that the refusal above depended on the user and not on the conversation.
    EXPECT_EQ(answer.back(), u16(V::VALID_COMMAND));
}

TEST_F(LinkServerTest, ResolvesBuiltInNamesInAnySpellingAndRefusesTheRest)
{
    // Calls the server directly, without a socket, and with no files.
    const std::shared_ptr<MenuModel> root = m_server->buildMenus({});
    // Case doesn't matter, and a blank, a hyphen and an underscore count as the same.
    for (const char* name : {"abort", "JUST_QUERY", "just-start", "Add to Tallylist", "open"}) {
        SCOPED_TRACE(name);
        const ResolvedCommand command = m_server->resolveCommand(QString::fromLatin1(name), root);
        // Built-in commands are provided by the server itself.
        EXPECT_EQ(&command.provider(), m_server.get());
    }
    EXPECT_THROW(m_server->resolveCommand(QStringLiteral("Kelvane..."), root),
                 UnknownCommandException);
    // A disabled entry is found but refused, which is a different exception from that for an
    // unknown name.
    EXPECT_THROW(m_server->resolveCommand(QStringLiteral("Kelvane...,Locked"), root),
                 CommandRefusedException);
    EXPECT_THROW(m_server->resolveCommand(QStringLiteral("NoSuchCommand"), root),
                 UnknownCommandException);
    const std::shared_ptr<MenuModel> withFile = m_server->buildMenus(
        {Core::FileItem(Tree::LocalFileSystemType::localItemPath(QStringLiteral("/tmp/a b")))});
    // The underscore stands for the blank, so "a_b" finds the entry "a b" of the file.
    const ResolvedCommand entry
        = m_server->resolveCommand(QStringLiteral("KELVANE...,a_b"), withFile);
    EXPECT_EQ(&entry.provider(), &m_provider);
    EXPECT_EQ(entry.entry().text(), u"a b");
    // The shared pointer keeps the tree itself alive; what the release ends is the link between
    // its entries and their provider.
    m_server->releaseMenus(*withFile);
    EXPECT_THROW(m_server->resolveCommand(QStringLiteral("Kelvane...,a b"), withFile),
                 UnknownCommandException)
        << "a released tree's entries are no longer anybody's";
}

} // namespace
} // namespace Kelvane::Link
