// The running-instance link through the real programs: a run without a window, a second
// start that forwards to it, and Kelvane-forward starting the program itself.

#include <core/link/protocol/linecodec.h>
#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/menuvocabulary.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/// Only turns a hang into a failure.
constexpr int s_hangMs = 60000;

// The programs are looked up in the bin folder beside the test binary's own folder, so the tests
// run what was built and not something found through PATH.
QString binary(const char* name)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/")
                           + QString::fromLatin1(name));
}

// What one finished program left behind. The status starts at -1, so a value that was never filled
// in doesn't look like success.
struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The full answer to "--Just Query", one entry per line. A forwarded query must print exactly
// these lines, while a program that answers for itself may print its log on standard output too,
// so there the tests only look for them.
const QStringList s_queryLines {QStringLiteral("Commands and menu entries for the given files:"),
                                QStringLiteral("\tOpen"), QStringLiteral("\tAdd to Tallylist"),
                                QStringLiteral("\tJust Start"), QStringLiteral("\tJust Query")};

/// Holds the port file as a running instance does, for its own life.
class PortFileHolder
{
public:
    // Opens without creating, so the port file must be written before the holder is made.
    // O_CLOEXEC matters: the programs a test starts would otherwise inherit the descriptor, and
    // the lock lives as long as any copy of it is open.
    explicit PortFileHolder(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    { }
    // A copy would close the same descriptor a second time.
    PortFileHolder(const PortFileHolder&) = delete;
    PortFileHolder& operator=(const PortFileHolder&) = delete;
    // Closing the descriptor also gives up the lock, as no other copy of it exists.
    ~PortFileHolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Doesn't wait: returns false when another process holds the file or when it could not be
    // opened. Tests assert the result, since without the lock the file would count as stale and
    // the scenario would be a different one.
    bool hold() const { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

class LinkProgramTest : public ::testing::Test
{
protected:
    // The file only has to exist. The blank in its name checks that arguments stay whole on their
    // way through the programs.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
        QFile file(fileAB());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Asks with SIGTERM, so the server can remove its port file. A process stopped by SIGSTOP
    // can't react to that, which is why a test that stops the server has to wake it again.
    void TearDown() override
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(10000);
        }
    }

    QString fileAB() const { return m_files.filePath(QStringLiteral("a b.txt")); }
    // The port file: it holds the port of the running instance as plain digits, and that instance
    // keeps it locked while it lives.
    QString lockFile() const { return m_home.filePath(QStringLiteral(".kelvane/.lock")); }

    // A home folder per test keeps the port file and the data folder apart from those of an
    // instance the developer may be running.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // Runs a program to its end in the folder of the test files. Variables in extra are put in
    // last and so win over the common ones. Both outputs are read after the end, as QProcess
    // collects them meanwhile.
    ProgramRun run(const char* program, const QStringList& arguments,
                   const QProcessEnvironment& extra = {})
    {
        QProcess process;
        QProcessEnvironment environment = this->environment();
        for (const QString& name : extra.keys())
            environment.insert(name, extra.value(name));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_files.path());
        process.start(binary(program), arguments);
        // A hang is recorded without ending the test, and the process is killed so that the output
        // it did write can still be shown.
        if (!process.waitForFinished(s_hangMs)) {
            ADD_FAILURE() << program << " hung";
            process.kill();
            process.waitForFinished();
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    /// Starts Kelvane-desktop serving without a window and waits until it serves: it has
    /// answered its own request, which it takes once its server is up, and the port file
    /// names its port. The port file alone tells nothing: it is written before the server
    /// accepts, and the one of a program started earlier may not be gone yet.
    void startServer()
    {
        m_server.setProcessEnvironment(environment());
        m_server.start(binary("Kelvane-desktop"),
                       {QStringLiteral("-nowindow"), QStringLiteral("--Abort")});
        ASSERT_TRUE(m_server.waitForStarted());
        QByteArray log;
        QElapsedTimer waited;
        waited.start();
        // The text may arrive in pieces, so it is collected and searched as a whole. The loop also
        // ends when the server exits or the time is up; the assertion after it then shows the log.
        while (!log.contains("Aborted: nothing was done.\n")
               && m_server.state() == QProcess::Running && waited.elapsed() < s_hangMs) {
            m_server.waitForReadyRead(1000);
            log += m_server.readAllStandardOutput();
        }
        // Takes what arrived after the last read, in particular the final lines of a server that
        // has already exited.
        log += m_server.readAllStandardOutput();
        ASSERT_TRUE(log.contains("Aborted: nothing was done.\n")) << log.toStdString();
        const QRegularExpressionMatch listening
            = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1 port (\\d+)\n"))
                  .match(QString::fromUtf8(log));
        ASSERT_TRUE(listening.hasMatch()) << log.toStdString();
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        // The comparison is exact: the port file holds the digits from the log and nothing else,
        // not even a line break.
        ASSERT_EQ(lock.readAll(), listening.captured(1).toUtf8());
    }

    /// Every entry of the data folder with its size, time, mode and content digest.
    QStringList snapshot() const
    {
        QStringList entries;
        // Hidden and system entries are included, because the port file's name starts with a dot.
        QDirIterator it(m_home.filePath(QStringLiteral(".kelvane")),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The keyword struct is needed here, since a function named stat exists as well. The
            // braces clear the fields, so a failing lstat gives zeros and not random values.
            struct stat info
            {
            };
            ::lstat(QFile::encodeName(path).constData(), &info);
            QByteArray digest;
            QFile file(path);
            // lstat doesn't follow symbolic links, so a link is listed as a link. Only regular
            // files are read; the digest of any other entry stays empty.
            if (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly))
                digest
                    = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
            entries.append(path + u' ' + QString::number(info.st_size) + u' '
                           + QString::number(info.st_mtim.tv_sec) + u'.'
                           + QString::number(info.st_mtim.tv_nsec) + u' '
                           + QString::number(info.st_mode, 8) + u' ' + QString::fromLatin1(digest));
        }
        // The iterator promises no order, and two snapshots are compared entry by entry.
        entries.sort();
        return entries;
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // server process is gone before its home and the test files are removed.
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QProcess m_server;
};

TEST_F(LinkProgramTest, AWindowlessQueryPrintsTheCommandsAndLeavesNoPortFile)
{
    // "-exitafter" ends the run once the command is done; without it a program that serves would
    // stay up and the run would count as a hang.
    const ProgramRun query = run("Kelvane-desktop",
                                 {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                  fileAB(), QStringLiteral("--Just Query")});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    // Looks for single lines, because this program logs on standard output as well.
    for (const QString& line : s_queryLines)
        EXPECT_TRUE(query.out.split(u'\n').contains(line)) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockFile()));

