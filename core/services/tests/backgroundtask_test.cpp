/*
 * Drives tasks through start, pause, cancel, failure and end, and checks their state, status,
 * listeners and lifetime. The work is a lambda on the task's own thread; gates hold it at a known
 * point while the test thread acts. A manual clock stands in for real time in the estimates, and a
 * recorder collects what reaches the problem hook. Tests that start a task wait for its end before
 * they return, because the lambdas refer to their locals.
 */
#include <core/services/tasks/backgroundtask.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/threads.h>

#include "tasktesting.h"
#include <tests/support/testsync.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ios>
#include <stdexcept>
#include <thread>

namespace Kelvane::Core {
namespace {

using Testing::Counter;
using Testing::Gate;
using Testing::listener;
using Testing::ManualClock;
using Testing::ProblemRecorder;
using Testing::ScriptedTask;

// Runs `call` on a thread other than the UI thread and waits for it.
template<typename Call>
void onWorkerThread(Call call)
{
    std::thread worker(call);
    worker.join();
}

TEST(BackgroundTaskTest, SecondStartIsRefusedAndTheFirstRunGoesOn)
{
    Gate release;
    Counter runs;
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        runs.add();
        // A failed ASSERT returns from this lambda only, not from the test; the task then ends as
        // for any work that returns without calling finish.
        ASSERT_TRUE(release.waitOpen());
        control.finish(true);
    });
    EXPECT_EQ(task->state(), TaskState::NEW);
    task->startTask();
    // The gate is still closed, so the first run cannot have ended and the refusal is met in
    // RUNNING.
    EXPECT_THROW(task->startTask(), IllegalArgument);
    EXPECT_EQ(task->state(), TaskState::RUNNING);
    release.open();
    task->waitUntilDone();
    EXPECT_EQ(task->state(), TaskState::FINISHED);
    EXPECT_EQ(runs.count(), 1);
    EXPECT_THROW(task->startTask(), IllegalArgument) << "a task runs once";
}

TEST(BackgroundTaskTest, TaskNotOwnedThroughASharedPointerIsNotStarted)
{
    // A task on the stack has no shared owner, so its thread would have nothing to hold it by. The
    // state must still be NEW after the refusal, so no transition may come before that check.
    ScriptedTask task([](TaskControl& control) { control.finish(true); });
    EXPECT_THROW(task.startTask(), IllegalArgument);
    EXPECT_EQ(task.state(), TaskState::NEW);
}

TEST(BackgroundTaskTest, CallsInTheWrongStateFailAndChangeNothing)
{
    Gate release;
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        ASSERT_TRUE(release.waitOpen());
        control.finish(true);
    });
    EXPECT_THROW(task->pauseTask(), IllegalArgument);
    EXPECT_THROW(task->resumeTask(), IllegalArgument);
    // Written out because EXPECT_THROW checks only the type; here the message must also name the
    // current state and the one asked for.
    try {
        task->cancelTask();
        FAIL() << "a new task cannot be cancelled";
    } catch (const IllegalArgument& failure) {
        const QString message = failureMessage(failure);
        EXPECT_TRUE(message.contains(QStringLiteral("NEW"))
                    && message.contains(QStringLiteral("CANCELLING")))
            << message.toStdString();
    }
    EXPECT_EQ(task->state(), TaskState::NEW);

    task->startTask();
    // Resuming is accepted from PAUSED only, so it fails in RUNNING just as it did in NEW.
    EXPECT_THROW(task->resumeTask(), IllegalArgument);
    task->pauseTask();
    EXPECT_THROW(task->pauseTask(), IllegalArgument);
    EXPECT_EQ(task->state(), TaskState::PAUSED);
    task->resumeTask();
    release.open();
    task->waitUntilDone();
    EXPECT_THROW(task->pauseTask(), IllegalArgument);
    EXPECT_THROW(task->cancelTask(), IllegalArgument);
    // A second end with the opposite outcome must not turn FINISHED into FAILED.
    EXPECT_THROW(task->control().finish(false), IllegalArgument);
    EXPECT_EQ(task->state(), TaskState::FINISHED);
}

