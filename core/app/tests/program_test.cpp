// Kelvane-desktop as the user starts it: the probe library (probe/appprobe.cpp) plays the
// user and the desktop and reports on standard error.

#include "httptestservers.h"

#include <core/services/tests/ziptesting.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// Resolves a path against the parent of the test executable's own directory, so the build tree has
// to keep that directory beside bin and lib. With the tests in /build/tests, "lib/x.so" becomes
// /build/tests/../lib/x.so, which cleanPath shortens to /build/lib/x.so.
QString built(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                           + relative);
}

struct ProgramRun
{
    // Means something only when finished is true. After a timeout run() kills the program, and the
    // code read then belongs to that kill, so the tests check finished first.
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// Drives the real program in two ways: run() waits for its end and returns its output, while
// startWindow() leaves it running in m_running for waitForLine() and mappedLibraries() to watch.
// Googletest builds a new fixture for each test, so tests share no home directory, but several
// starts inside one test do. Some tests depend on that, for instance to edit settings that an
// earlier run wrote.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no program is started with
        // an unusable home or working directory.
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
    }
    void TearDown() override
    {
        // Only a program begun by startWindow() and still running is ended here, with a polite
        // request and up to ten seconds to comply. Tests that leave their window open rely on
        // this.
        if (m_running.state() != QProcess::NotRunning) {
            m_running.terminate();
            m_running.waitForFinished(10000);
        }
    }

    // Takes a name relative to m_files, whose subfolders must already exist, and replaces a file
    // of that name. The QFile closes as it goes out of scope, so the bytes are written out before
    // the caller can start a program that reads them.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Builds on the environment of the test process and applies the probe settings last, so a
    // setting given there wins over the values chosen here. Each entry of probe has the form
    // NAME=value.
    QProcessEnvironment environment(const QStringList& probe, bool display = true) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        if (display) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // Preloading is what brings the probe into the program without the program knowing of
            // it. A run without a display doesn't get it here, so such tests judge by exit code,
            // standard output and the files left behind.
            environment.insert(QStringLiteral("LD_PRELOAD"),
                               built(QStringLiteral("lib/libKelvaneTestAppProbe.so")));
        } else {
            // No display at all: a window would fail the program.
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        // Splits at the first equals sign only, so a value may hold more of them: "A=b=c" sets A
        // to "b=c".
        for (const QString& setting : probe)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        return environment;
    }

    // Runs the program to its end in m_files, which is why tests can pass bare file names.
    // QProcess collects both output channels while it waits, so a talkative program doesn't stall
    // on a full pipe.
    ProgramRun run(const QStringList& arguments, const QStringList& probe, bool display = true,
                   int waitMs = 30000)
    {
        QProcess process;
        process.setProcessEnvironment(environment(probe, display));
        process.setWorkingDirectory(m_files.path());
        process.start(built(QStringLiteral("bin/Kelvane-desktop")), arguments);
        ProgramRun result;
        result.finished = process.waitForFinished(waitMs);
        // A program that hangs is killed and then waited for, so that it is gone and its output so
        // far can still be read for the failure message.
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    /// Starts the program in the background and waits until its probe has seen the window.
    void startWindow(const QStringList& arguments, const QStringList& probe)
    {
        // Uses the display environment without exception, since the wait below depends on a line
        // that only the probe writes.
        m_running.setProcessEnvironment(environment(probe));
        m_running.setWorkingDirectory(m_files.path());
        m_running.start(built(QStringLiteral("bin/Kelvane-desktop")), arguments);
        ASSERT_TRUE(m_running.waitForStarted());
        ASSERT_TRUE(waitForLine(QStringLiteral("probe: window shown")));
    }

    /// The paths of the libraries mapped into the running program.
    QStringList mappedLibraries() const
    {
        // Linux lists a process's mappings here, one per line, with the file's path as the last
        // column. If the program has gone, the file can't be opened and the result is an empty
        // list, so callers that expect something to be absent must also check that the list holds
        // something.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_running.processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return {};
        QStringList paths;
        // The columns before the path contain no slash, so the first slash starts the path;
        // anonymous memory and entries such as [heap] have none and drop out. A library is usually
        // mapped in several segments, hence the removal of duplicates below.
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (const qsizetype slash = line.indexOf('/'); slash >= 0)
                paths.append(QString::fromUtf8(line.mid(slash)));
        }
        paths.removeDuplicates();
        return paths;
    }

    /// Waits for a line of the probe that starts with `start` (a whole line, or its words
    /// before a number).
    bool waitForLine(const QString& start, int timeoutMs = 20000)
    {
        // Searches all that was collected so far, not just new output. A line that came before the
        // call therefore counts at once, and a line that arrives in two pieces is put together
        // before it is compared.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            m_runningErr += QString::fromUtf8(m_running.readAllStandardError());
            const QStringList lines = m_runningErr.split(u'\n');
            if (std::any_of(lines.begin(), lines.end(),
                            [&](const QString& line) { return line.startsWith(start); }))
                return true;
            // Lets QProcess take in new output for at most 50 ms a round. The result is ignored
            // because it speaks of standard output, while the probe writes to standard error,
            // which the next round reads.
            m_running.waitForReadyRead(50);
        }
        return false;
    }

    // Members are destroyed in reverse order, so m_running goes before the two directories and the
    // program can't outlive its home or its files. Keep the directories declared first.
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QProcess m_running;
    // Standard error of the background program since its start, kept for matching and for failure
    // messages. A test that starts a second program through m_running has to clear it, or lines of
    // the first would satisfy the waits for the second.
    QString m_runningErr;
};