    // Command lines the program turns down itself, which gives 255. A command turned down by a
    // running instance gives 1, as the next test shows.
    struct Refused
    {
        const char* name;
        QStringList arguments;
    };
    for (const Refused& refused :
         {Refused {"help", {QStringLiteral("--help")}},
          Refused {"a missing file",
                   {m_files.filePath(QStringLiteral("missing")), QStringLiteral("--Open")}}}) {
        SCOPED_TRACE(refused.name);
        EXPECT_EQ(run("Kelvane-desktop", refused.arguments).exitCode, 255);
    }
}

TEST_F(LinkProgramTest, ASecondStartHandsItsCommandToTheRunningInstance)
{
    startServer();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(lockFile()).constData(), &info), 0);
    // The mask keeps the permission bits and drops the file type. The port file must be readable
    // and writable for its owner alone.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Taken once the server is up, so its own writing at the start is already included and any
    // difference afterwards comes from the second start.
    const QStringList before = snapshot();
    const ProgramRun query = run("Kelvane-desktop", {fileAB(), QStringLiteral("--Just Query")});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    // The whole output is compared, not searched: a second instance with a log of its own would
    // add lines and fail here.
    EXPECT_EQ(query.out, s_queryLines.join(u'\n') + u'\n')
        << "standard output carries the command's output only";
    EXPECT_EQ(query.err, QStringLiteral("The running Kelvane handled the command.\n"))
        << "the way there is logged only when asked for";
    EXPECT_EQ(snapshot(), before) << "a forwarding start writes nothing into the data folder";

    const ProgramRun refused
        = run("Kelvane-desktop", {fileAB(), QStringLiteral("--NoSuchCommand")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("The server rejected the command")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());

    m_server.terminate();
    ASSERT_TRUE(m_server.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "removed on SIGTERM";
}

// The server was started without a window and so can't show one. Its one-line answer proves that
// the request arrived, and the status is still 0.
TEST_F(LinkProgramTest, AStartWithoutArgumentsAsksTheRunningInstanceToShowItself)
{
    startServer();
    const ProgramRun plain = run("Kelvane-desktop", {});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, QStringLiteral("Just Start needs the window; this run has none.\n"))
        << "a run without a window answers in one line";

    ::kill(static_cast<pid_t>(m_server.processId()), SIGINT);
    // Another signal than in the test before, with the same outcome: the server ends by itself and
    // takes its port file along.
    ASSERT_TRUE(m_server.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "removed on SIGINT";
}

TEST_F(LinkProgramTest, AStalePortLeadsToANormalStart)
{
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral(".kelvane"))));
    // The listener is a temporary and closed at the end of this statement. What remains is a port
    // number that was free a moment ago and on which nobody listens now.
    const int port = Kelvane::Link::LineListener(1).port();
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(QByteArray::number(port));
    // Closing writes the buffered digits out; the program started next has to find them in the
    // file.
    lock.close();
    const ProgramRun query = run("Kelvane-desktop",
                                 {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                  fileAB(), QStringLiteral("--Just Query")});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    EXPECT_TRUE(query.out.contains(s_queryLines.join(u'\n')));
}

