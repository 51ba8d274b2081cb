/*
 * Exercises progress flags, a lap timer, an ownership check and a ticker that runs an action
 * repeatedly on a thread of its own. The ticker tests share one pattern: the action records into
 * counters, gates or atomics on the ticker's thread, and the test thread waits on these before it
 * checks a result. What an action captures by reference is declared ahead of the ticker, so it is
 * destroyed after it. Thread identity is tracked by handed-out numbers, and the end of a thread is
 * observed through the destructor of a thread-local object.
 */
#include <core/services/tasks/exclusiveowner.h>
#include <core/services/tasks/flagprogress.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/tasks/progressticker.h>
#include <core/services/tasks/stopwatch.h>

#include <tests/support/testsync.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Core {
namespace {

using Testing::Counter;
using Testing::Gate;
using Testing::ProblemRecorder;

TEST(ProgressMonitorTest, NoProgressGoesOnAndFlagProgressFollowsItsFlag)
{
    NoProgress& shared = NoProgress::instance();
    EXPECT_EQ(&shared, &NoProgress::instance());
    shared.note(QStringLiteral("ignored"));
    shared.progress(QStringLiteral("ignored"), 0);
    EXPECT_TRUE(shared.shouldContinue());

    FlagProgress flag;
    EXPECT_FALSE(flag.shouldContinue());
    flag.setContinue(true);
    EXPECT_TRUE(flag.shouldContinue());
    flag.setContinue(false);
    EXPECT_FALSE(flag.shouldContinue());
}

TEST(StopwatchTest, LapsMeasureFromTheLastLapAndFirstFromZero)
{
    // The stopwatch reads this variable as its clock, so the test moves time by hand. The first
    // lap counts from 0, which makes 1000 ms come out as 1.0 s; the next one covers just the 300
    // ms added since.
    qint64 now = 1000;
    Stopwatch stopwatch([&now] { return now; });
    EXPECT_DOUBLE_EQ(stopwatch.lap(), 1.0);
    now += 300;
    const double second = stopwatch.lap();
    EXPECT_DOUBLE_EQ(second, 0.3);
    EXPECT_FALSE(second < Stopwatch::SHORT_INTERVAL);
    // 99 ms must count as short where 300 ms did not, so the limit lies above 0.099 s and no
    // higher than 0.3 s.
    now += 99;
    EXPECT_LT(stopwatch.lap(), Stopwatch::SHORT_INTERVAL);
}

TEST(ExclusiveOwnerTest, OneHolderAtATimeComparedByIdentity)
{
    std::mutex lock;
    ExclusiveOwner owner(lock);
    // Both strings are built at run time with their own character data, so they are equal in text
    // but differ in identity.
    const QString first = QString::fromLatin1("first");
    const QString sameText = QString::fromLatin1("first");
    const QString second = QString::fromLatin1("second");

    owner.acquire(first);
    try {
        owner.acquire(second);
        FAIL() << "a held resource must refuse a second holder";
    } catch (const IllegalArgument& failure) {
        const QString message = failureMessage(failure);
        EXPECT_TRUE(message.contains(first) && message.contains(second)) << message.toStdString();
    }
    EXPECT_THROW(owner.release(sameText), IllegalArgument) << "equal text, other object";
    EXPECT_THROW(owner.release(second), IllegalArgument);

    // A copy of the text that acquired is the same holder.
    const QString copy = first; // NOLINT(performance-unnecessary-copy-initialization)
    // QString shares its data between copies, so the holder is recognised by the shared characters
    // and not by the address of the QString object. The refused releases above must have left the
    // resource held, or this one would throw.
    owner.release(copy);
    EXPECT_THROW(owner.release(first), IllegalArgument) << "nothing is held any more";
    owner.acquire(second);
    owner.release(second);
}

TEST(ProgressTickerTest, PeriodIsRoundedToMilliseconds)
{
    ProgressTicker ticker([] {});
    EXPECT_EQ(ticker.period(), 0);
    // 0.0004 s is 0.4 ms and rounds down to 0, while 0.0005 s is 0.5 ms and rounds up to 1. A
    // frequency of 4 per second gives 1000 / 4 = 250 ms.
    ticker.setPeriod(0.0004);
    EXPECT_EQ(ticker.period(), 0);
    ticker.setPeriod(0.0005);
    EXPECT_EQ(ticker.period(), 1);
    ticker.setFrequency(4);
    EXPECT_EQ(ticker.period(), 250);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double seconds : {-1.0, nan, infinity}) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(ticker.setPeriod(seconds), IllegalArgument);
    }
    for (const double rate : {0.0, -2.0, nan}) {
        SCOPED_TRACE(rate);
        EXPECT_THROW(ticker.setFrequency(rate), IllegalArgument);
    }
    // A refused value must leave the period as it was, here the 250 ms set before the two loops.
    EXPECT_EQ(ticker.period(), 250);
}