TEST_F(ProgramTest, AHelpWordOrAMissingFilePrintsTheUsageAndExits255BeforeAnyWindow)
{
    const struct
    {
        const char* name;
        QStringList arguments;
        QString printed;
    } cases[] = {
        {"the help word", {QStringLiteral("--help")}, QStringLiteral("Usage:")},
        {"a missing file",
         {QStringLiteral("missing.txt"), QStringLiteral("--Open")},
         QStringLiteral("missing.txt")},
    };
    // Both cases use the same home, so anything the first leaves behind would still be there for
    // the checks of the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun refused = run(c.arguments, {}, false);
        ASSERT_TRUE(refused.finished);
        EXPECT_EQ(refused.exitCode, 255) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.contains(c.printed)) << refused.out.toStdString();
        // Nothing of a window run was made.
        EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral(".kelvane/images"))));
        EXPECT_FALSE(QFileInfo::exists(
            m_home.filePath(QStringLiteral(".kelvane/bundles/kelvane.core/filelists.txt"))));
    }
}

TEST_F(ProgramTest, TwoFilesOpenInOneTabAndAreRememberedAtTheFrontOfTheRecentList)
{
    const QString a = write(QStringLiteral("a.txt"), "one\ntwo\n");
    const QString b = write(QStringLiteral("b.txt"), "one\n2\n");
    // The tabs are listed half a second before the window is closed; the other way round there
    // would be nothing left to list. The same order holds wherever both times are set.
    const ProgramRun opened
        = run({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("--Open")},
              {QStringLiteral("KELVANE_PROBE_LIST_MS=1500"),
               QStringLiteral("KELVANE_PROBE_CLOSE_MS=2000")});
    ASSERT_TRUE(opened.finished);
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_TRUE(opened.err.contains(QStringLiteral("probe: tab a.txt/b.txt")))
        << opened.err.toStdString();
    EXPECT_FALSE(opened.err.contains(QStringLiteral("ProblemDialog"))) << opened.err.toStdString();
    QFile store(m_home.filePath(QStringLiteral(".kelvane/bundles/kelvane.core/filelists.txt")));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(store.readAll());
    // Relative arguments travel as absolute paths; the first file comes first.
    const qsizetype first = stored.indexOf(a);
    const qsizetype second = stored.indexOf(b);
    EXPECT_GE(first, 0) << stored.toStdString();
    // indexOf gives -1 for a path that isn't stored. With first known to be 0 or more, being
    // greater than first proves both that b.txt is there and that it comes later.
    EXPECT_GT(second, first) << stored.toStdString();
    for (const QString& bitmap : {QStringLiteral("AppIcon.bmp"), QStringLiteral("Stop.bmp")}) {
        QFile shipped(m_home.filePath(QStringLiteral(".kelvane/images/") + bitmap));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << bitmap.toStdString();
        // A BMP file begins with the letters BM, so this tells a real bitmap from an empty or
        // wrongly written file.
        EXPECT_TRUE(shipped.read(2) == "BM");
    }
}