TEST(BackgroundTaskTest, CancellingAPausedTaskWakesTheWorkWhichThenStops)
{
    Gate ready;
    Gate paused;
    // Starts at -1 so that work which never got its answer differs from a "no", which is 0.
    std::atomic<int> answer {-1};
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        ready.open();
        ASSERT_TRUE(paused.waitOpen());
        // This may run before or after the cancellation: either it waits in PAUSED and is woken,
        // or it finds CANCELLING at once. Both give 0.
        answer = control.proceed() ? 1 : 0;
        control.finish(false);
    });
    task->startTask();
    ASSERT_TRUE(ready.waitOpen());
    task->pauseTask();
    paused.open();
    TaskState afterCancel = TaskState::NEW;
    // The test runs on the UI thread, where cancelTask would return at once, so the waiting
    // variant needs another thread. The helper's join lets afterCancel be read without a lock.
    onWorkerThread([&] {
        task->cancelTask();
        afterCancel = task->state();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(afterCancel, TaskState::FAILED) << "off the UI thread, cancel waits for the end";
}

TEST(BackgroundTaskTest, CancelOnTheUiThreadReturnsWithoutWaiting)
{
    Gate started;
    Gate release;
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        started.open();
        ASSERT_TRUE(release.waitOpen());
        // The gate opens only after the cancellation, so proceed finds CANCELLING and answers no.
        if (!control.proceed())
            control.finish(false);
    });
    task->startTask();
    ASSERT_TRUE(started.waitOpen());
    task->cancelTask(); // this test runs on the thread of the application object
    // The work is held at the gate and cannot end the task yet, so CANCELLING is sure to be seen
    // here.
    EXPECT_EQ(task->state(), TaskState::CANCELLING);
    release.open();
    task->waitUntilDone();
    EXPECT_EQ(task->state(), TaskState::FAILED);
}

TEST(BackgroundTaskTest, CoreFailureEndsTheTaskWithItsMessageAndNoReport)
{
    const ProblemRecorder problems;
    // The work throws without calling finish, so the task itself has to turn the exception into
    // FAILED, take over its message and set the progress to -1.
    auto task = std::make_shared<ScriptedTask>(
        [](TaskControl&) { throw CoreFailure(QStringLiteral("The disk is gone.")); });
    task->startTask();
    task->waitUntilDone();
    const TaskStatus status = task->taskStatus();
    EXPECT_EQ(status.state, TaskState::FAILED);
    EXPECT_EQ(status.text, QStringLiteral("The disk is gone."));
    EXPECT_EQ(status.progress, -1);
    EXPECT_TRUE(problems.texts().isEmpty());
}

TEST(BackgroundTaskTest, UnexpectedFailureIsNamedByTypeAndReported)
{
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        QString expected;
    };
    const Case cases[] = {
        {"plain failure", [] { throw std::runtime_error("bad state"); },
         QStringLiteral("std::runtime_error: bad state")},
        {"wrapped failure",
         [] {
             // The outer exception carries the inner one nested in it. The expected text names the
             // inner one, the root cause, and "outer" does not appear.
             try {
                 throw std::out_of_range("index 7");
             } catch (...) {
                 std::throw_with_nested(std::runtime_error("outer"));
             }
         },
         QStringLiteral("std::out_of_range: index 7")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A recorder for each case keeps the first case's report out of the second's list.
        const ProblemRecorder problems;
        auto task = std::make_shared<ScriptedTask>([&](TaskControl&) { test.fail(); });
        task->startTask();
        task->waitUntilDone();
        EXPECT_EQ(task->taskStatus().state, TaskState::FAILED);
        EXPECT_EQ(task->taskStatus().text, test.expected);
        EXPECT_EQ(problems.texts(), QStringList {test.expected});
    }
}

