#include "progressticker.h"

#include "threads.h"

#include <core/services/failures/checks.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace Kelvane::Core {

namespace {

const QLatin1String s_alreadyTicking("The ticker is already ticking.");
const QLatin1String s_badPeriod("Bad period in seconds '");
const QLatin1String s_badFrequency("Bad frequency in ticks per second '");
const QLatin1String s_close("'");

} // namespace

// What the ticker and its threads share; a thread stopped mid-action may outlive the ticker.
struct ProgressTicker::Shared
{
    explicit Shared(Action tickAction)
        : action(std::move(tickAction))
    { }

    const Action action;
    std::atomic<qint64> period {0};
};

class ProgressTicker::TickerThread
{
public:
    explicit TickerThread(std::shared_ptr<Shared> shared)
        : m_state(std::make_shared<State>())
    {
        m_state->thread = std::thread(&TickerThread::run, m_state, std::move(shared));
    }

    ~TickerThread() { halt(); }

    TickerThread(const TickerThread&) = delete;
    TickerThread& operator=(const TickerThread&) = delete;

    /// Clears the running flag and wakes the thread. An idle thread is joined, as it ends
    /// without another tick; one that is running the action is left to end after it.
    void halt()
    {
        bool idle = false;
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->running = false;
            m_state->wake.notify_all();
            idle = !m_state->busy;
        }
        if (idle)
            releaseThread(m_state->thread);
    }

    /// Wakes the thread from its sleep, so that it looks at the period again.
    void interrupt()
    {
        const std::lock_guard lock(m_state->mutex);
        ++m_state->interrupts;
        m_state->wake.notify_all();
    }

private:
    // Owned by the ticker and by its thread: whichever lets go last releases the thread,
    // which joins it, or hands it on when that is the thread itself.
    struct State
    {
        State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State() { releaseThread(thread); }

        std::mutex mutex;
        std::condition_variable wake;
        bool running = true; // guarded by mutex
        // Whether the thread is in the action or reporting its failure; guarded by mutex.
        bool busy = false;
        quint64 interrupts = 0; // guarded by mutex
        std::thread thread;
    };

    static void run(std::shared_ptr<State> state, std::shared_ptr<Shared> shared) noexcept
    {
        using Clock = std::chrono::steady_clock;
        using std::chrono::milliseconds;
        try {
            // A monotonic clock: a change of the system time neither stalls nor rushes ticks.
            Clock::time_point lastTick = Clock::now();
            std::unique_lock lock(state->mutex);
            while (state->running) {
                const qint64 period = shared->period.load();
                const milliseconds elapsed
                    = std::chrono::duration_cast<milliseconds>(Clock::now() - lastTick);
                if (elapsed.count() >= period) {
                    // Stays set when the action fails: the report may wait for the owner's
                    // thread, which must not wait for this one then.
                    state->busy = true;
                    lock.unlock();
                    shared->action();
                    lock.lock();
                    state->busy = false;
                    // The action's own duration counts toward the next period.
                    lastTick += elapsed;
                    continue;
                }
                const quint64 seen = state->interrupts;
                // Waits of at most a day, so that a huge period cannot overflow the deadline.
                const milliseconds rest = std::min<milliseconds>(milliseconds(period) - elapsed,
                                                                 std::chrono::hours(24));
                state->wake.wait_for(lock, rest,
                                     [&] { return !state->running || state->interrupts != seen; });
            }
        } catch (...) {
            reportFromThread(std::current_exception());
        }
    }

    std::shared_ptr<State> m_state;
};

ProgressTicker::ProgressTicker(Action action)
    : m_shared(std::make_shared<Shared>(std::move(action)))
{ }

ProgressTicker::~ProgressTicker()
{
    ProgressTicker::stopTicking();
}

bool ProgressTicker::isTicking() const
{
    return m_thread != nullptr;
}

void ProgressTicker::setFrequency(double ticksPerSecond)
{
    if (!(ticksPerSecond > 0) || !std::isfinite(ticksPerSecond))
        throw IllegalArgument(s_badFrequency + QString::number(ticksPerSecond) + s_close);
    setPeriod(1.0 / ticksPerSecond);
}

void ProgressTicker::setPeriod(double seconds)
{
    const double milliseconds = seconds * 1000 + 0.5;
    // Refused before the conversion, which is undefined for such values.
    if (!(seconds >= 0)
        || !(milliseconds < static_cast<double>(std::numeric_limits<qint64>::max())))
        throw IllegalArgument(s_badPeriod + QString::number(seconds) + s_close);
    m_shared->period.store(static_cast<qint64>(milliseconds));
    if (m_thread)
        m_thread->interrupt();
}

void ProgressTicker::setTicking(bool ticking)
{
    if (isTicking() == ticking)
        return;
    if (ticking)
        startTicking();
    else
        stopTicking();
}

void ProgressTicker::startTicking()
{
    if (m_thread)
        throw UncheckedFailure(s_alreadyTicking);
    m_thread = std::make_unique<TickerThread>(m_shared);
}

void ProgressTicker::stopTicking()
{
    m_thread.reset();
}

qint64 ProgressTicker::period() const
{
    return m_shared->period.load();
}

const ProgressTicker::Action& ProgressTicker::action() const
{
    return m_shared->action;
}

} // namespace Kelvane::Core