// The port accepts connections and the file is locked, so an instance seems to be alive. The start
// must then neither hand over its command nor serve itself, and has to leave the port file alone.
TEST_F(LinkProgramTest, AListenerThatStaysSilentIsNeitherJoinedNorReplaced)
{
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral(".kelvane"))));
    // Takes connections into its queue and never answers, as a hung instance does.
    const Kelvane::Link::LineListener silent(1);
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(QByteArray::number(silent.port()));
    lock.close();
    // Made only now because the holder opens the file without creating it.
    const PortFileHolder holder(lockFile());
    ASSERT_TRUE(holder.hold());
    for (const char* program : {"Kelvane-desktop", "Kelvane-forward"}) {
        SCOPED_TRACE(program);
        const ProgramRun started = run(program,
                                       {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                        fileAB(), QStringLiteral("--Just Query")});
        EXPECT_EQ(started.exitCode, 1) << started.out.toStdString();
        EXPECT_TRUE(started.err.contains(QStringLiteral("did not answer within")))
            << started.err.toStdString();
        EXPECT_TRUE(started.err.contains(QStringLiteral("Nothing was started")))
            << started.err.toStdString();
        // This line is logged by a program that opens its own server, so its absence shows that
        // none was opened.
        EXPECT_FALSE(started.out.contains(QStringLiteral("listening on")))
            << "no server of its own: " << started.out.toStdString();
        QFile after(lockFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), QByteArray::number(silent.port()));
    }
}

// Differs from the test before in one point: nobody holds the lock. The lock alone therefore
// decides between refusing and starting normally.
TEST_F(LinkProgramTest, AStalePortFileNamingASilentListenerLeadsToANormalStart)
{
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral(".kelvane"))));
    // The instance that wrote the file was killed; another program now listens on its port
    // and never answers. Nobody holds the file.
    const Kelvane::Link::LineListener silent(1);
    for (const char* program : {"Kelvane-desktop", "Kelvane-forward"}) {
        SCOPED_TRACE(program);
        // Written anew for each program, since the one before took the file over and removed it
        // when it ended.
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(silent.port()));
        lock.close();
        const ProgramRun started = run(program,
                                       {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                        fileAB(), QStringLiteral("--Just Query")});
        EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
        EXPECT_TRUE(started.out.contains(s_queryLines.join(u'\n')))
            << started.out.toStdString() << started.err.toStdString();
        EXPECT_FALSE(started.err.contains(QStringLiteral("did not answer")))
            << started.err.toStdString();
    }
}

TEST_F(LinkProgramTest, AStartRefusesWhileTheInstanceStaysStoppedAndNeverListensBesideIt)
{
    startServer();
    // Read while the server still runs, for the comparison at the end. A file that can't be opened
    // gives an empty value, which the assertion below catches.
    const QByteArray port = [&] {
        QFile lock(lockFile());
        return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
    }();
    ASSERT_FALSE(port.isEmpty());
    const auto pid = static_cast<pid_t>(m_server.processId());
    // A stopped process keeps its socket and its lock, and the system still completes connections
    // for it. To a second start it looks like an instance that is there but says nothing.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // The server is woken right after this run and before any check. A failing assertion would
    // otherwise leave it stopped, and TearDown's SIGTERM would have no effect.
    const ProgramRun second = run("Kelvane-desktop",
                                  {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                   fileAB(), QStringLiteral("--Just Query")});
    ::kill(pid, SIGCONT);
    EXPECT_EQ(second.exitCode, 1) << second.out.toStdString();
    // The message names the port from the file, so the user can find the process that doesn't
    // answer.
    EXPECT_TRUE(second.err.contains(QStringLiteral("The running Kelvane (port ")
                                    + QString::fromLatin1(port)
                                    + QStringLiteral(") did not answer")))
        << second.err.toStdString();
    EXPECT_FALSE(second.out.contains(QStringLiteral("listening on")))
        << "no server of its own: " << second.out.toStdString();
    QFile after(lockFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), port);
}