TEST_F(ProgramTest, TheMainToolBarHoldsItsFourActionsEachWithAnImage)
{
    const ProgramRun shown = run({},
                                 {QStringLiteral("KELVANE_PROBE_LIST_MS=600"),
                                  QStringLiteral("KELVANE_PROBE_CLOSE_MS=900")});
    ASSERT_TRUE(shown.finished);
    QStringList tools;
    for (const QString& line : shown.err.split(u'\n')) {
        // "probe: tool " is 12 characters long, so the rest of the line starts with the action's
        // name and, if it has an image, ends in " icon".
        if (line.startsWith(QStringLiteral("probe: tool ")))
            tools.append(line.mid(12));
    }
    // Must be an ASSERT, since the lines below index into the list. The third action is checked
    // only for its image, not for its name.
    ASSERT_EQ(tools.size(), 4) << shown.err.toStdString();
    EXPECT_TRUE(tools[0].startsWith(QStringLiteral("File Lists")));
    EXPECT_TRUE(tools[1].startsWith(QStringLiteral("Secure Store")));
    EXPECT_TRUE(tools[3].startsWith(QStringLiteral("New File"))) << tools[3].toStdString();
    for (const QString& tool : tools)
        EXPECT_TRUE(tool.endsWith(QStringLiteral(" icon"))) << tool.toStdString();
}

TEST_F(ProgramTest, AComparisonShowsWithoutLoadingTheImageFormatPluginsItDoesNotUse)
{
    // Every image-format plugin mapped and bound is start-up time a loaded machine pays for;
    // the window's own images are SVG (Qt's one plugin for it) and built-in PNG.
    write(QStringLiteral("a.c"), "int a;\nint b;\n");
    write(QStringLiteral("b.c"), "int a;\nint c;\n");
    startWindow({QStringLiteral("a.c"), QStringLiteral("b.c"), QStringLiteral("--Open")},
                {QStringLiteral("KELVANE_PROBE_PAINTED=1")});
    // Waiting for the paint rather than just the window gives plugins that load on first drawing
    // the chance to show up in the map.
    ASSERT_TRUE(waitForLine(QStringLiteral("probe: painted "))) << m_runningErr.toStdString();
    const QStringList mapped = mappedLibraries();
    QStringList plugins;
    for (const QString& path : mapped) {
        if (path.contains(QStringLiteral("/imageformats/"))
            && !path.endsWith(QStringLiteral("/libqsvg.so")))
            plugins.append(path);
    }
    // Without this an unreadable map would give an empty plugin list and the test would pass
    // without having looked at anything.
    ASSERT_FALSE(mapped.isEmpty()) << m_runningErr.toStdString();
    EXPECT_TRUE(plugins.isEmpty()) << plugins.join(u'\n').toStdString();
}

