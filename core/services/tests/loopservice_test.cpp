/*
 * Checks the life of a LoopService: start-up, repeated cycles, stop, shut-down and the handling of
 * failures. ScriptedService supplies the three steps, counts them and lets a test block or fail
 * them through hooks. The steps run on the service's thread, so the tests meet it through gates
 * and waitUntilActive() instead of sleeping. A test sets the hooks first, then starts the service,
 * and a service can be started once.
 */
#include <core/services/tasks/loopservice.h>

#include <tests/support/testsync.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace Kelvane::Core {
namespace {

using Testing::Counter;
using Testing::Gate;
using Testing::ProblemRecorder;

class ScriptedService : public LoopService
{
public:
    // Has to end the thread here and not in the base class: the thread calls the overrides below
    // and uses these members, which are gone once this destructor has finished. For a service that
    // was never started the wait returns at once.
    ~ScriptedService() override
    {
        stopService();
        waitUntilActive(false);
    }

    // To be set before startService(), because the service's thread reads the hooks and the flag
    // without a lock.
    std::function<void()> onStartUp;
    std::function<void()> onCycle;
    bool blockInCycle = false;
    Gate cycleEntered;
    Counter startUps;
    Counter cycles;
    Counter shutDowns;

protected:
    void startUp() override
    {
        // A start-up whose hook throws is not counted, since the count comes after the hook.
        if (onStartUp)
            onStartUp();
        startUps.add();
    }
    void runOnce() override
    {
        // Counted before the hook, so a cycle that fails still counts.
        cycles.add();
        if (onCycle)
            onCycle();
        if (blockInCycle) {
            // Opened before the sleep, so a test that passes the gate knows the cycle has begun,
            // though perhaps not yet that it sleeps.
            cycleEntered.open();
            // An hour outlasts the test by far, so in practice only stopService() ends this sleep.
            sleepWhileRunning(std::chrono::hours(1));
        }
    }
    void shutDown() override { shutDowns.add(); }
};

// While the start-up is held at the gate the service is running but not yet active. Active turns
// true only after startUp() has returned.
TEST(LoopServiceTest, UpOnlyAfterStartUpHasReturned)
{
    ScriptedService service;
    Gate entered;
    Gate release;
    service.onStartUp = [&] {
        entered.open();
        ASSERT_TRUE(release.waitOpen());
    };
    service.blockInCycle = true;
    service.startService();
    ASSERT_TRUE(entered.waitOpen());
    EXPECT_FALSE(service.isActive());
    EXPECT_TRUE(service.isRunning());
    release.open();
    EXPECT_TRUE(service.waitUntilActive(true));
    EXPECT_EQ(service.startUps.count(), 1);
    EXPECT_TRUE(service.isActive());
}

TEST(LoopServiceTest, NeverStartedServiceIsDownAtOnce)
{
    ScriptedService service;
    EXPECT_TRUE(service.waitUntilActive(false));
    EXPECT_FALSE(service.isActive());
    EXPECT_FALSE(service.isRunning());
}

// A stop during the long sleep must wake it. The wait then ends after the shut-down, and the cycle
// count of one shows that the loop did not go round again.
TEST(LoopServiceTest, StopWakesABlockedCycleAndShutsDown)
{
    ScriptedService service;
    service.blockInCycle = true;
    service.startService();
    ASSERT_TRUE(service.cycleEntered.waitOpen());
    service.stopService();
    EXPECT_TRUE(service.waitUntilActive(false));
    EXPECT_EQ(service.cycles.count(), 1);
    EXPECT_EQ(service.shutDowns.count(), 1);
    EXPECT_FALSE(service.isActive());
}

// The stop arrives while the start-up is held at the gate. The start-up is still completed and
// paired with a shut-down, but the loop ends before its first cycle.
TEST(LoopServiceTest, StopBeforeTheLoopStillStartsUpAndShutsDownWithoutACycle)
{
    ScriptedService service;
    Gate entered;
    Gate release;
    service.onStartUp = [&] {
        entered.open();
        ASSERT_TRUE(release.waitOpen());
    };
    service.startService();
    ASSERT_TRUE(entered.waitOpen());
    service.stopService();
    release.open();
    EXPECT_TRUE(service.waitUntilActive(false)) << "waits for the end, not for the flag";
    EXPECT_EQ(service.startUps.count(), 1);
    EXPECT_EQ(service.cycles.count(), 0);
    EXPECT_EQ(service.shutDowns.count(), 1);
}

// The refusal must not disturb the service that runs: it stays active and its start-up is not
// repeated. It holds after the end as well, so a new run needs a new object.
TEST(LoopServiceTest, SecondStartIsRefusedAndChangesNothing)
{
    ScriptedService service;
    service.blockInCycle = true;
    service.startService();
    ASSERT_TRUE(service.waitUntilActive(true));
    EXPECT_THROW(service.startService(), IllegalArgument);
    EXPECT_TRUE(service.isActive());
    EXPECT_TRUE(service.isRunning());
    EXPECT_EQ(service.startUps.count(), 1);

    service.stopService();
    ASSERT_TRUE(service.waitUntilActive(false));
    EXPECT_THROW(service.startService(), IllegalArgument) << "a service runs once";
    EXPECT_FALSE(service.isRunning());
}

TEST(LoopServiceTest, FailuresEndTheThreadReleaseWaitersAndAreReported)
{
    struct Case
    {
        const char* name;
        bool failInStartUp;
    };
    for (const Case test : {Case {"start-up fails", true}, Case {"cycle fails", false}}) {
        SCOPED_TRACE(test.name);
        // Declared before the service and so destroyed after it, when the service's thread has
        // ended and can report nothing more.
        const ProblemRecorder problems;
        ScriptedService service;
        // The same exception goes into one of the two hooks, picked by the row.
        const auto fail = [] {
            throw CoreFailure(QStringLiteral("boom"));
        };
        (test.failInStartUp ? service.onStartUp : service.onCycle) = fail;
        service.startService();
        ASSERT_TRUE(problems.waitFor(1));
        // Waiting for active must give up with false once the thread has ended, or the caller
        // would hang on a service that cannot come up again.
        EXPECT_EQ(service.waitUntilActive(true), false);
        EXPECT_TRUE(service.waitUntilActive(false));
        // A failure skips the shut-down step, in a cycle as well as in the start-up.
        EXPECT_EQ(service.shutDowns.count(), 0);
        EXPECT_FALSE(service.isActive());
        EXPECT_TRUE(problems.texts().front().endsWith(QStringLiteral("boom")));
    }
}

TEST(LoopServiceTest, WhoHearsOfAFailedCycleFindsTheServiceInactiveWithItsFailureKept)
{
    ScriptedService service;
    // Both flags start with the value that would fail the test, so a hook that is not reached
    // cannot pass by accident.
    std::atomic<bool> activeWhenReported {true};
    std::atomic<bool> keptWhenReported {false};
    Gate reported;
    // The hook is process-wide and refers to locals of this test, so it must be taken out before
    // they go out of scope.
    ProblemHook::install([&](std::exception_ptr) {
        activeWhenReported = service.isActive();
        keptWhenReported = static_cast<bool>(service.failure());
        reported.open();
    });
    service.onCycle = [] {
        throw CoreFailure(QStringLiteral("boom"));
    };
    service.startService();
    // Kept in a variable and asserted only after the hook is removed, because a failing assertion
    // here would return with the hook still pointing at dead locals.
    const bool heard = reported.waitOpen();
    // Returns once the thread has ended, and so has left the hook.
    EXPECT_FALSE(service.waitUntilActive(true));
    ProblemHook::install({});
    ASSERT_TRUE(heard);
    EXPECT_FALSE(activeWhenReported);
    EXPECT_TRUE(keptWhenReported);
}

// waitUntilUp() throws the exception that ended the start-up on the waiter's own thread, and does
// so again for a later waiter.
TEST(LoopServiceTest, TheWaiterReceivesTheFailureThatEndedTheStart)
{
    const ProblemRecorder problems;
    ScriptedService service;
    service.onStartUp = [] {
        throw CoreFailure(QStringLiteral("port taken"));
    };
    service.startService();
    try {
        service.waitUntilUp();
        ADD_FAILURE() << "a failed start must not look like a running service";
    } catch (const CoreFailure& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("port taken"));
    }
    EXPECT_TRUE(service.failure()) << "kept for later waiters too";
    EXPECT_THROW(service.waitUntilUp(), CoreFailure);
    EXPECT_FALSE(service.waitUntilActive(true));
}