TEST_F(LinkProgramTest, AWindowedStartThatIsRefusedSaysItOnScreen)
{
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral(".kelvane"))));
    const Kelvane::Link::LineListener silent(1);
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(QByteArray::number(silent.port()));
    lock.close();
    const PortFileHolder holder(lockFile());
    ASSERT_TRUE(holder.hold());
    // A user who reads every dialog and closes it.
    QProcessEnvironment watched;
    // The preloaded library writes the class and the texts of each dialog to standard error and
    // closes it. Without that the message box would wait for a click until the run counts as hung.
    watched.insert(QStringLiteral("LD_PRELOAD"),
                   QDir::cleanPath(QCoreApplication::applicationDirPath()
                                   + QStringLiteral("/../lib/libKelvaneTestDialogWatch.so")));
    // Without "-nowindow", so the refusal has to appear as a dialog and not just as text on
    // standard error.
    const ProgramRun started
        = run("Kelvane-desktop", {fileAB(), QStringLiteral("--Open")}, watched);
    EXPECT_EQ(started.exitCode, 1) << started.err.toStdString();
    EXPECT_TRUE(started.err.contains(QStringLiteral("dialog: QMessageBox")))
        << started.err.toStdString();
    const QStringList texts = started.err.split(u'\n').filter(QStringLiteral("dialog text: "));
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("did not answer within")))
        << started.err.toStdString();
    // The library reports a main window that stays up for half a second, so this shows that the
    // program ended after its dialog without opening one.
    EXPECT_FALSE(started.err.contains(QStringLiteral("main window"))) << started.err.toStdString();
}

// The server is stopped as in the refusal test, but it wakes up after three seconds, which is
// within the time a second start is willing to wait.
TEST_F(LinkProgramTest, ASecondStartWaitsForAStoppedInstanceAndIsHandedToIt)
{
    startServer();
    const QByteArray port = [&] {
        QFile lock(lockFile());
        return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
    }();
    ASSERT_FALSE(port.isEmpty());
    // The running instance answers nothing for a few seconds, as on a loaded machine.
    const auto pid = static_cast<pid_t>(m_server.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // run() blocks this thread until the second start has ended, so the waking has to come from
    // another one.
    std::thread resume([pid] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ::kill(pid, SIGCONT);
    });
    const ProgramRun second = run("Kelvane-desktop",
                                  {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                   fileAB(), QStringLiteral("--Just Query")});
    // Joined before any check: destroying a thread that is still joinable ends the whole test
    // program.
    resume.join();
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, s_queryLines.join(u'\n') + u'\n')
        << "forwarded, not run as a second instance: " << second.out.toStdString();
    QFile after(lockFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly)) << "the running instance's port file is there";
    EXPECT_EQ(after.readAll(), port);
    EXPECT_EQ(m_server.state(), QProcess::Running);
}

