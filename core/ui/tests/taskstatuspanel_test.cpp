/*
 * Follows a status panel from hidden, through a running task and its failure, to a second task and
 * back to hidden. The panel shows either a progress panel or the failure text, and progressPanel()
 * is null when no progress is shown. The test holds its first task open with a flag, so the
 * running state can be checked without a race.
 */
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/ui/work/progresspanel.h>
#include <core/ui/work/taskstatuspanel.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QThread>

#include <atomic>

namespace Kelvane::Ui {
namespace {

TEST(TaskStatusPanelTest, ShowsTheProgressOfOneTaskThenItsFailureAndClearsAway)
{
    QWidget window;
    auto* panel = new TaskStatusPanel(&window);
    window.show();
    EXPECT_FALSE(panel->isVisible());

    // Atomic because the task reads it on another thread while the test sets it.
    std::atomic<bool> go = false;
    auto task = std::make_shared<Core::LoadingTask>([&go] {
        while (!go)
            QThread::msleep(5);
        throw Core::CoreFailure(QStringLiteral("The files are too large to compare."));
    });
    task->startTask();
    panel->showTask(task);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_NE(panel->progressPanel(), nullptr);
    EXPECT_EQ(panel->progressPanel()->task(), task);
    EXPECT_FALSE(panel->failureLabel()->isVisible());

    go = true;
    // Waits with events being processed, which lets the failure reach the panel, and gives up
    // after three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->failureLabel()->isVisible(); }, 3000));
    EXPECT_EQ(panel->failureLabel()->text(), QStringLiteral("The files are too large to compare."));
    EXPECT_EQ(panel->progressPanel(), nullptr);

    // A new task gets a progress panel of its own.
    auto next = std::make_shared<Core::LoadingTask>([] {});
    // The old failure text has to go at once, without events being processed.
    panel->showTask(next);
    ASSERT_NE(panel->progressPanel(), nullptr);
    EXPECT_EQ(panel->progressPanel()->task(), next);
    EXPECT_FALSE(panel->failureLabel()->isVisible());

    panel->clear();
    EXPECT_FALSE(panel->isVisible());
    // Clearing also lets go of the task, beyond hiding the panel.
    EXPECT_EQ(panel->task(), nullptr);
    EXPECT_EQ(panel->progressPanel(), nullptr);
}

} // namespace
} // namespace Kelvane::Ui
