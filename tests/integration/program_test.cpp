#include <platform/framework.h>
#include <tests/support/qtprinters.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kelvane::Platform::Framework;

QString programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../bin/Kelvane-desktop"));
}

struct ProgramRun
{
    int exitCode = -1;
    QString standardError;
};

ProgramRun runProgram(const QString& home, const QString& workingFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(programPath(), {});
    EXPECT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

void copyFixture(const QString& symbolicName, const QString& toFolder)
{
    ASSERT_TRUE(QDir().mkpath(toFolder));
    const QString source
        = QDir::cleanPath(Framework::installedBundleFolder() + QStringLiteral("/../fixtures/")
                          + symbolicName + QStringLiteral(".so"));
    ASSERT_TRUE(QFile::copy(source, toFolder + u'/' + symbolicName + QStringLiteral(".so")));
}

TEST(ProgramTest, StartsAndStopsTheBundlesOfTheBuildTreeAndExitsWithZero)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = runProgram(home.path(), home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError, QString());
}

TEST(ProgramTest, NeverLoadsBundlesFromTheWorkingFolderOrTheDataFolder)
{
    // A folder laid out like an installation around the working folder, a data folder with
    // bundle folders, and a module in the working folder itself: the throwing fixture would
    // report its failed start from any of them.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString working = root.filePath(QStringLiteral("bin"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString throwing = QStringLiteral("kelvane.test.throwing");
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