TEST_F(ProgramTest, AFileTooLargeForTextOrAFifoGoesToTheDifferChoiceWithoutBeingRead)
{
    write(QStringLiteral("small.txt"), "x\n");
    write(QStringLiteral("large.txt"), QByteArray(1000001, 'a'));
    const QString fifo = m_files.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. A program that tried to read it would hang, which the 20 second limit of the run
    // turns into a failure.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& other : {QStringLiteral("large.txt"), QStringLiteral("fifo")}) {
        SCOPED_TRACE(other.toStdString());
        const ProgramRun opened
            = run({QStringLiteral("small.txt"), other, QStringLiteral("--Open")},
                  {QStringLiteral("KELVANE_PROBE_LIST_MS=1500"),
                   QStringLiteral("KELVANE_PROBE_CLOSE_MS=2000")},
                  true, 20000);
        ASSERT_TRUE(opened.finished) << "the program hung: " << opened.err.toStdString();
        EXPECT_EQ(opened.exitCode, 0);
        // The probe names each window by its class. Seeing the choice dialog and no tab for the
        // pair shows that the program stopped at the question instead of loading the contents.
        EXPECT_TRUE(
            opened.err.contains(QStringLiteral("probe: window Kelvane::Choice::OptionsDialog")))
            << opened.err.toStdString();
        EXPECT_FALSE(opened.err.contains(QStringLiteral("probe: tab small.txt/")))
            << opened.err.toStdString();
    }
}

TEST_F(ProgramTest, AnAnswerPortThatNobodyListensOnStillRunsTheCommand)
{
    write(QStringLiteral("a.txt"), "one\n");
    write(QStringLiteral("b.txt"), "two\n");
    // A port that was just free: whoever named it has gone.
    QTcpServer gone;
    // Listening without a port number lets the system pick a free one. The number has to be read
    // before close(), because a server that isn't listening reports port 0.
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const QString port = QStringLiteral("-port=") + QString::number(gone.serverPort());
    gone.close();

    const ProgramRun opened
        = run({port, QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("--Open")},
              {QStringLiteral("KELVANE_PROBE_LIST_MS=1500"),
               QStringLiteral("KELVANE_PROBE_CLOSE_MS=2000")});
    ASSERT_TRUE(opened.finished);
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_TRUE(opened.err.contains(QStringLiteral("probe: tab a.txt/b.txt")))
        << opened.err.toStdString();
    EXPECT_TRUE(opened.err.contains(QStringLiteral("can't be reached")))
        << opened.err.toStdString();
    EXPECT_FALSE(opened.out.contains(QStringLiteral("--help"))) << opened.out.toStdString();

    // The same dead port without a window or a display: the answer must then still appear on
    // standard output, where the command is listed after a tab character.
    const ProgramRun queried = run({QStringLiteral("-nowindow"), QStringLiteral("-exitafter"), port,
                                    QStringLiteral("a.txt"), QStringLiteral("--Just Query")},
                                   {}, false);
    ASSERT_TRUE(queried.finished);
    EXPECT_EQ(queried.exitCode, 0) << queried.err.toStdString();
    EXPECT_TRUE(queried.out.contains(QStringLiteral("\tJust Query"))) << queried.out.toStdString();
}

TEST_F(ProgramTest, AnArchiveBesideAFolderOpensAsAFolderComparison)
{
    // The archive and the folder share a.txt with equal content, while sub/b.txt exists only in
    // the archive, so the comparison has both an equal and a one-sided entry.
    Kelvane::Core::Testing::writeZip(m_files.filePath(QStringLiteral("share.zip")),
                                     {{"a.txt", "same\n"}, {"sub/b.txt", "only in the archive\n"}});
    ASSERT_TRUE(QDir(m_files.path()).mkpath(QStringLiteral("share")));
    write(QStringLiteral("share/a.txt"), "same\n");
    // Either side may be the archive, so both orders are tried. The expected tab follows the order
    // given, first "share.zip/share" and then "share/share.zip".
    for (const QStringList& order :
         {QStringList {QStringLiteral("share.zip"), QStringLiteral("share")},
          QStringList {QStringLiteral("share"), QStringLiteral("share.zip")}}) {
        SCOPED_TRACE(order.join(u' ').toStdString());
        const ProgramRun opened = run(order + QStringList {QStringLiteral("--Open")},
                                      {QStringLiteral("KELVANE_PROBE_LIST_MS=2500"),
                                       QStringLiteral("KELVANE_PROBE_CLOSE_MS=3000")});
        ASSERT_TRUE(opened.finished);
        EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
        EXPECT_TRUE(opened.err.contains(QStringLiteral("probe: tab ") + order.join(u'/')))
            << opened.err.toStdString();
        // Neither the differ choice nor a problem: the folder comparison took them.
        EXPECT_FALSE(opened.err.contains(QStringLiteral("OptionsDialog")))
            << opened.err.toStdString();
        EXPECT_FALSE(opened.err.contains(QStringLiteral("ProblemDialog")))
            << opened.err.toStdString();
    }
}

