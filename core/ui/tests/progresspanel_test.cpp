/*
 * Tests the progress panel against a real background task that is held still at chosen points.
 * `SteppedTask` reports a step and then blocks until the test releases it, while `ManualClock`
 * supplies the time, so elapsed and remaining times are exact numbers. A typical test makes the
 * task and then its panel, starts the task, waits for a step, sets the clock and lets the event
 * loop run until the panel's timer has drawn the expected values. The fixture keeps hold of the
 * tasks so that a test ending early cannot leave a work thread blocked.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/backgroundtask.h>
#include <core/ui/resources/namedresource.h>
#include <core/ui/work/progresspanel.h>
#include <core/ui/work/progressupdater.h>

#include <tests/support/qtprinters.h>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

namespace Kelvane::Core {

// Lets GoogleTest print the state's name in a failure message. It finds this function through the
// namespace of the argument, so the overload has to stay in the enum's own namespace.
inline void PrintTo(TaskState state, std::ostream* out)
{
    *out << enumName(state);
}

} // namespace Kelvane::Core

namespace Kelvane::Ui {

// Placed outside the unnamed namespace below, because argument-dependent lookup in `Kelvane::Ui`
// would not find it in there.
inline void PrintTo(ProgressBarState state, std::ostream* out)
{
    *out << Core::enumName(state);
}

namespace {

using Core::TaskState;

/// Turns a hang into a failed test; no test passes by waiting.
constexpr int HANG_DEADLINE_MS = 60000;

/// A clock that the test sets by hand.
class ManualClock
{
public:
    // The returned function refers to this clock, which must therefore outlive every task made
    // with it.
    Core::WallClock::Source source()
    {
        return [this] {
            return m_now.load();
        };
    }
    void set(qint64 milliseconds) { m_now = milliseconds; }

private:
    // Atomic because the test sets the time while a work thread may be reading it.
    std::atomic<qint64> m_now {0};
};

/// A task whose work reports the test's steps one by one: after reporting a step it waits
/// until the test releases it, then asks whether to go on. At the end it finishes, or
/// fails when told to.
class SteppedTask : public Core::BackgroundTask
{
public:
    // One report of the work: progress in percent, where a negative value means that the progress
    // is unknown, and the status text.
    struct Step
    {
        double progress;
        QString text;
    };

    SteppedTask(std::vector<Step> steps, Core::WallClock::Source clock, bool fails = false)
        : BackgroundTask(std::move(clock))
        , m_steps(std::move(steps))
        , m_fails(fails)
    { }

    /// Waits until the work has reported the step (counted from 1).
    [[nodiscard]] bool waitReached(int step)
    {
        // Returns at once if the step has been reached already, and false when the deadline
        // passes, so callers assert on the result.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(HANG_DEADLINE_MS),
                                  [&] { return m_reached >= step; });
    }
    /// Lets the work go past the step (counted from 1).
    void release(int step)
    {
        const std::lock_guard lock(m_mutex);
        // The maximum keeps the released step from going back: `release(1)` after `release(3)`
        // leaves 3.
        m_released = std::max(m_released, step);
        m_changed.notify_all();
    }
    // Larger than any step index, so waits that have not begun yet will pass too.
    void releaseAll() { release(INT_MAX); }

protected:
    // Runs on the task's thread and trades turns with the test through the two counters. It ends
    // in one of three ways: it returns early when told not to proceed, throws when built to fail,
    // or finishes successfully.
    void work() override
    {
        for (int i = 0; i < static_cast<int>(m_steps.size()); ++i) {
            control().report(m_steps[i].progress, m_steps[i].text);
            std::unique_lock lock(m_mutex);
            // Set after the report, so once `waitReached` has returned, the step's progress and
            // text are already in the task.
            m_reached = i + 1;
            m_changed.notify_all();
            // `i` counts from 0 and steps from 1: for step 1, `i` is 0 and `release(1)` makes the
            // test 1 > 0 true.
            m_changed.wait(lock, [&] { return m_released > i; });
            // `proceed` may block for as long as the task is paused. Holding the mutex there would
            // block `release` and `waitReached` on the test's side as well.
            lock.unlock();
            // False after a cancellation. The work then leaves without calling `finish`, and the
            // task ends as FAILED.
            if (!control().proceed())
                return;
        }
        if (m_fails)
            throw Core::CoreFailure(QStringLiteral("The stepped task fails."));
        control().finish(true);
    }

private:
    std::vector<Step> m_steps;
    bool m_fails;
    std::mutex m_mutex;
    // Serves both directions, step reached and step released, which is why the waits carry a
    // predicate and the notifications wake all waiters.
    std::condition_variable m_changed;
    int m_reached = 0; // guarded by m_mutex
    int m_released = 0; // guarded by m_mutex
};

/// Whether the button shows the core image of the key.
::testing::AssertionResult showsImage(const QPushButton* button, const QString& key)
{
    // Icons have no equality operator, so both are drawn at the same size and their pixels
    // compared.
    const QSize size(16, 16);
    if (button->icon().pixmap(size).toImage()
        == NamedResource::coreImageDescriptor(key).pixmap(size).toImage())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the button does not show " << key.toStdString();
}

/// Waits until the label shows the text, refreshed by the panel's own timer.
::testing::AssertionResult showsText(const QLabel* label, const QString& text)
{
    // `qWaitFor` keeps the event loop running, without which the panel's timer could not fire. It
    // returns as soon as the text matches.
    if (QTest::qWaitFor([&] { return label->text() == text; }, HANG_DEADLINE_MS))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "shows \"" << label->text().toStdString() << "\", not \"" << text.toStdString() << '"';
}

::testing::AssertionResult showsBar(const QProgressBar* bar, int value)
{
    // The value is on the bar's scale of 0 to 1000, so 25 percent is 250.
    if (QTest::qWaitFor([&] { return bar->value() == value; }, HANG_DEADLINE_MS))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the bar shows " << bar->value() << ", not " << value;
}

class ProgressPanelTest : public Testing::UiTest
{
protected:
    // The works must end before the window goes. The order within the loop matters too: releasing
    // comes first, then resuming, then waiting, as a work blocked at a step or in a pause would
    // never be done.
    void TearDown() override
    {
        // A failed test must not leave a work waiting for ever.
        for (const auto& task : m_tasks) {
            task->releaseAll();
            if (task->state() == TaskState::PAUSED)
                task->resumeTask();
            // A task that was never started has no run that could end, so it is not waited for.
            if (task->state() != TaskState::NEW)
                task->waitUntilDone();
        }
        m_window.reset();
        Testing::UiTest::TearDown();
    }

    std::shared_ptr<SteppedTask> makeTask(std::vector<SteppedTask::Step> steps, bool fails = false)
    {
        auto task = std::make_shared<SteppedTask>(std::move(steps), m_clock.source(), fails);
        // Kept here from the start, so `TearDown` can free the work even when an assertion leaves
        // the test early.
        m_tasks.push_back(task);
        return task;
    }

    /// A panel for the task in a shown window; the completion action counts its runs and
    /// then does `then`.
    ProgressPanel* makePanel(const std::shared_ptr<SteppedTask>& task,
                             std::function<void()> then = nullptr)
    {
        // Replaces the window of an earlier call and deletes the panel in it. The new panel
        // belongs to the new window, so callers do not delete it as a rule.
        m_window = std::make_unique<QWidget>();
        auto* panel = new ProgressPanel(m_window.get(), task, [this, then] {
            // Counted before `then` runs, because `then` may delete the panel and with it this
            // function and its captures.
            ++m_completions;
            if (then)
                then();
        });
        m_window->resize(400, 120);
        m_window->show();
        return panel;
    }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Declared before the tasks and the window, hence destroyed after them: both can hold a task
    // whose time source points at this clock.
    ManualClock m_clock;
    std::vector<std::shared_ptr<SteppedTask>> m_tasks;
    std::unique_ptr<QWidget> m_window;
    int m_completions = 0;
};

TEST(ProgressPanelDurations, RoundUpToWholeSecondsAndShowHoursMinutesAndSeconds)
{
    // Fractions round up before the split into hours, minutes and seconds: 59.01 becomes 60 and
    // shows as 00:01:00, and 3599.2 becomes 3600, an hour. Hours do not wrap at 24 or at 100.
    // Negative values are unknown even where rounding up would give zero, as for -0.5, and so is
    // 1e300, which is finite but too large to count.
    const struct
    {
        double seconds;
        QString text;
    } cases[] = {
        {-1, ProgressPanel::UNKNOWN_DURATION_TEXT},
        {-0.5, ProgressPanel::UNKNOWN_DURATION_TEXT},
        {std::numeric_limits<double>::quiet_NaN(), ProgressPanel::UNKNOWN_DURATION_TEXT},
        {std::numeric_limits<double>::infinity(), ProgressPanel::UNKNOWN_DURATION_TEXT},
        {1e300, ProgressPanel::UNKNOWN_DURATION_TEXT},
        {0, QStringLiteral("00:00:00")},
        {0.2, QStringLiteral("00:00:01")},
        {59, QStringLiteral("00:00:59")},
        {59.01, QStringLiteral("00:01:00")},
        {3599.2, QStringLiteral("01:00:00")},
        {3661, QStringLiteral("01:01:01")},
        {36000 + 59 * 60 + 59, QStringLiteral("10:59:59")},
        {100 * 3600, QStringLiteral("100:00:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ProgressPanel::formatDuration(c.seconds), c.text);
    }
}

TEST_F(ProgressPanelTest, StartsEmptyAndShowsThatTheTaskHasNotStarted)
{
    ProgressPanel* panel = makePanel(makeTask({}));
    EXPECT_EQ(panel->bar()->minimum(), 0);
    EXPECT_EQ(panel->bar()->maximum(), 1000);
    EXPECT_EQ(panel->bar()->value(), 0);
    EXPECT_EQ(panel->barState(), ProgressBarState::NORMAL);
    EXPECT_EQ(panel->completionMode(), ProgressCompletion::WAIT_FOR_USER);
    EXPECT_EQ(panel->pauseButton()->toolTip(), ProgressPanel::PAUSE_TOOL_TIP);
    EXPECT_TRUE(showsImage(panel->pauseButton(), ProgressPanel::PAUSE_IMAGE));
    EXPECT_EQ(panel->stopButton()->toolTip(), ProgressPanel::STOP_TOOL_TIP);
    EXPECT_TRUE(showsImage(panel->stopButton(), ProgressPanel::STOP_IMAGE));
    EXPECT_EQ(panel->pauseButton()->size(), QSize(20, 20));
    EXPECT_TRUE(panel->updater()->isRunning()) << "it refreshes before the task starts";
    // Waits for the first refresh by the timer, as the task never starts in this test and so
    // cannot trigger one.
    EXPECT_TRUE(showsText(panel->statusLabel(), ProgressPanel::NOT_STARTED_TEXT));
    EXPECT_EQ(panel->elapsedValue()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(panel->remainingValue()->text(), ProgressPanel::UNKNOWN_DURATION_TEXT);
    EXPECT_EQ(panel->task()->taskStatus().state, TaskState::NEW)
        << "the panel never starts its task";

    panel->hidePauseButton();
    panel->setRemainingTimeVisible(false);
    EXPECT_FALSE(panel->pauseButton()->isVisible());
    EXPECT_FALSE(panel->remainingValue()->isVisible());
    panel->setRemainingTimeVisible(true);
    // `isVisible` can be true only because `makePanel` has shown the window.
    EXPECT_TRUE(panel->remainingValue()->isVisible());
}

TEST_F(ProgressPanelTest, FollowsARunningTaskThroughPauseResumeAndStop)
{
    auto task = makeTask({{25, QStringLiteral("A quarter done.")},
                          {50, QStringLiteral("Half done.")},
                          {75, QStringLiteral("Never reached.")}});
    ProgressPanel* panel = makePanel(task);
    task->startTask();
    ASSERT_TRUE(task->waitReached(1));
    // Moved only after the work has begun at time 0. With 10 s gone at 25 percent, the whole takes
    // 40 s, which leaves 30 s.
    m_clock.set(10000);
    EXPECT_TRUE(showsText(panel->statusLabel(), QStringLiteral("A quarter done.")));
    EXPECT_TRUE(showsBar(panel->bar(), 250));
    EXPECT_TRUE(showsText(panel->elapsedValue(), QStringLiteral("00:00:10")));
    EXPECT_TRUE(showsText(panel->remainingValue(), QStringLiteral("00:00:30")));

    // Pause: the work, let go on, waits in the pause.
    click(panel->pauseButton());
    EXPECT_EQ(task->state(), TaskState::PAUSED);
    EXPECT_EQ(panel->pauseButton()->toolTip(), ProgressPanel::RESUME_TOOL_TIP);
    EXPECT_TRUE(showsImage(panel->pauseButton(), ProgressPanel::RESUME_IMAGE));
    EXPECT_EQ(panel->barState(), ProgressBarState::PAUSED);
    // The work leaves its step and stops inside `proceed`, so the state is still PAUSED at the end
    // of this part and step 2 has not been reported.
    task->release(1);
    m_clock.set(30000); // paused time does not count
    // Refreshed by hand, since the expected texts are the ones already shown and waiting for them
    // would succeed without any refresh.
    panel->refresh();
    EXPECT_EQ(panel->elapsedValue()->text(), QStringLiteral("00:00:10"));
    EXPECT_EQ(panel->bar()->value(), 250);
    EXPECT_EQ(task->state(), TaskState::PAUSED);

    // Resume: the button and the bar are as they were, and the work goes on.
    click(panel->pauseButton());
    EXPECT_EQ(panel->pauseButton()->toolTip(), ProgressPanel::PAUSE_TOOL_TIP);
    EXPECT_TRUE(showsImage(panel->pauseButton(), ProgressPanel::PAUSE_IMAGE));
    EXPECT_EQ(panel->barState(), ProgressBarState::NORMAL);
    ASSERT_TRUE(task->waitReached(2));
    // The pause lasted from 10 s to 30 s, so 40 s on the clock are 20 s of work. At 50 percent,
    // another 20 s remain.
    m_clock.set(40000);
    EXPECT_TRUE(showsText(panel->statusLabel(), QStringLiteral("Half done.")));
    EXPECT_TRUE(showsBar(panel->bar(), 500));
    EXPECT_TRUE(showsText(panel->elapsedValue(), QStringLiteral("00:00:20")));
    EXPECT_TRUE(showsText(panel->remainingValue(), QStringLiteral("00:00:20")));

    // Stop: the task is cancelled and the panel stops following it.
    click(panel->stopButton());
    // Only CANCELLING, because the work is still held at step 2 and has not yet asked whether to
    // proceed.
    EXPECT_EQ(task->state(), TaskState::CANCELLING);
    EXPECT_FALSE(panel->updater()->isRunning());
    EXPECT_FALSE(panel->pauseButton()->isEnabled());
    EXPECT_TRUE(panel->stopButton()->isEnabled());
    EXPECT_TRUE(showsImage(panel->stopButton(), ProgressPanel::FAILURE_IMAGE));
    task->release(2);
    task->waitUntilDone();
    EXPECT_EQ(task->state(), TaskState::FAILED);
    // A refresh after the stop must change nothing: the text and the bar keep the last values
    // shown before it.
    panel->refresh(); // as a last tick of the timer would
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Half done."));
    EXPECT_EQ(panel->bar()->value(), 500);
    EXPECT_EQ(m_completions, 0) << "stopping does not complete";

    // Once the task has ended, the stop button runs the completion action.
    click(panel->stopButton());
    EXPECT_EQ(m_completions, 1);
    // Disabled after the action has run, so a further click cannot run it twice.
    EXPECT_FALSE(panel->stopButton()->isEnabled());
}

TEST_F(ProgressPanelTest, AnEndedTaskWaitsForTheUserBeforeTheCompletionAction)
{
    auto task = makeTask({{60, QStringLiteral("Working.")}});
    ProgressPanel* panel = makePanel(task);
    task->startTask();
    task->releaseAll();
    task->waitUntilDone();

    // Waiting for the task blocks the event loop, so the panel learns of the end only on a later
    // tick, and then stops its updater.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->updater()->isRunning(); }, HANG_DEADLINE_MS));
    // The last report was 60 percent; a successful end fills the bar to 1000 regardless.
    EXPECT_EQ(panel->bar()->value(), 1000);
    EXPECT_EQ(panel->barState(), ProgressBarState::NORMAL);
    EXPECT_TRUE(showsImage(panel->stopButton(), ProgressPanel::SUCCESS_IMAGE));
    EXPECT_EQ(panel->remainingValue()->text(), ProgressPanel::ENDED_REMAINING_TEXT);
    EXPECT_FALSE(panel->pauseButton()->isEnabled());
    EXPECT_TRUE(panel->stopButton()->isEnabled());
    EXPECT_EQ(m_completions, 0);

    click(panel->stopButton());
    EXPECT_EQ(m_completions, 1);
    EXPECT_FALSE(panel->stopButton()->isEnabled());
}

TEST_F(ProgressPanelTest, CloseWhenDoneRunsTheCompletionAfterTheFinalImagesAndMayDeleteThePanel)
{
    // Success fills the bar, while failure leaves it at the progress reached, 60 percent or 600,
    // and turns it to the error state.
    const struct
    {
        const char* name;
        bool fails;
        QString image;
        ProgressBarState barState;
        int barValue;
    } cases[] = {
        {"success", false, ProgressPanel::SUCCESS_IMAGE, ProgressBarState::NORMAL, 1000},
        {"failure", true, ProgressPanel::FAILURE_IMAGE, ProgressBarState::ERROR, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and would otherwise carry over from the previous
        // case.
        m_completions = 0;
        auto task = makeTask({{60, QStringLiteral("Working.")}}, c.fails);
        // Declared before it is assigned, so that the action can capture it by reference. It turns
        // null when the panel is deleted, which is what the check after the wait relies on.
        QPointer<ProgressPanel> panel;
        panel = makePanel(task, [&] {
            EXPECT_TRUE(showsImage(panel->stopButton(), c.image));
            EXPECT_EQ(panel->barState(), c.barState);
            EXPECT_EQ(panel->bar()->value(), c.barValue);
            EXPECT_EQ(panel->remainingValue()->text(), ProgressPanel::ENDED_REMAINING_TEXT);
            EXPECT_FALSE(panel->stopButton()->isEnabled());
            // The panel is deleted from within its own call of the action, so it must not touch
            // its members once the action returns.
            delete panel.data(); // as a completion action that closes its window does
        });
        panel->setCompletionMode(ProgressCompletion::CLOSE_WHEN_DONE);
        task->startTask();
        ASSERT_TRUE(task->waitReached(1));
        // Makes sure that 600 has been drawn before the task goes on to its end.
        EXPECT_TRUE(showsBar(panel->bar(), 600));
        task->releaseAll();
        task->waitUntilDone();

        EXPECT_TRUE(QTest::qWaitFor([&] { return m_completions > 0; }, HANG_DEADLINE_MS));
        EXPECT_TRUE(panel.isNull());
        EXPECT_EQ(m_completions, 1);
    }
}

TEST_F(ProgressPanelTest, AnUnknownProgressShowsAnEmptyBarAndNoRemainingTime)
{
    auto task = makeTask({{40, QStringLiteral("Counting.")}, {-1, QStringLiteral("Loading.")}});
    ProgressPanel* panel = makePanel(task);
    // A start other than 0 shows that the elapsed time is a difference: 5 s less 1 s gives 4 s. At
    // 40 percent the whole takes 10 s, so 6 s remain.
    m_clock.set(1000);
    task->startTask();
    ASSERT_TRUE(task->waitReached(1));
    m_clock.set(5000);
    EXPECT_TRUE(showsBar(panel->bar(), 400));
    EXPECT_TRUE(showsText(panel->remainingValue(), QStringLiteral("00:00:06")));

    task->release(1);
    ASSERT_TRUE(task->waitReached(2));
    EXPECT_TRUE(showsText(panel->statusLabel(), QStringLiteral("Loading.")));
    // A progress of -1 empties the bar instead of keeping 400, and the remaining time can no
    // longer be derived. The elapsed time does not depend on progress and stays at 4 s.
    EXPECT_TRUE(showsBar(panel->bar(), 0));
    EXPECT_EQ(panel->remainingValue()->text(), ProgressPanel::UNKNOWN_DURATION_TEXT);
    EXPECT_EQ(panel->elapsedValue()->text(), QStringLiteral("00:00:04"));
}

TEST_F(ProgressPanelTest, APauseButtonInNeitherModeIsRefused)
{
    ProgressPanel* panel = makePanel(makeTask({}));
    // `togglePause` tells pausing from resuming by the button's tool tip, so a text that is
    // neither leaves it without a mode.
    panel->pauseButton()->setToolTip(QStringLiteral("Neither"));
    try {
        panel->togglePause();
        // Reached only if nothing was thrown. The catch block is used to check the message as well
        // as the type.
        ADD_FAILURE() << "no failure";
    } catch (const Core::IllegalArgument& failure) {
        EXPECT_EQ(QString::fromUtf8(failure.what()), QStringLiteral("Bad text 'Neither'"));
    }
    // The refusal comes before any effect: neither the task nor the bar has changed.
    EXPECT_EQ(panel->task()->taskStatus().state, TaskState::NEW);
    EXPECT_EQ(panel->barState(), ProgressBarState::NORMAL);
}

} // namespace
} // namespace Kelvane::Ui