TEST(BackgroundTaskTest, WorkThatReturnsWithoutEndingStillEndsTheTask)
{
    struct Case
    {
        const char* name;
        bool cancel;
        TaskState expected;
    };
    // The state in which the work returns decides the outcome: RUNNING becomes FINISHED,
    // CANCELLING becomes FAILED.
    for (const Case test : {Case {"returns", false, TaskState::FINISHED},
                            Case {"returns after cancel", true, TaskState::FAILED}}) {
        SCOPED_TRACE(test.name);
        Gate started;
        Gate release;
        auto task = std::make_shared<ScriptedTask>([&](TaskControl&) {
            started.open();
            ASSERT_TRUE(release.waitOpen());
        });
        task->startTask();
        ASSERT_TRUE(started.waitOpen());
        if (test.cancel)
            task->cancelTask();
        release.open();
        task->waitUntilDone();
        EXPECT_EQ(task->state(), test.expected);
    }
}

TEST(BackgroundTaskTest, FinishingWhilePausedEndsTheTask)
{
    Gate paused;
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        // The gate opens after the pause, so finish meets a PAUSED task. The work does not call
        // proceed, so the pause does not hold it.
        ASSERT_TRUE(paused.waitOpen());
        control.finish(true);
    });
    task->startTask();
    task->pauseTask();
    paused.open();
    task->waitUntilDone();
    EXPECT_EQ(task->state(), TaskState::FINISHED);
}

TEST(BackgroundTaskTest, StatusEstimatesFromProgressAndElapsedTimeWithoutPauses)
{
    ManualClock clock;
    // A start other than zero shows that time counts from startTask: 21000 - 1000 ms is 20 s,
    // where counting from the clock's zero would give 21.
    clock.set(1000);
    Gate release;
    auto task = std::make_shared<ScriptedTask>(
        [&](TaskControl& control) {
            ASSERT_TRUE(release.waitOpen());
            control.finish(true);
        },
        clock.source());
    const TaskStatus fresh = task->taskStatus();
    EXPECT_EQ(fresh.state, TaskState::NEW);
    EXPECT_EQ(fresh.elapsed, 0);
    EXPECT_FALSE(fresh.text.isEmpty());

    task->startTask();
    clock.advance(20000);
    // Forty percent took 20 s, so the other sixty take 20 * 60 / 40 = 30 s.
    task->control().report(40, QStringLiteral("Reading"));
    TaskStatus status = task->taskStatus();
    EXPECT_DOUBLE_EQ(status.elapsed, 20);
    EXPECT_DOUBLE_EQ(status.remaining, 30);
    EXPECT_EQ(status.text, QStringLiteral("Reading"));

    task->setProgress(-1);
    EXPECT_EQ(task->taskStatus().remaining, -1);
    // Without progress there is no rate to estimate from; the result is not a finite number,
    // unlike the -1 for a missing figure.
    task->setProgress(0);
    EXPECT_FALSE(std::isfinite(task->taskStatus().remaining));
    // Past 100 percent the same proportion would be negative, 20 * -20 / 120, but the estimate
    // stops at 0.
    task->setProgress(120);
    EXPECT_EQ(task->taskStatus().remaining, 0);

    task->pauseTask();
    clock.advance(10000);
    EXPECT_DOUBLE_EQ(task->taskStatus().elapsed, 20) << "no time passes while paused";
    task->resumeTask();
    // The 20 s before the pause and these 5 s make 25; counting the pause as well would give 35.
    clock.advance(5000);
    EXPECT_DOUBLE_EQ(task->taskStatus().elapsed, 25);

    // The error text takes the place of "Reading", and the figure drops from 120 to -1.
    task->setError(QStringLiteral("Broken"));
    status = task->taskStatus();
    EXPECT_EQ(status.text, QStringLiteral("Broken"));
    EXPECT_EQ(status.progress, -1);
    release.open();
    task->waitUntilDone();
}