TEST_F(ProgramTest, ARunThatAsksForARestartStartsAgainWithTheSameArguments)
{
    write(QStringLiteral("a.txt"), "a\n");
    write(QStringLiteral("b.txt"), "b\n");
    const QString mark = m_files.filePath(QStringLiteral("restarted"));
    const ProgramRun restarted
        = run({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("--Open")},
              {QStringLiteral("KELVANE_PROBE_RESTART_MARK=") + mark,
               QStringLiteral("KELVANE_PROBE_LIST_MS=1200"),
               QStringLiteral("KELVANE_PROBE_CLOSE_MS=1800")});
    ASSERT_TRUE(restarted.finished);
    EXPECT_EQ(restarted.exitCode, 0) << restarted.err.toStdString();
    // Both runs write to the standard error of the one QProcess, so the counts cover them
    // together. Two windows with a single restart request show that the second run didn't ask
    // again, which would otherwise loop.
    EXPECT_EQ(restarted.err.count(QStringLiteral("probe: window shown")), 2)
        << restarted.err.toStdString();
    EXPECT_EQ(restarted.err.count(QStringLiteral("probe: restart")), 1);
    // The second run opened the files of the command line again.
    EXPECT_TRUE(restarted.err.contains(QStringLiteral("probe: tab a.txt/b.txt")))
        << restarted.err.toStdString();
}

TEST_F(ProgramTest, AProblemTextListsTheBundlesThatRunWithTheirVersions)
{
    const ProgramRun closed = run(
        {},
        {QStringLiteral("KELVANE_PROBE_BUNDLES=1"), QStringLiteral("KELVANE_PROBE_CLOSE_MS=300")});
    ASSERT_TRUE(closed.finished);
    QStringList listed;
    for (const QString& line : closed.err.split(u'\n')) {
        // "probe: bundle " is 14 characters long, which leaves entries of the form name=version,
        // such as kelvane.core=1.0.0.
        if (line.startsWith(QLatin1String("probe: bundle ")))
            listed.append(line.mid(14));
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("kelvane.core=1.0.0"))) << closed.err.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("kelvane.text=1.0.0"))) << closed.err.toStdString();
    for (const QString& line : listed)
        EXPECT_FALSE(line.startsWith(u'(')) << line.toStdString();
}