// Every thread gets its own number on its first tick.
std::atomic<int> s_lastToken {0};
int threadToken()
{
    // The initialiser runs once per thread, at its first call. Numbers start at 1, which leaves 0
    // free to mean "no tick yet" in TickLog::first.
    thread_local const int token = ++s_lastToken;
    return token;
}

// Records on which thread each tick ran.
struct TickLog
{
    void tick()
    {
        const int token = threadToken();
        {
            const std::lock_guard lock(mutex);
            // The first tick fixes the thread that later ticks are compared with; a tick from
            // another thread is counted apart.
            if (first == 0)
                first = token;
            if (token != first)
                otherThreadTicks.add();
            tokens.push_back(token);
        }
        // Counted last, after the token is stored, so a test woken by this counter finds the tick
        // already recorded.
        ticks.add();
    }
    std::vector<int> tokensSoFar()
    {
        const std::lock_guard lock(mutex);
        return tokens;
    }

    // Guards tokens and first. The tests read the two counters without it.
    std::mutex mutex;
    std::vector<int> tokens;
    int first = 0;
    Counter ticks;
    Counter otherThreadTicks;
};

TEST(ProgressTickerTest, SetTickingStartsOneThreadAndANewOneAfterAStop)
{
    auto log = std::make_shared<TickLog>();
    ProgressTicker ticker([log] { log->tick(); });
    ticker.setTicking(true);
    // Repeating the call while the thread runs changes nothing, whereas startTicking() throws in
    // that state. A second thread would show up as ticks with another token.
    ticker.setTicking(true);
    EXPECT_TRUE(ticker.isTicking());
    ASSERT_TRUE(log->ticks.waitFor(5));
    EXPECT_EQ(log->otherThreadTicks.count(), 0);
    EXPECT_THROW(ticker.startTicking(), UncheckedFailure);
    const int before = log->ticks.count();
    ASSERT_TRUE(log->ticks.waitFor(before + 5)) << "the running thread goes on";

    ticker.setTicking(false);
    EXPECT_FALSE(ticker.isTicking());
    ticker.setTicking(true);
    // The restarted thread draws a new number, so its first tick already differs from the one in
    // first. A std::thread::id could not tell them apart reliably, as it may be reused once a
    // thread has ended.
    ASSERT_TRUE(log->otherThreadTicks.waitFor(1));
    ticker.stopTicking();
    ticker.stopTicking();
    EXPECT_FALSE(ticker.isTicking());
}

TEST(ProgressTickerTest, NewPeriodWakesASleepingThreadAtOnce)
{
    auto log = std::make_shared<TickLog>();
    ProgressTicker ticker([log] { log->tick(); });
    // Set before the start, so that the new thread begins with the hour-long sleep which the next
    // setPeriod() has to cut short.
    ticker.setPeriod(3600);
    ticker.startTicking();
    ticker.setPeriod(0);
    EXPECT_TRUE(log->ticks.waitFor(1)) << "without the wake-up the first tick comes in an hour";
}

// Opens its gate when the last copy of the action that holds it is gone.
struct Sentinel
{
    explicit Sentinel(Gate& gate)
        : released(gate)
    { }
    ~Sentinel() { released.open(); }
    // A reference, so the gate has to outlive every copy of the action.
    Gate& released;
};

