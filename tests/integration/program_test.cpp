/*
 * Runs the built desktop program as a child process and checks its exit code, its output and what
 * it leaves on disk. Each test makes its own temporary home, lays out any files the case needs,
 * calls runProgram() and judges the ProgramRun that comes back. The tests share no state, so their
 * order does not matter. A library preloaded into the child closes the main window, which lets a
 * run end without a user.
 */
#include <platform/bundle.h>
#include <platform/framework.h>
#include <tests/support/qtprinters.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Kelvane::Platform::Bundle;
using Kelvane::Platform::Framework;

// QFileInfo::permissions() also reports the current user's rights in flags of their own. This mask
// leaves the owner, group and other bits, so that the result can be compared exactly.
constexpr QFileDevice::Permissions s_everyPermission = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

QString programPath()
{
    // Found from the test's own executable and not from the working folder: a test in /build/tests
    // gives /build/bin/Kelvane-desktop.
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../bin/Kelvane-desktop"));
}

/// The library that plays the user of the program: it reports the main window once the
/// event loop runs, then closes it.
QString windowCloserPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../lib/libKelvaneTestWindowCloser.so"));
}

struct ProgramRun
{
    int exitCode = -1;
    QString standardOutput;
    /// What the program reported on standard error, without the notice of Qt's offscreen
    /// platform that it cannot pass size hints to a window system.
    QString standardError;
};

ProgramRun runProgram(const QString& home, const QString& workingFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets the test's environment with a home of its own, so a run neither reads nor
    // changes the data folder of the person running the tests.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("LD_PRELOAD"), windowCloserPath());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(programPath(), {});
    // There is no time limit: the call returns when the program ends. These checks are not fatal
    // because the function returns a value, which a fatal assertion does not allow.
    EXPECT_TRUE(process.waitForFinished(-1));
    // After a crash the exit code means nothing, so the way the program ended is checked as well.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    QStringList problems = QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n');
    // Whole lines are removed and the rest is joined again. The notice and its line break split
    // into the notice and an empty string; what remains joins to an empty string, which equals the
    // QString() that the tests expect from a silent run.
    problems.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            problems.join(u'\n')};
}

void copyFixture(const QString& symbolicName, const QString& toFolder)
{
    // A fatal assertion leaves only this function, and the calling test goes on.
    ASSERT_TRUE(QDir().mkpath(toFolder));
    const QString source
        = QDir::cleanPath(Framework::installedBundleFolder() + QStringLiteral("/../fixtures/")
                          + symbolicName + QStringLiteral(".so"));
    // QFile::copy() does not overwrite, so the target folder must not hold the module yet.
    ASSERT_TRUE(QFile::copy(source, toFolder + u'/' + symbolicName + QStringLiteral(".so")));
}

TEST(BundleProgramTest, StartsAndStopsTheBundlesOfTheBuildTreeAndExitsWithZero)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = runProgram(home.path(), home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError, QString());
}

TEST(BundleProgramTest, OpensTheMainWindowOfKelvaneAndEndsWhenTheUserClosesIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = runProgram(home.path(), home.path());
    EXPECT_EQ(run.standardOutput,
              QStringLiteral("main window: class=Kelvane::Workbench::WorkbenchWindow "
                             "title=Kelvane icon=set\n"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError, QString());
}

TEST(BundleProgramTest, MakesTheDataFolderAndAFolderForEveryStartedBundle)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = runProgram(home.path(), home.path());
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    const QString dataFolder = home.filePath(QStringLiteral(".kelvane"));
    const QString bundlesFolder = dataFolder + QStringLiteral("/bundles");
    QStringList bundleNames;
    const Framework installation(Framework::installedBundleFolder()); // reads metadata only
    for (const Bundle* bundle : installation.bundles())
        bundleNames.append(bundle->symbolicName());
    // Without this, an empty installation and an empty folder would compare as equal and the test
    // would prove nothing.
    ASSERT_TRUE(bundleNames.contains(Framework::coreBundleName()));
    // entryList() sorts by name, so the comparison holds only if bundles() gives its bundles in
    // that order too.
    EXPECT_EQ(QDir(bundlesFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), bundleNames);

    QStringList folders = {dataFolder, bundlesFolder};
    for (const QString& name : bundleNames)
        folders.append(bundlesFolder + u'/' + name);
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // Read, write and enter for the owner and nothing for anybody else, which is mode 0700.
        EXPECT_EQ(QFileInfo(folder).permissions() & s_everyPermission,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(BundleProgramTest, APlainFileWhereTheBundlesFolderShouldBeIsReportedAndEndsTheProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString bundlesFolder = home.filePath(QStringLiteral(".kelvane/bundles"));
    // Only the parent folder is made, so that the path of the bundles folder itself is free for
    // the plain file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(bundlesFolder).path()));
    QFile blocker(bundlesFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ProgramRun run = runProgram(home.path(), home.path());
    EXPECT_EQ(run.exitCode, Framework::failureExitCode);
    EXPECT_TRUE(run.standardError.contains(u'\'' + bundlesFolder + u'\''))
        << run.standardError.toStdString();
    // The program must not have replaced the file with a folder.
    EXPECT_TRUE(QFileInfo(bundlesFolder).isFile());
}

TEST(BundleProgramTest, ADataFolderOfAnotherUserIsRefusedInOneLineAndLeftAlone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString dataFolder = home.filePath(QStringLiteral(".kelvane"));
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    // Only root can give a folder away; the refusal needs a folder that is not the user's.
    if (::chown(QFile::encodeName(dataFolder).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "this user cannot give a folder to another user";

    const ProgramRun run = runProgram(home.path(), home.path());
    EXPECT_EQ(run.exitCode, Framework::failureExitCode);
    // trimmed() takes off the line break at the end, so a count of 0 means a single line. Empty
    // output would pass here too; the next check rules it out by asking for the folder's path.
    EXPECT_EQ(run.standardError.trimmed().count(u'\n'), 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(dataFolder)) << run.standardError.toStdString();
    // Hidden entries are listed as well, since a file whose name starts with a dot would also show
    // that the folder was touched.
    EXPECT_EQ(QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST(BundleProgramTest, NeverLoadsBundlesFromTheWorkingFolderOrTheDataFolder)
{
    // A folder laid out like an installation around the working folder, a data folder with
    // bundle folders, and a module in the working folder itself: the throwing fixture would
    // report its failed start from any of them.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString working = root.filePath(QStringLiteral("bin"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString throwing = QStringLiteral("kelvane.test.throwing");
    // Seen from the working folder "bin", the second entry is ../lib/kelvane/bundles. The last one
    // is the place where the program makes its bundle folders.
    const QStringList folders
        = {working, root.filePath(QStringLiteral("lib/kelvane/bundles")),
           home + QStringLiteral("/.kelvane"), home + QStringLiteral("/.kelvane/bundles")};
    for (const QString& folder : folders) {
        copyFixture(throwing, folder);
    }

    const ProgramRun run = runProgram(home, working);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.standardError.contains(throwing)) << run.standardError.toStdString();
}

} // namespace