TEST(BackgroundTaskTest, ListenersRunInOrderOnTheEndingThread)
{
    // Filled on the task's thread and read only after waitUntilDone, so they have no lock of their
    // own.
    std::vector<int> order;
    std::vector<TaskState> seen;
    std::thread::id workThread;
    std::thread::id listenerThread;
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        workThread = std::this_thread::get_id();
        control.finish(true);
    });
    // The lambda refers to the local pointer instead of copying it: the task owns its listener, so
    // a copy would make the task keep itself alive.
    task->addTaskListener(listener([&] {
        order.push_back(1);
        // The listener runs while the task's lock is held, so it may ask only for taskStatus,
        // which takes none. The state is already FINISHED by then.
        seen.push_back(task->taskStatus().state);
        listenerThread = std::this_thread::get_id();
    }));
    task->addTaskListener(listener([&] { order.push_back(2); }));
    task->startTask();
    task->waitUntilDone();
    EXPECT_EQ(order, (std::vector<int> {1, 2}));
    // A single entry shows that the start did not call the listeners, only the end.
    EXPECT_EQ(seen, std::vector<TaskState> {TaskState::FINISHED});
    EXPECT_EQ(listenerThread, workThread);
}

TEST(BackgroundTaskTest, RunningTaskOutlivesItsOwner)
{
    Gate release;
    Gate destroyed;
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        ASSERT_TRUE(release.waitOpen());
        control.finish(true);
    });
    task->destroyed = &destroyed;
    task->startTask();
    // Watches without owning, so after the reset only the task's thread can keep the task alive.
    const std::weak_ptr<ScriptedTask> watch = task;
    task.reset();
    EXPECT_FALSE(watch.expired()) << "the thread holds the task while it works";
    release.open();
    EXPECT_TRUE(destroyed.waitOpen());
}

TEST(BackgroundTaskTest, TheApplicationsEndWaitsForATaskNobodyHoldsAnyMore)
{
    // A comparison closed while it loads lets go of its task; the program's end must not
    // pull Qt away from under the work still running.
    Gate release;
    Gate destroyed;
    auto task = std::make_shared<ScriptedTask>([&](TaskControl& control) {
        ASSERT_TRUE(release.waitOpen());
        control.finish(true);
    });
    task->destroyed = &destroyed;
    task->startTask();
    task.reset();
    // The body was counted before its thread started, so the count is above zero even if the
    // thread has not run yet, and the wait uses up its 50 ms.
    EXPECT_FALSE(finishThreads(std::chrono::milliseconds(50))) << "the work still runs";
    // The next finishThreads blocks this thread, so another one has to open the gate; the delay
    // gives that wait time to begin first.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.open();
    });
    EXPECT_TRUE(finishThreads(std::chrono::seconds(10)));
    // Asks without waiting: the thread lets go of the task before it gives up its count, so the
    // task must be gone once finishThreads answers true.
    EXPECT_TRUE(destroyed.isOpen()) << "returned before the work had ended";
    opener.join();
}

TEST(LoadingTaskTest, RunsItsBodyAndReportsNoFigureUntilTheEnd)
{
    Gate entered;
    Gate release;
    // The body gets no TaskControl, so it cannot report progress; the figure stays -1 until its
    // return ends the task at 100.
    auto task = std::make_shared<LoadingTask>([&] {
        entered.open();
        ASSERT_TRUE(release.waitOpen());
    });
    task->startTask();
    ASSERT_TRUE(entered.waitOpen());
    TaskStatus status = task->taskStatus();
    EXPECT_EQ(status.text, LoadingTask::statusText());
    EXPECT_EQ(status.progress, -1);
    EXPECT_EQ(status.remaining, -1);
    release.open();
    task->waitUntilDone();
    status = task->taskStatus();
    EXPECT_EQ(status.state, TaskState::FINISHED);
    EXPECT_EQ(status.progress, 100);
}

TEST(LoadingTaskTest, InputOutputFailureEndsTheTaskWithoutAReport)
{
    const ProblemRecorder problems;
    // This is a standard exception, not a CoreFailure, yet a loading task treats it as an expected
    // failure and does not report it.
    auto task = std::make_shared<LoadingTask>(
        [] { throw std::ios_base::failure("cannot read the file"); });
    task->startTask();
    task->waitUntilDone();
    const TaskStatus status = task->taskStatus();
    EXPECT_EQ(status.state, TaskState::FAILED);
    // Checks for a part only, since the standard library may add the error code's text to what().
    EXPECT_TRUE(status.text.contains(QStringLiteral("cannot read the file")))
        << status.text.toStdString();
    EXPECT_TRUE(problems.texts().isEmpty());
}

} // namespace
} // namespace Kelvane::Core