TEST(ProgressTickerTest, StoppedThreadEndsAndReleasesTheAction)
{
    Gate released;
    Counter ticks;
    auto ticker = std::make_unique<ProgressTicker>(
        [sentinel = std::make_shared<Sentinel>(released), &ticks] { ticks.add(); });
    ticker->startTicking();
    ASSERT_TRUE(ticks.waitFor(1));
    ticker->stopTicking();
    // The gate opens once no copy of the action is left, so the ticker and its thread must both
    // have let go of theirs.
    ticker.reset();
    EXPECT_TRUE(released.waitOpen());
}

// Set by the end of the thread that last ticked a TickEndLog, a little late, so that a
// thread left to end on its own has not ended yet when the test looks.
struct TickEndLog
{
    ~TickEndLog()
    {
        // Null until a tick assigns it, in which case there is nobody to tell.
        if (ended == nullptr)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended->store(true);
    }
    std::atomic<bool>* ended = nullptr;
};
// Destroyed as its thread exits, which makes the end of the thread visible to the test.
thread_local TickEndLog t_tickEnd;

// The state letter of a thread of this process ('S' while it sleeps in a wait).
char threadState(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The thread name stands in parentheses and may itself contain ')', so the search runs from
    // the end. In "7 (a) b) S 1" the last ')' is followed by a space and then the letter S. A
    // missing or short file gives '?'.
    const size_t name = text.rfind(')');
    return name == std::string::npos || name + 2 >= text.size() ? '?' : text[name + 2];
}

TEST(ProgressTickerTest, AStoppedThreadWaitingForItsTickHasEndedOnReturn)
{
    const struct
    {
        const char* name;
        std::function<void(std::unique_ptr<ProgressTicker>&)> stop;
    } cases[] = {
        {"stopTicking",
         [](auto& ticker) {
             ticker->stopTicking();
         }},
        {"destroyed",
         [](auto& ticker) {
             ticker.reset();
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::atomic<bool> ended {false};
        std::atomic<pid_t> tickThread {0};
        std::unique_ptr<ProgressTicker> ticker;
        // The action reaches the ticker through the captured pointer, which is set before the
        // thread starts. In the "destroyed" case reset() clears that pointer, so the action must
        // not run again by then; the long period sees to that.
        ticker = std::make_unique<ProgressTicker>([&] {
            t_tickEnd.ended = &ended;
            // Sleeps after this tick until stopped.
            ticker->setPeriod(3600);
            // Published after the period is set, so a sleep seen once the id is known is the long
            // wait and not a pause earlier in the tick.
            tickThread.store(gettid());
        });
        ticker->startTicking();
        const QDeadlineTimer deadline(
            std::chrono::duration_cast<std::chrono::milliseconds>(Testing::s_hangDeadline));
        while (tickThread.load() == 0 || threadState(tickThread.load()) != 'S') {
            ASSERT_FALSE(deadline.hasExpired());
            std::this_thread::yield();
        }
        test.stop(ticker);
        // True only if the stop waited for the thread to exit, including the 100 ms delay in
        // ~TickEndLog().
        EXPECT_TRUE(ended.load());
    }
}

TEST(ProgressTickerTest, FailingActionEndsItsThreadAndIsReported)
{
    // Installed before the ticker starts and destroyed after it, so the failure cannot be missed.
    const ProblemRecorder problems;
    Gate released;
    Counter calls;
    auto ticker = std::make_unique<ProgressTicker>(
        [sentinel = std::make_shared<Sentinel>(released), &calls] {
            calls.add();
            throw CoreFailure(QStringLiteral("tick failed"));
        });
    ticker->startTicking();
    ASSERT_TRUE(problems.waitFor(1));
    EXPECT_TRUE(problems.texts().front().endsWith(QStringLiteral("tick failed")));
    EXPECT_TRUE(ticker->isTicking()) << "the ticker learns of it only when stopped";
    ticker.reset();
    ASSERT_TRUE(released.waitOpen());
    // Checked after the action is released, when no thread is left that could call it again.
    EXPECT_EQ(calls.count(), 1);
}

} // namespace
} // namespace Kelvane::Core