TEST_F(LinkProgramTest, APortFileNamingNoPortMeansNoInstanceForEveryKindOfStart)
{
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral(".kelvane"))));
    // Gives the folder the mode 0700, which leaves it to its owner alone.
    QFile::setPermissions(m_home.filePath(QStringLiteral(".kelvane")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment windowed;
    // For the starts with a window: the preloaded library makes them end, and the text "main
    // window: " on standard output is taken as proof that a window came up.
    windowed.insert(QStringLiteral("LD_PRELOAD"),
                    QDir::cleanPath(QCoreApplication::applicationDirPath()
                                    + QStringLiteral("/../lib/libKelvaneTestWindowCloser.so")));
    // One way to start, with a text that its standard output must contain when it ran normally.
    struct Start
    {
        const char* name;
        const char* program;
        QStringList arguments;
        QProcessEnvironment environment;
        QString expectedOutput;
    };
    const QString mainWindow = QStringLiteral("main window: ");
    const QString query = s_queryLines.join(u'\n');
    const Start starts[] = {
        {"a windowed start", "Kelvane-desktop", {}, windowed, mainWindow},
        {"a windowed Just Start",
         "Kelvane-desktop",
         {QStringLiteral("--Just Start")},
         windowed,
         mainWindow},
        {"a run without a window",
         "Kelvane-desktop",
         {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"), fileAB(),
          QStringLiteral("--Just Query")},
         {},
         query},
        {"the forwarder",
         "Kelvane-forward",
         {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"), fileAB(),
          QStringLiteral("--Just Query")},
         {},
         query},
    };
    // Ports run from 1 to 65535, so 0 and 65536 lie just outside at both ends, and the other two
    // are negative. With four kinds of start this makes 16 runs.
    for (const char* portText : {"-1", "0", "65536", "-4711"}) {
        for (const Start& start : starts) {
            SCOPED_TRACE(std::string(start.name) + " with a port file of " + portText);
            // Written before each run and not once per text, because the run before may have
            // replaced or removed the file.
            QFile lock(lockFile());
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(portText);
            lock.close();
            const ProgramRun started = run(start.program, start.arguments, start.environment);
            EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
            EXPECT_TRUE(started.out.contains(start.expectedOutput))
                << started.out.toStdString() << started.err.toStdString();
        }
    }
}

using Kelvane::Link::LineListener;
using Kelvane::Link::LineSocket;
using Kelvane::Link::MenuVocabulary;

/// A conversation with the running instance that has received its menus and now waits for
/// a selection, as a context menu left open does.
LineSocket waitingForSelection(int port, const QString& path)
{
    // Follows the protocol step by step: the greeting and the version each get an answer, then the
    // confirmation mode, the number of files and the path go out together. The server replies with
    // a count and that many menu lines. Skipping one read would shift all later answers.
    LineSocket socket = LineSocket::connectLoopback(port, 5000);
    socket.setReadTimeout(5000);
    socket.writeLine(MenuVocabulary::GREETING);
    socket.requireLine();
    socket.writeLine(MenuVocabulary::VERSION);
    socket.requireLine();
    socket.writeLine(MenuVocabulary::CONFIRMATION_NOT_REQUIRED);
    socket.writeLine(u"1");
    socket.writeLine(path.toStdU16String());
    const std::optional<int> count = Kelvane::Link::parseCount(socket.requireLine());
    // A count that can't be parsed reads as 0, so no menu lines are awaited.
    for (int i = 0; i < count.value_or(0); ++i)
        socket.requireLine();
    return socket;
}

TEST_F(LinkProgramTest, ABusyInstanceStillTakesTheSecondStart)
{
    startServer();
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    const int port = lock.readAll().toInt();
    // The sockets are kept here until the test ends, so that the instance stays occupied while the
    // second start runs.
    std::vector<LineSocket> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(waitingForSelection(port, fileAB()));
    // These only connect and send nothing. With the five above, 55 connections are open when the
    // second start arrives.
    for (int i = 0; i < 50; ++i)
        held.push_back(LineSocket::connectLoopback(port, 5000));
    // Every one of them has its place before the second start comes.
    QByteArray log;
    QElapsedTimer waited;
    waited.start();
    // Waits until the server has logged as many accepted connections as are held here. Before that
    // some could still be in the system's queue, and the second start might be served ahead of
    // them. After the time limit the test goes on regardless.
    while (log.count("Accepted a connection.") < static_cast<qsizetype>(held.size())
           && waited.elapsed() < s_hangMs) {
        m_server.waitForReadyRead(100);
        log += m_server.readAllStandardOutput();
    }

    const ProgramRun second = run("Kelvane-desktop",
                                  {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                   fileAB(), QStringLiteral("--Just Query")});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // An exact match again: an instance of its own would add its log lines to the output.
    EXPECT_EQ(second.out, s_queryLines.join(u'\n') + u'\n')
        << "forwarded, not run as a second instance: " << second.out.toStdString();
    QFile after(lockFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll().toInt(), port);
}

/// Listens as another running instance that is too busy to answer a new client at once:
/// it answers each greeting after a while.
class SlowInstance
{
public:
    // The thread starts as soon as this member is initialised and uses the other three at once, so
    // it must stay the last one declared.
    SlowInstance()
        : m_acceptor([this] { acceptAll(); })
    { }
    // The running thread holds a pointer to this object, so the object can't be copied.
    SlowInstance(const SlowInstance&) = delete;
    SlowInstance& operator=(const SlowInstance&) = delete;
    // The acceptor is joined first because it alone adds handlers; after that the list no longer
    // changes and can be walked through.
    ~SlowInstance()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread& handler : m_handlers)
            handler.join();
    }
    int port() const { return m_listener.port(); }