TEST_F(ProgramTest, AProblemCanBeReportedOnceAReportAddressIsConfigured)
{
    const QStringList probe = {QStringLiteral("KELVANE_PROBE_PROBLEM_MS=100"),
                               QStringLiteral("KELVANE_PROBE_CLOSE_MS=800")};
    // This run does double duty: it shows the state without an address and leaves core.settings in
    // the shared home for the edit below. It has to come first.
    const ProgramRun unset = run({}, probe);
    ASSERT_TRUE(unset.finished);
    EXPECT_TRUE(unset.err.contains(QStringLiteral("probe: report disabled")))
        << unset.err.toStdString();

    // The core settings as the first run wrote them, with a report address.
    QFile settings(m_home.filePath(QStringLiteral(".kelvane/bundles/kelvane.core/core.settings")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    QByteArray text = settings.readAll();
    settings.close();
    // replace() does nothing when the text isn't found, so without this check a changed file
    // layout would surface only as a puzzling failure of the second run.
    ASSERT_TRUE(text.contains("<values/>")) << text.toStdString();
    text.replace("<values/>",
                 "<values>\n    <string key=\"reportAddress\" "
                 "value=\"https://reports.kelvane.example/send\"/>\n  </values>");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(text);
    // Closing flushes the edited text to disk before the second run starts and reads it.
    settings.close();

    const ProgramRun set = run({}, probe);
    ASSERT_TRUE(set.finished);
    EXPECT_TRUE(set.err.contains(QStringLiteral("probe: report enabled"))) << set.err.toStdString();
}

TEST_F(ProgramTest, TheNetworkLibraryIsLoadedByTheFirstRequestNotAtStart)
{
    // Compares the file name alone, so a directory that happens to contain the word doesn't count,
    // and only its start, so a version suffix as in libcurl.so.4 doesn't matter.
    const auto holds = [](const QStringList& paths, const QString& start) {
        return std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
            return QFileInfo(path).fileName().startsWith(start);
        });
    };
    const auto holdsCurl = [&](const QStringList& paths) {
        return holds(paths, QStringLiteral("libcurl"));
    };
    // Started, its bundles loaded and its window up: the HTTP client is there, libcurl is not.
    startWindow({}, {});
    const QStringList started = mappedLibraries();
    // Besides the client itself this proves that the map could be read, without which the missing
    // libcurl in the next check would mean nothing.
    EXPECT_TRUE(holds(started, QStringLiteral("libKelvaneCoreNet.so")))
        << started.join(u' ').toStdString();
    EXPECT_FALSE(holdsCurl(started)) << started.join(u' ').toStdString();
    // A QProcess can't be started again while its program runs, so the first one has to end
    // completely before startWindow() reuses it.
    m_running.terminate();
    ASSERT_TRUE(m_running.waitForFinished(30000));
    m_runningErr.clear();

    // A web address opened from the path field makes the first request, which loads it.
    Testing::PlainHttpServer web;
    startWindow({},
                {QStringLiteral("KELVANE_PROBE_KEYS_MS=300"),
                 QStringLiteral("KELVANE_PROBE_PATH_MS=1000"),
                 QStringLiteral("KELVANE_PROBE_PATH=web|") + web.url("/a.txt"),
                 QStringLiteral("KELVANE_PROBE_ENTRY=Open in")});
    QElapsedTimer waited;
    waited.start();
    // Nothing announces the moment the library is loaded, so the map is read anew every 100 ms
    // until it shows or 30 seconds are over.
    while (!holdsCurl(mappedLibraries()) && waited.elapsed() < 30000)
        QThread::msleep(100);
    EXPECT_TRUE(holdsCurl(mappedLibraries())) << m_runningErr.toStdString();
}

TEST_F(ProgramTest, CancelOfAnOpeningEndsItsDownload)
{
    // The path field's look-up downloads the address at once; the opening's next download of
    // it trickles until Cancel reaches it.
    Testing::PlainHttpServer web;
    startWindow({},
                {QStringLiteral("KELVANE_PROBE_KEYS_MS=300"),
                 QStringLiteral("KELVANE_PROBE_PATH_MS=1000"),
                 QStringLiteral("KELVANE_PROBE_PATH=web|") + web.url("/slow-later"),
                 QStringLiteral("KELVANE_PROBE_ENTRY=Open in"),
                 QStringLiteral("KELVANE_PROBE_BUTTON=Cancel")});
    ASSERT_TRUE(waitForLine(QStringLiteral("probe: pressed Cancel in QProgressDialog"), 60000))
        << m_runningErr.toStdString();
    QElapsedTimer waited;
    waited.start();
    // The cancelled download ends some time after the button press, when the server notices it, so
    // the count of open requests is polled instead of checked once.
    while (web.open("/slow-later") > 0 && waited.elapsed() < 20000)
        QThread::msleep(100);
    EXPECT_EQ(web.open("/slow-later"), 0) << m_runningErr.toStdString();
    // Nothing opened after Cancel, so nothing read the address again.
    QThread::msleep(1000);
    // The two hits are the look-up's and the opening's. The second of waiting above gives a
    // wrongly continued opening time to make a third.
    EXPECT_EQ(web.hits("/slow-later"), 2);
}

