/*
 * Checks how a command line becomes a request, and how that request runs as a query against a
 * server in the same process. The first tests only parse: they compare the result code, the files,
 * the command, the flags and the first line of any message. The later ones start a query thread
 * whose command has to be served by the test's own thread, so they wait with the event loop
 * running and join only when that can't block the command.
 */
#include "linkdoubles.h"

#include <core/link/linkquerythread.h>
#include <core/link/linkrequest.h>
#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/menuvocabulary.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace Kelvane::Link {
namespace {

// Provides a temporary folder with two real files, because the parser refuses paths that don't
// exist. One name has a blank and the other a character outside ASCII.
class LinkRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The escaped bytes are the UTF-8 form of one character, U+4E2D, so the names must go
        // through fromUtf8. The dot ends the last hex escape.
        for (const char* name : {"a b.txt", "\xe4\xb8\xad.txt"}) {
            QFile file(m_folder.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QString file(const char* name) const { return m_folder.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_folder;
};

TEST_F(LinkRequestTest, GrammarTable)
{
    const QString program = QStringLiteral("Kelvane-desktop");
    const QString ab = file("a b.txt");
    const QString cjk = file("\xe4\xb8\xad.txt");
    // SetUp doesn't create this one, so the parser has to report it.
    const QString missing = file("missing");
    struct Case
    {
        const char* name;
        QStringList arguments;
        // 0 means a request that can run, 1 that the usage was printed, and -1 a refusal with a
        // message.
        int result;
        QStringList files;
        QString command;
        // Holds just the first line of the first message, which is enough to recognise the long
        // usage text. It stays empty for accepted requests, which must print nothing.
        QString firstOutput;
    };
    // The order of arguments decides many cases: options come first, then files, then one command.
    // "-nowindow -exitafter" passes while "-exitafter -nowindow" is refused at its first word. A
    // command without files gets the current directory as its file.
    const Case cases[] = {
        {"the program alone",
         {program},
         -1,
         {},
         {},
         QStringLiteral("Nothing to do: give files and a command.")},
        {"help",
         {program, QStringLiteral("--help")},
         1,
         {},
         {},
         QStringLiteral("Usage: Kelvane-desktop [options] [files...] --<command>")},
        {"a command alone",
         {program, QStringLiteral("--Just Start")},
         0,
         {QDir::currentPath()},
         QStringLiteral("Just Start"),
         {}},
        {"files and a command",
         {program, ab, cjk, QStringLiteral("--Open")},
         0,
         {ab, cjk},
         QStringLiteral("Open"),
         {}},
        {"options, a file and a command",
         {program, QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
          QStringLiteral("-port=4711"), ab, QStringLiteral("--Just Query")},
         0,
         {ab},
         QStringLiteral("Just Query"),
         {}},
        {"a command that is not last",
         {program, QStringLiteral("--Open"), ab},
         -1,
         {},
         {},
         QStringLiteral("The command '--Open' must be the last argument.")},
        {"a missing file stops the walk",
         {program, missing, QStringLiteral("nonsense"), QStringLiteral("--Open")},
         -1,
         {},
         {},
         QStringLiteral("There is no file '") + missing + u'\''},
        {"options at the end",
         {program, QStringLiteral("-nowindow")},
         -1,
         {},
         {},
         QStringLiteral("The options must be followed by a command.")},
        {"exit-after before no-window",
         {program, QStringLiteral("-exitafter"), QStringLiteral("-nowindow"),
          QStringLiteral("--Abort")},
         -1,
         {},
         {},
         QStringLiteral("-exitafter is not an accepted option here.")},
        {"a port that is not a number",
         {program, QStringLiteral("-port=12a"), QStringLiteral("--Abort")},
         -1,
         {},
         {},
         QStringLiteral("-port=12a is not an accepted option here.")},
        {"an unknown option",
         {program, QStringLiteral("-x"), QStringLiteral("--Abort")},
         -1,
         {},
         {},
         QStringLiteral("-x is not an accepted option here.")},
        {"files without a command",
         {program, ab, cjk},
         -1,
         {},
         {},
         QStringLiteral("The last argument must be a command starting with '--', not '") + cjk
             + u'\''},
        {"one file only",
         {program, ab},
         -1,
         {},
         {},
         QStringLiteral("The last argument must be a command starting with '--', not '") + ab
             + u'\''},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLines out;
        LinkRequest request(out);
        EXPECT_EQ(request.parse(c.arguments), c.result);
        // Files and command are compared for accepted requests alone; after a refusal the table
        // makes no statement about them.
        if (c.result == 0) {
            EXPECT_EQ(request.files(), c.files);
            EXPECT_EQ(request.command(), c.command);
            EXPECT_TRUE(out.lines().isEmpty());
        } else {
            // front() needs an element, so an empty output must end the test here.
            ASSERT_FALSE(out.lines().isEmpty());
            EXPECT_EQ(out.lines().front().section(u'\n', 0, 0), c.firstOutput);
        }
    }
}

TEST_F(LinkRequestTest, OptionsSetTheirFlagsAndTheUsageNamesEveryOptionAndCommand)
{
    CapturedLines out;
    LinkRequest request(out);
    ASSERT_TRUE(request.tryParse({QStringLiteral("Kelvane-desktop"), QStringLiteral("-nowindow"),
                                  QStringLiteral("-exitafter"), QStringLiteral("-port=4711"),
                                  QStringLiteral("--Abort")}));
    EXPECT_TRUE(request.runsWithoutWindow());
    EXPECT_TRUE(request.stopsAfterQuery());
    EXPECT_EQ(request.port(), 4711);

    // A second request without options shows the defaults, with -1 standing for no port.
    LinkRequest plain(out);
    ASSERT_TRUE(plain.tryParse({QStringLiteral("Kelvane-desktop"), QStringLiteral("--Abort")}));
    EXPECT_EQ(plain.port(), -1);
    EXPECT_FALSE(plain.runsWithoutWindow());

    const QString usage = LinkRequest::usageString();
    for (const QString& word :
         {LinkRequest::NO_WINDOW, LinkRequest::EXIT_AFTER, LinkRequest::PORT_PREFIX,
          ArgumentParser::HELP_WORD, QStringLiteral("--Open"), QStringLiteral("--Add to Tallylist"),
          QStringLiteral("--Just Start"), QStringLiteral("--Just Query")})
        EXPECT_TRUE(usage.contains(word)) << word.toStdString();
    // "--Abort" is accepted by the parser above, yet the usage keeps quiet about it.
    EXPECT_FALSE(usage.contains(QStringLiteral("Abort")));
}

TEST_F(LinkRequestTest, AQueryWithAPortSendsItsOutputThereAndEndsWithTheHandledLine)
{
    // The server gets no window and is never started: the query uses the object directly, without
    // a connection to its port.
    CapturedLines log;
    LinkServer server(log, log, m_folder.filePath(QStringLiteral(".lock")), nullptr);
    LineListener listener(1);
    CapturedLines out;
    for (const char* command : {"--Just Query", "--No Such"}) {
        SCOPED_TRACE(command);
        LinkRequest request(out);
        // The listener already exists, so its port can be written into the option before the query
        // starts.
        ASSERT_TRUE(
            request.tryParse({QStringLiteral("Kelvane-desktop"), QStringLiteral("-nowindow"),
                              QStringLiteral("-port=") + QString::number(listener.port()),
                              file("a b.txt"), QString::fromLatin1(command)}));
        std::unique_ptr<LinkQueryThread> query = request.startQuery(server);
        // The command runs on this thread, the UI thread: it is served while waiting.
        std::future<std::vector<std::u16string>> received = std::async(std::launch::async, [&] {
            LineSocket socket = listener.accept(5000);
            std::vector<std::u16string> lines;
            // Reading goes on until the sender closes its end, so the vector holds the complete
            // output.
            while (std::optional<std::u16string> line = socket.readLine())
                lines.push_back(*line);
            return lines;
        });
        const std::vector<std::u16string> lines = Testing::pumpUntilReady(received);
        // Joining comes after the pumping. The other way round, this thread would wait for a query
        // that waits for this thread.
        query->join();
        // Guards the accesses to lines[1], front() and back() below.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), MenuVocabulary::COMMAND_HANDLED);
        if (QByteArray(command) == "--Just Query") {
            // Six lines are the heading, the four built-in commands and the closing handled line.
            // No provider was added, so no menu entries appear.
            EXPECT_EQ(lines.size(), 6u);
            EXPECT_EQ(lines[1], u"\tOpen");
        } else {
            // Even an unknown command ends with the handled line, so a reader of the port can rely
            // on it as the end mark.
            EXPECT_TRUE(MenuNames::toQString(lines.front())
                            .startsWith(QStringLiteral("Kelvane: Unknown command 'No Such'")));
        }
    }
    // With a port given, nothing may be printed to the local output as well.
    EXPECT_TRUE(out.lines().isEmpty());
}

TEST_F(LinkRequestTest, AServerStoppedAtOnceLetsTheQueryRunToItsEndUnlessTheQueryIsCancelled)
{
    CapturedLines log;
    LinkServer server(log, log, m_folder.filePath(QStringLiteral(".lock")), nullptr);
    // Both rounds use the same server object, so the second one starts its query on a server that
    // has already been stopped once.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "the server stopped");
        CapturedLines out;
        LinkRequest request(out);
        ASSERT_TRUE(request.tryParse({QStringLiteral("Kelvane-desktop"),
                                      QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                      file("a b.txt"), QStringLiteral("--Just Query")}));
        std::unique_ptr<LinkQueryThread> query = request.startQuery(server, &out);
        // Stopping right after the start catches the query before this thread has served its
        // command.
        server.stopServer();
        if (cancelled) {
            // This thread serves no command any more: the query ends by itself.
            query->cancel();
            query->join();
            // A command left behind by the cancelled query would run now and print, which the next
            // check would notice.
            QCoreApplication::processEvents();
            EXPECT_TRUE(out.lines().isEmpty()) << out.lines().join(u'\n').toStdString();
        } else {
            // This thread is busy for a while before it turns to the command, as under load.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // The join moves to a helper thread because this one has to serve the command that the
            // query is waiting for.
            std::future<void> ended = std::async(std::launch::async, [&] { query->join(); });
            Testing::pumpUntilReady(ended);
            ASSERT_FALSE(out.lines().isEmpty());
            EXPECT_EQ(out.lines().front(),
                      QStringLiteral("Commands and menu entries for the given files:"));
            EXPECT_TRUE(out.lines().contains(QStringLiteral("\tJust Query")));
        }
    }
}

} // namespace
} // namespace Kelvane::Link
