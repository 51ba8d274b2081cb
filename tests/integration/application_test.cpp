/*
 * Runs the harness as a separate process with a temporary HOME, then judges the shutdown by its
 * exit status and complete standard output.
 */
#include <tests/support/qtprinters.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationEntryTest, AStopFromAnotherThreadClosesTheOpenWorkbenchAndEndsTheRun)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess harness;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    harness.setProcessEnvironment(environment);
    harness.start(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                  + QStringLiteral("/kelvane_app_harness")),
                  {});
    // -1 removes the default time limit, so the wait lasts until the harness ends.
    ASSERT_TRUE(harness.waitForFinished(-1));

    EXPECT_EQ(harness.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(harness.exitCode(), 0);
    // The order is fixed: the harness prints the window before starting its stopping thread, and
    // joins that thread before printing the exit code.
    EXPECT_EQ(QString::fromUtf8(harness.readAllStandardOutput()),
              QStringLiteral("window: Kelvane shown\nstop returned\nexit code 0\n"));
}

} // namespace