private:
    void acceptAll()
    {
        while (!m_stop) {
            try {
                // accept gives up after a short time and throws when nobody came, which is caught
                // below, so m_stop is checked again and again. It is called before the handler's
                // thread exists, so a timeout adds no handler. The socket moves into the handler,
                // which then owns it.
                m_handlers.emplace_back([socket = m_listener.accept(50)]() mutable {
                    try {
                        socket.setReadTimeout(5000);
                        socket.requireLine();
                        // The delay that makes the instance slow: an answer does come, only not at
                        // once.
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        socket.setWritesByteOrderMark(true);
                        socket.writeLine(MenuVocabulary::ANSWER);
                        socket.setReadTimeout(2000);
                        // Keeps the connection open until the client sends something or leaves, or
                        // the time is up. An exception has to be caught inside the handler, as one
                        // that leaves a thread's function ends the program.
                        socket.readLine();
                    } catch (const Kelvane::Link::LinkIoError&) { }
                });
            } catch (const Kelvane::Link::LinkIoError&) { }
        }
    }

    LineListener m_listener {5};
    // Atomic because the destructor sets it on one thread while the acceptor reads it on another.
    std::atomic<bool> m_stop {false};
    std::vector<std::thread> m_handlers;
    std::thread m_acceptor;
};

TEST_F(LinkProgramTest, AStartLeavesThePortFileOfAnotherLivingInstance)
{
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral(".kelvane"))));
    const SlowInstance other;
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(QByteArray::number(other.port()));
    lock.close();
    // Marks the file as belonging to a living instance, as in the tests with the silent listener.
    // Here, however, the greeting is answered.
    const PortFileHolder holder(lockFile());
    ASSERT_TRUE(holder.hold());

    const ProgramRun started = run("Kelvane-desktop",
                                   {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                    fileAB(), QStringLiteral("--Just Query")});
    EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
    // SlowInstance answers the greeting and nothing more, so these lines can only come from the
    // started program itself. It ran its command and still left the other's port file alone.
    EXPECT_TRUE(started.out.contains(s_queryLines.join(u'\n'))) << started.out.toStdString();
    QFile after(lockFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly)) << "the other instance's port file is still there";
    EXPECT_EQ(after.readAll(), QByteArray::number(other.port()));
}

/// The words of a command line as a POSIX shell splits them: blanks separate, double
/// quotes group, and a word that starts with '#' begins a comment.
QStringList shellWords(const QString& line)
{
    // For example, the line [Kelvane-desktop "a b.txt" --Open # note] gives three words:
    // Kelvane-desktop, a b.txt and --Open. Backslashes and single quotes have no special meaning
    // here and are kept as ordinary characters.
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = true;
            // Set by the quote itself, so that "" counts as an empty word and isn't lost.
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == u'#' && !inWord) {
            // Only a '#' at the start of a word begins a comment; in "a#b" it is part of the word.
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it and is added here. With a quote left open, it runs to
    // the end of the line.
    if (inWord)
        words.append(word);
    return words;
}

/// Every command line the README shows in its code blocks, as the program and its
/// arguments: the programs' own lines and what `make run ARGS="..."` passes on.
std::vector<QStringList> readmeCommandLines()
{
    // The macro has to expand to a string literal, as QStringLiteral takes nothing else. An
    // unreadable file gives an empty list, which the test reports as examples not found.
    QFile readme(QStringLiteral(KELVANE_README));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    std::vector<QStringList> lines;
    // Takes what stands between the quotes, so the arguments themselves can't contain any. It
    // searches the whole text and not only the code blocks.
    const QRegularExpression makeRun(QStringLiteral("make run ARGS=\"([^\"]*)\""));
    for (QRegularExpressionMatchIterator it = makeRun.globalMatch(text); it.hasNext();)
        lines.push_back(QStringList {QStringLiteral("Kelvane-desktop")}
                        + shellWords(it.next().captured(1)));
    bool inBlock = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("```"))) {
            // The same marker opens and closes a block, so each one flips the state.
            inBlock = !inBlock;
            continue;
        }
        if (!inBlock)
            continue;
        // Lines with the programs' names are split as they stand. A plain "make run" means the
        // program without arguments; one with ARGS was already found by the expression above and
        // would be listed twice here.
        if (line.startsWith(QStringLiteral("Kelvane-desktop"))
            || line.startsWith(QStringLiteral("Kelvane-forward")))
            lines.push_back(shellWords(line));
        else if (line.startsWith(QStringLiteral("make run"))
                 && !line.contains(QStringLiteral("ARGS=")))
            lines.push_back(QStringList {QStringLiteral("Kelvane-desktop")});
    }
    return lines;
}