TEST_F(ProgramTest, WithoutATrayClosingEndsTheProgram)
{
    const ProgramRun closed = run({}, {QStringLiteral("KELVANE_PROBE_CLOSE_MS=300")});
    ASSERT_TRUE(closed.finished);
    EXPECT_EQ(closed.exitCode, 0) << closed.err.toStdString();
}

// The first program stays in the background with its window hidden. The second start has to end by
// itself with exit code 0, and the proof that it reached the first is a line from the first one's
// probe, not from its own.
TEST_F(ProgramTest, WithATrayClosingHidesTheWindowAndASecondStartShowsItAgain)
{
    startWindow(
        {}, {QStringLiteral("KELVANE_PROBE_TRAY=1"), QStringLiteral("KELVANE_PROBE_CLOSE_MS=300")});
    ASSERT_TRUE(waitForLine(QStringLiteral("probe: hidden"))) << m_runningErr.toStdString();
    EXPECT_EQ(m_running.state(), QProcess::Running);
    const ProgramRun second = run({QStringLiteral("--Just Start")}, {});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(waitForLine(QStringLiteral("probe: visible"))) << m_runningErr.toStdString();
}

/// How an edge file is opened: on its own, beside a copy of itself, or as the one-sided row of
/// a folder comparison.
enum class EdgeOpening { ALONE, PAIR, FOLDER_ROW };

struct EdgeFile
{
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    QByteArray bytes;
    EdgeOpening opening;
};

// Googletest finds this by argument type and uses it when it prints the parameter. It shows the
// name in place of the contents, which may be 100000 characters long.
void PrintTo(const EdgeFile& edge, std::ostream* out)
{
    *out << edge.name;
}

