/*
 * Runs sequences of scripted steps and checks the combined progress, the state and which steps
 * were started. A Step blocks its task between two gates: the test waits for reported, inspects
 * the sequence while the step is held, and then opens release to let it end. Steps are set before
 * the start, a sequence starts once, and waitUntilDone() comes before the final checks. Gates stay
 * open, so a test may open release before the step has reached it.
 */
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/sequencetask.h>

#include "tasktesting.h"
#include <tests/support/testsync.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <thread>

namespace Kelvane::Core {
namespace {

using Testing::Gate;
using Testing::listener;
using Testing::ScriptedTask;

// A step that reports a progress, waits until released and then ends as told.
struct Step
{
    // The script captures this, so a Step must stay where it is and live until its task has ended;
    // the tests that start one wait for the sequence before they return. The result is success
    // only if the step was told to succeed and proceed() still allows it, so a cancelled step ends
    // as FAILED.
    explicit Step(double progress = 0, bool succeed = true)
        : task(std::make_shared<ScriptedTask>([this, progress, succeed](TaskControl& control) {
            control.report(progress, QStringLiteral("step"));
            reported.open();
            if (release.waitOpen())
                control.finish(succeed && control.proceed());
        }))
    { }

    Gate reported;
    Gate release;
    std::shared_ptr<ScriptedTask> task;
};

TEST(SequenceTaskTest, WeightedProgressOverTheSteps)
{
    Step first(100);
    Step second(40);
    auto sequence = std::make_shared<SequenceTask>();
    sequence->setSteps({first.task, second.task}, {1, 3});
    std::vector<TaskState> seenByListener;
    // The lambda captures the shared pointer by reference; a copy would make the sequence own
    // itself through its listener.
    sequence->addTaskListener(
        listener([&] { seenByListener.push_back(sequence->taskStatus().state); }));

    sequence->startTask();
    ASSERT_TRUE(first.reported.waitOpen());
    // The weights 1 and 3 add up to 4, so a first step at 100 contributes 100 * 1 / 4 = 25.
    EXPECT_DOUBLE_EQ(sequence->taskStatus().progress, 25);
    first.release.open();
    ASSERT_TRUE(second.reported.waitOpen());
    const TaskStatus running = sequence->taskStatus();
    EXPECT_EQ(running.state, TaskState::RUNNING);
    // 25 for the finished step plus 40 percent of the remaining 75 gives 55.
    EXPECT_DOUBLE_EQ(running.progress, 25 + 75 * 40 / 100.0);
    EXPECT_EQ(running.text, QStringLiteral("step"));

    second.release.open();
    sequence->waitUntilDone();
    const TaskStatus done = sequence->taskStatus();
    EXPECT_EQ(done.state, TaskState::FINISHED);
    EXPECT_EQ(done.progress, 100);
    EXPECT_EQ(done.remaining, 0);
    EXPECT_EQ(done.text, TaskStatus::defaultText());
    // The listener was called once, at the end: neither the progress reports nor the change of
    // step reached it.
    EXPECT_EQ(seenByListener, std::vector<TaskState> {TaskState::FINISHED});
    EXPECT_THROW(sequence->pauseTask(), IllegalArgument);
    EXPECT_THROW(sequence->cancelTask(), IllegalArgument);
}

TEST(SequenceTaskTest, StepWithoutAFigureShowsTheWeightDone)
{
    Step first(100);
    Gate loading;
    Gate loaded;
    // This task reports no progress of its own. Its loading gate opens once it runs, which shows
    // that the first step is over, so the sequence stands at 1 / 4 of the weight until the loading
    // ends.
    auto second = std::make_shared<LoadingTask>([&] {
        loading.open();
        ASSERT_TRUE(loaded.waitOpen());
    });
    auto sequence = std::make_shared<SequenceTask>();
    sequence->setSteps({first.task, second}, {1, 3});
    sequence->startTask();
    first.release.open();
    ASSERT_TRUE(loading.waitOpen());
    EXPECT_DOUBLE_EQ(sequence->taskStatus().progress, 25);
    loaded.open();
    sequence->waitUntilDone();
}

TEST(SequenceTaskTest, FailedStepEndsTheWaitAndStartsNothingMore)
{
    // Told to fail, so the sequence must end as FAILED and leave the second step in NEW. No
    // weights are given here.
    Step first(10, false);
    Step second;
    auto sequence = std::make_shared<SequenceTask>();
    sequence->setSteps({first.task, second.task});
    sequence->startTask();
    first.release.open();
    sequence->waitUntilDone();
    EXPECT_EQ(sequence->taskStatus().state, TaskState::FAILED);
    EXPECT_EQ(second.task->state(), TaskState::NEW);
    EXPECT_THROW(sequence->resumeTask(), IllegalArgument);
}

TEST(SequenceTaskTest, CancelStopsTheCurrentStepAndStartsNoFurtherOne)
{
    Step first;
    Step second;
    auto sequence = std::make_shared<SequenceTask>();
    sequence->setSteps({first.task, second.task});
    sequence->startTask();
    ASSERT_TRUE(first.reported.waitOpen());
    sequence->cancelTask(); // on the UI thread: returns at once
    // The step is still held at its release gate, so seeing CANCELLING here shows that
    // cancelTask() did not wait for it.
    EXPECT_EQ(first.task->state(), TaskState::CANCELLING);
    first.release.open();
    sequence->waitUntilDone();
    EXPECT_EQ(first.task->state(), TaskState::FAILED);
    EXPECT_EQ(second.task->state(), TaskState::NEW);
}

TEST(SequenceTaskTest, CancelOffTheUiThreadWaitsForTheStep)
{
    Step first;
    Step second;
    auto sequence = std::make_shared<SequenceTask>();
    sequence->setSteps({first.task, second.task});
    sequence->startTask();
    ASSERT_TRUE(first.reported.waitOpen());
    // This call blocks until the step has ended, and the step ends only after the test opens its
    // gate, so the call needs a thread of its own; made from here it would be stuck.
    std::thread canceller([&] { sequence->cancelTask(); });
    // The step can only end once the cancellation has reached it; the canceller returns
    // after the end.
    while (first.task->state() != TaskState::CANCELLING)
        std::this_thread::yield();
    first.release.open();
    canceller.join();
    // Checked right after the join and before waitUntilDone(), so it was the cancellation itself
    // that waited.
    EXPECT_TRUE(isTerminal(first.task->state()));
    sequence->waitUntilDone();
    EXPECT_EQ(second.task->state(), TaskState::NEW);
}

TEST(SequenceTaskTest, PauseAndResumeGoToTheCurrentStep)
{
    Step first;
    auto sequence = std::make_shared<SequenceTask>();
    sequence->setSteps({first.task});
    sequence->startTask();
    ASSERT_TRUE(first.reported.waitOpen());
    sequence->pauseTask();
    EXPECT_EQ(first.task->state(), TaskState::PAUSED);
    // The sequence takes its state from the current step. The step stays at its gate through both
    // calls, so neither change can be mistaken for its end.
    EXPECT_EQ(sequence->taskStatus().state, TaskState::PAUSED);
    sequence->resumeTask();
    EXPECT_EQ(first.task->state(), TaskState::RUNNING);
    first.release.open();
    sequence->waitUntilDone();
    EXPECT_EQ(sequence->taskStatus().state, TaskState::FINISHED);
}

TEST(SequenceTaskTest, StartsOnceAndRefusesBadSteps)
{
    Step first;
    auto sequence = std::make_shared<SequenceTask>();
    // The number of weights must match the number of steps, and a weight of 0 is refused. Both
    // failed calls leave the sequence without steps, as the next check relies on.
    EXPECT_THROW(sequence->setSteps({first.task}, {1, 2}), IllegalArgument);
    EXPECT_THROW(sequence->setSteps({first.task}, {0}), IllegalArgument);
    EXPECT_THROW(sequence->cancelTask(), IllegalArgument) << "no steps yet";
    sequence->setSteps({first.task});
    EXPECT_EQ(sequence->taskStatus().state, TaskState::NEW);
    EXPECT_THROW(sequence->cancelTask(), IllegalArgument) << "not started yet";
    sequence->startTask();
    // The step is still held at its gate, so a second start and new steps are both refused while
    // the sequence runs.
    EXPECT_THROW(sequence->startTask(), IllegalArgument);
    EXPECT_THROW(sequence->setSteps({}), IllegalArgument);
    first.release.open();
    sequence->waitUntilDone();
    EXPECT_EQ(first.task->state(), TaskState::FINISHED);

    // Lives on the stack and is owned by no shared_ptr, and such a sequence refuses to start.
    SequenceTask unshared;
    EXPECT_THROW(unshared.startTask(), IllegalArgument);
}

TEST(SequenceTaskTest, EmptySequenceEndsAtOnce)
{
    auto sequence = std::make_shared<SequenceTask>();
    sequence->setSteps({});
    sequence->startTask();
    sequence->waitUntilDone();
    EXPECT_EQ(sequence->taskStatus().state, TaskState::FINISHED);
}

TEST(SequenceTaskTest, SequenceOfSequences)
{
    Step a(100);
    Step b(100);
    Step c(50);
    auto inner = std::make_shared<SequenceTask>();
    inner->setSteps({a.task, b.task});
    auto outer = std::make_shared<SequenceTask>();
    outer->setSteps({inner, c.task});
    outer->startTask();
    a.release.open();
    b.release.open();
    ASSERT_TRUE(c.reported.waitOpen());
    // Without weights both outer steps count the same. The finished inner sequence gives 50,
    // however many steps it has, and c at 50 percent adds 25.
    EXPECT_DOUBLE_EQ(outer->taskStatus().progress, 75);
    c.release.open();
    outer->waitUntilDone();
    EXPECT_EQ(outer->taskStatus().state, TaskState::FINISHED);
    EXPECT_EQ(inner->taskStatus().state, TaskState::FINISHED);
}

} // namespace
} // namespace Kelvane::Core