TEST_F(LinkProgramTest, EveryCommandLineOfTheReadmeIsTakenByTheProgram)
{
    const std::vector<QStringList> lines = readmeCommandLines();
    // Without this check a README that can't be read, or is written differently, would give an
    // empty loop and a passing test.
    ASSERT_GE(lines.size(), 5u) << "the README's examples were not found";
    startServer();
    // All examples go to the one server started above, so they test that the command lines are
    // accepted and not what a window would show.
    for (const QStringList& words : lines) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const QStringList arguments = words.mid(1);
        // The files the example names, in the folder the program starts in.
        for (const QString& argument : arguments) {
            if (argument.startsWith(u'-'))
                continue;
            // A name with a dot is taken for a file and any other for a folder, so "old.txt"
            // becomes an empty file and "old" a folder. Opening for writing is enough to create
            // the file.
            if (argument.contains(u'.')) {
                QFile file(m_files.filePath(argument));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            } else {
                ASSERT_TRUE(QDir(m_files.path()).mkpath(argument));
            }
        }
        const ProgramRun started = run(words.first().toUtf8().constData(), arguments);
        // The help text ends with the status 255 and not 0, so this example is checked by what it
        // prints.
        if (arguments == QStringList {QStringLiteral("--help")}) {
            EXPECT_EQ(started.exitCode, 255);
            EXPECT_TRUE(started.out.contains(QStringLiteral("--Open")))
                << started.out.toStdString();
            continue;
        }
        EXPECT_EQ(started.exitCode, 0) << started.out.toStdString() << started.err.toStdString();
        EXPECT_FALSE(started.out.contains(QStringLiteral("must be a command")))
            << started.out.toStdString();
    }
}

TEST_F(LinkProgramTest, ForwardStartsTheProgramAndRelaysItsAnswerWithoutAShell)
{
    // A shell would run the part in $(...) and leave a file named PWNED behind, and the quote
    // would upset simple quoting. The name only survives if it is passed on as an argument of its
    // own.
    const QString hostile = m_files.filePath(QStringLiteral("x$(touch PWNED)\".txt"));
    QFile file(hostile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // No instance runs yet, so the forwarder has to start the program. Its standard output must
    // then hold the answer alone, without the log lines.
    const ProgramRun forwarded = run("Kelvane-forward",
                                     {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                      hostile, QStringLiteral("--Just Query")});
    EXPECT_EQ(forwarded.exitCode, 0) << forwarded.err.toStdString();
    EXPECT_EQ(forwarded.out, s_queryLines.join(u'\n') + u'\n')
        << forwarded.out.toStdString() << forwarded.err.toStdString();
    // The programs run in the folder of the test files, where such a file would appear first; the
    // home folder is checked as well.
    EXPECT_FALSE(QFileInfo::exists(m_files.filePath(QStringLiteral("PWNED"))));
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral("PWNED"))));

    startServer();
    // The same name now goes to a running instance, and the command is spelled in lower case with
    // a hyphen, which must be understood as "--Just Query".
    const ProgramRun toServer = run("Kelvane-forward", {hostile, QStringLiteral("--just-query")});
    EXPECT_EQ(toServer.exitCode, 0) << toServer.err.toStdString();
    EXPECT_EQ(toServer.out, s_queryLines.join(u'\n') + u'\n')
        << toServer.out.toStdString() << toServer.err.toStdString();
    // The forwarder gives 255 for an unknown command even while an instance runs, unlike
    // Kelvane-desktop, which passes it on and returns 1 when the instance rejects it.
    EXPECT_EQ(run("Kelvane-forward", {hostile, QStringLiteral("--Nothing Like It")}).exitCode, 255);
}

} // namespace