// waitUntilUp() asks whether the service ever came up, not whether it is up now, so it still
// returns normally after a clean stop.
TEST(LoopServiceTest, AServiceThatCameUpAndStoppedCleanlyKeepsNoFailure)
{
    ScriptedService service;
    service.blockInCycle = true;
    service.startService();
    EXPECT_NO_THROW(service.waitUntilUp());
    service.stopService();
    ASSERT_TRUE(service.waitUntilActive(false));
    EXPECT_FALSE(service.failure());
    EXPECT_NO_THROW(service.waitUntilUp()) << "it did come up; its end is no failure";
}

// The start-up had succeeded, so waitUntilUp() does not throw. The cycle's exception is found
// through failure() instead.
TEST(LoopServiceTest, AFailedCycleIsKeptButDoesNotUndoTheStart)
{
    const ProblemRecorder problems;
    ScriptedService service;
    service.onCycle = [] {
        throw CoreFailure(QStringLiteral("accept broke"));
    };
    service.startService();
    ASSERT_TRUE(service.waitUntilActive(false));
    EXPECT_NO_THROW(service.waitUntilUp());
    ASSERT_TRUE(service.failure());
    EXPECT_THROW(std::rethrow_exception(service.failure()), CoreFailure);
}

} // namespace
} // namespace Kelvane::Core