QByteArray utf16Text(const QString& text, bool mark)
{
    // Little-endian order: each UTF-16 unit gives its low byte and then its high byte, so é
    // (U+00E9) becomes E9 00. The optional mark FF FE follows the same order.
    QByteArray bytes = mark ? QByteArray("\xff\xfe") : QByteArray();
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

std::vector<EdgeFile> edgeFiles()
{
    // ANulByte needs its length given, since a QByteArray made from a plain literal ends at the
    // first NUL: 6 characters, the NUL, 5 characters and the line end make 13.
    const std::pair<const char*, QByteArray> files[] = {
        {"Empty", QByteArray()},
        {"OneLineWithoutAnEnd", QByteArray("hello")},
        {"OneLineWithAnEnd", QByteArray("hello\n")},
        {"OnlyALineEnd", QByteArray("\n")},
        {"CarriageReturnsOnly", QByteArray("one\rtwo\rthree")},
        {"MixedEndings", QByteArray("crlf\r\nlf\ncr\rlast")},
        {"Utf16WithAMark", utf16Text(QStringLiteral("caf\u00e9\r\nsecond"), true)},
        {"Utf16WithoutAMark", utf16Text(QStringLiteral("caf\u00e9\r\nsecond"), false)},
        {"ANulByte", QByteArray("before\0after\n", 13)},
        {"ALineOf100000Characters", QByteArray(100000, 'x')},
    };
    // Ten files opened in two ways each, plus the single folder row, give 21 tests.
    std::vector<EdgeFile> rows;
    for (const auto& [name, bytes] : files) {
        rows.push_back({name, bytes, EdgeOpening::ALONE});
        rows.push_back({name, bytes, EdgeOpening::PAIR});
    }
    rows.push_back({"OneLineWithoutAnEnd", QByteArray("hello"), EdgeOpening::FOLDER_ROW});
    return rows;
}

// Adds the parameter to the fixture, so each row runs with its own home and files directories.
class EdgeFileProgramTest : public ProgramTest, public ::testing::WithParamInterface<EdgeFile>
{
};

TEST_P(EdgeFileProgramTest, OpensAndPaintsWithoutAFault)
{
    // Every road that lays text out for a pane, on the smallest and oddest files: the text is
    // read on a loading thread and must reach the panes in a state the UI thread can lay out.
    const EdgeFile& edge = GetParam();
    QStringList arguments;
    // A file with a NUL byte is no text: the program asks for a differ, the user takes the
    // one offered, and the tab shows without text panes.
    const bool text = !edge.bytes.contains('\0');
    // A pair has to paint two panes, a lone file or a one-sided row just one. Text rows set no
    // close time, so how they end rests on this setting; the others are listed and closed at fixed
    // times.
    QStringList probe = text ? QStringList {QStringLiteral("KELVANE_PROBE_PANES_PAINTED=%1")
                                                .arg(edge.opening == EdgeOpening::PAIR ? 2 : 1)}
                             : QStringList {QStringLiteral("KELVANE_PROBE_BUTTON=Compare"),
                                            QStringLiteral("KELVANE_PROBE_LIST_MS=10000"),
                                            QStringLiteral("KELVANE_PROBE_CLOSE_MS=11000")};
    switch (edge.opening) {
    case EdgeOpening::ALONE:
        write(QStringLiteral("edge.txt"), edge.bytes);
        arguments = {QStringLiteral("edge.txt")};
        break;
    case EdgeOpening::PAIR:
        write(QStringLiteral("edge.txt"), edge.bytes);
        write(QStringLiteral("copy.txt"), edge.bytes);
        arguments = {QStringLiteral("edge.txt"), QStringLiteral("copy.txt")};
        break;
    case EdgeOpening::FOLDER_ROW:
        ASSERT_TRUE(QDir(m_files.path()).mkpath(QStringLiteral("old")));
        ASSERT_TRUE(QDir(m_files.path()).mkpath(QStringLiteral("new")));
        // The new folder gets no edge.txt, which makes its row one-sided, while both.txt is equal
        // on both sides. The probe is told to open that row, since the command line names only the
        // folders.
        write(QStringLiteral("old/edge.txt"), edge.bytes);
        write(QStringLiteral("old/both.txt"), "both\n");
        write(QStringLiteral("new/both.txt"), "both\n");
        arguments = {QStringLiteral("old"), QStringLiteral("new")};
        probe.append(QStringLiteral("KELVANE_PROBE_OPEN_ROW=edge.txt"));
        break;
    }
    arguments.append(QStringLiteral("--Open"));
    const ProgramRun opened = run(arguments, probe, true, 120000);
    ASSERT_TRUE(opened.finished) << "the program hung: " << opened.err.toStdString();
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    if (text) {
        EXPECT_TRUE(opened.err.contains(QStringLiteral("probe: panes painted")))
            << opened.err.toStdString();
    } else {
        // Only lone files and pairs come here, as the folder row's file is text, so the first
        // argument is edge.txt and the tab's line must begin with it.
        EXPECT_TRUE(opened.err.contains(QStringLiteral("probe: tab ") + arguments.front()))
            << opened.err.toStdString();
    }
    // Some sanitizer reports let the program go on and exit with 0, so the exit code alone would
    // miss them. In a build without sanitizers these two checks find nothing to object to.
    EXPECT_FALSE(opened.err.contains(QStringLiteral("Sanitizer"))) << opened.err.toStdString();
    EXPECT_FALSE(opened.err.contains(QStringLiteral("runtime error"))) << opened.err.toStdString();
}

std::string edgeFileRowName(const ::testing::TestParamInfo<EdgeFile>& row)
{
    // Indexed by the value of EdgeOpening, so the order must match the enum and a new value needs
    // its entry here. The suffix also keeps names unique: OneLineWithoutAnEnd occurs with all
    // three openings. Empty opened as a pair becomes EmptyAsAPair.
    const char* const openings[] = {"Alone", "AsAPair", "FromAOneSidedFolderRow"};
    return std::string(row.param.name) + openings[int(row.param.opening)];
}

INSTANTIATE_TEST_SUITE_P(EdgeFiles, EdgeFileProgramTest, ::testing::ValuesIn(edgeFiles()),
                         edgeFileRowName);

} // namespace
