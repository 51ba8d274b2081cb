// The running-instance link through the real programs: a run without a window, a second
// start that forwards to it, and Kelvane-forward starting the program itself.

#include <core/link/protocol/linesocket.h>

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

#include <csignal>
#include <sys/stat.h>

namespace {

/// Only turns a hang into a failure.
constexpr int s_hangMs = 60000;

QString binary(const char* name)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/")
                           + QString::fromLatin1(name));
}

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

const QStringList s_queryLines {QStringLiteral("Commands and menu entries for the given files:"),
                                QStringLiteral("\tOpen"), QStringLiteral("\tAdd to Tallylist"),
                                QStringLiteral("\tJust Start"), QStringLiteral("\tJust Query")};

class LinkProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
        QFile file(fileAB());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(10000);
        }
    }

    QString fileAB() const { return m_files.filePath(QStringLiteral("a b.txt")); }
    QString lockFile() const { return m_home.filePath(QStringLiteral(".kelvane/.lock")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    ProgramRun run(const char* program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(m_files.path());
        process.start(binary(program), arguments);
        EXPECT_TRUE(process.waitForFinished(s_hangMs));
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
        while (!log.contains("Aborted: nothing was done.\n")
               && m_server.state() == QProcess::Running && waited.elapsed() < s_hangMs) {
            m_server.waitForReadyRead(1000);
            log += m_server.readAllStandardOutput();
        }
        log += m_server.readAllStandardOutput();
        ASSERT_TRUE(log.contains("Aborted: nothing was done.\n")) << log.toStdString();
        const QRegularExpressionMatch listening
            = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1 port (\\d+)\n"))
                  .match(QString::fromUtf8(log));
        ASSERT_TRUE(listening.hasMatch()) << log.toStdString();
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        ASSERT_EQ(lock.readAll(), listening.captured(1).toUtf8());
    }

    /// Every entry of the data folder with its size, time, mode and content digest.
    QStringList snapshot() const
    {
        QStringList entries;
        QDirIterator it(m_home.filePath(QStringLiteral(".kelvane")),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info
            {
            };
            ::lstat(QFile::encodeName(path).constData(), &info);
            QByteArray digest;
            QFile file(path);
            if (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly))
                digest
                    = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
            entries.append(path + u' ' + QString::number(info.st_size) + u' '
                           + QString::number(info.st_mtim.tv_sec) + u'.'
                           + QString::number(info.st_mtim.tv_nsec) + u' '
                           + QString::number(info.st_mode, 8) + u' ' + QString::fromLatin1(digest));
        }
        entries.sort();
        return entries;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QProcess m_server;
};

TEST_F(LinkProgramTest, AWindowlessQueryPrintsTheCommandsAndLeavesNoPortFile)
{
    const ProgramRun query = run("Kelvane-desktop",
                                 {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                  fileAB(), QStringLiteral("--Just Query")});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    for (const QString& line : s_queryLines)
        EXPECT_TRUE(query.out.split(u'\n').contains(line)) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockFile()));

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
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    const QStringList before = snapshot();
    const ProgramRun query = run("Kelvane-desktop", {fileAB(), QStringLiteral("--Just Query")});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    EXPECT_EQ(query.out, s_queryLines.join(u'\n') + u'\n')
        << "standard output carries the command's output only";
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

TEST_F(LinkProgramTest, AStartWithoutArgumentsAsksTheRunningInstanceToShowItself)
{
    startServer();
    const ProgramRun plain = run("Kelvane-desktop", {});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, QStringLiteral("Just Start needs the window; this run has none.\n"))
        << "a run without a window answers in one line";

    ::kill(static_cast<pid_t>(m_server.processId()), SIGINT);
    ASSERT_TRUE(m_server.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "removed on SIGINT";
}

TEST_F(LinkProgramTest, AStalePortOrASilentListenerLeadsToANormalStart)
{
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral(".kelvane"))));
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "a listener that never answers" : "a stale port");
        auto listener = std::make_unique<Kelvane::Link::LineListener>(1);
        const int port = listener->port();
        if (!silent)
            listener.reset();
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(port));
        lock.close();
        const ProgramRun query = run("Kelvane-desktop",
                                     {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                      fileAB(), QStringLiteral("--Just Query")});
        EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
        EXPECT_TRUE(query.out.contains(s_queryLines.join(u'\n')));
    }
}

TEST_F(LinkProgramTest, ForwardStartsTheProgramAndRelaysItsAnswerWithoutAShell)
{
    const QString hostile = m_files.filePath(QStringLiteral("x$(touch PWNED)\".txt"));
    QFile file(hostile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const ProgramRun forwarded = run("Kelvane-forward",
                                     {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                                      hostile, QStringLiteral("--Just Query")});
    EXPECT_EQ(forwarded.exitCode, 0) << forwarded.err.toStdString();
    EXPECT_EQ(forwarded.out, s_queryLines.join(u'\n') + u'\n')
        << forwarded.out.toStdString() << forwarded.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_files.filePath(QStringLiteral("PWNED"))));
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral("PWNED"))));

    startServer();
    const ProgramRun toServer = run("Kelvane-forward", {hostile, QStringLiteral("--just-query")});
    EXPECT_EQ(toServer.exitCode, 0) << toServer.err.toStdString();
    EXPECT_EQ(toServer.out, s_queryLines.join(u'\n') + u'\n')
        << toServer.out.toStdString() << toServer.err.toStdString();
    EXPECT_EQ(run("Kelvane-forward", {hostile, QStringLiteral("--Nothing Like It")}).exitCode, 255);
}

} // namespace
