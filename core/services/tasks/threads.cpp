#include "threads.h"

#include <core/services/failures/problemhook.h>

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace Kelvane::Core {

namespace {

/// What the process holds of threads whose owners let go of them on the thread itself.
struct Released
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;
    int running = 0;
};

Released& released()
{
    // Never destroyed: a thread may still reach it while static objects go.
    static Released* const instance = new Released;
    return *instance;
}

/// How long the application's end waits for bodies that are still running. A load that is
/// cancelled ends within it; a body stuck beyond it is left, as nothing better can be done.
constexpr std::chrono::seconds s_finishLimit {10};
/// How long the process's exit waits likewise, for bodies that ended their hold only after
/// the application had gone.
constexpr std::chrono::seconds s_exitLimit {2};

std::atomic<bool> s_routineAdded {false};

std::atomic<bool> s_exitJoinAdded {false};

void joinAll(std::vector<std::thread> threads);

/// A thread that let itself go is about to return, and a counted body is about to let
/// itself go; the process's exit waits for them, so that no thread is still being torn down
/// while the runtime's exit checks walk every thread.
void joinAtExit()
{
    finishThreads(s_exitLimit);
    // Had a body not ended in time, the threads that let themselves go are still on the list;
    // they have at most their last destructors left, so they are joined all the same.
    std::vector<std::thread> threads;
    {
        Released& process = released();
        const std::lock_guard lock(process.mutex);
        threads.swap(process.threads);
    }
    joinAll(std::move(threads));
}

void joinAtExitOnce()
{
    if (!s_exitJoinAdded.exchange(true))
        std::atexit(&joinAtExit);
}

void finishAtApplicationEnd()
{
    s_routineAdded = false;
    finishThreads(s_finishLimit);
}

void joinAll(std::vector<std::thread> threads)
{
    for (std::thread& thread : threads) {
        // A thread never joins itself: the one that ends the process may be on the list.
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
        else if (thread.joinable())
            thread.detach();
    }
}

} // namespace

void reportFromThread(std::exception_ptr failure) noexcept
{
    try {
        ProblemHook::report(std::move(failure));
    } catch (...) { }
}

void releaseThread(std::thread& thread)
{
    if (!thread.joinable())
        return;
    if (thread.get_id() != std::this_thread::get_id()) {
        thread.join();
        return;
    }
    // Threads handed over earlier have returned or are about to: this one joins them, so
    // that at most a few wait at any time.
    std::vector<std::thread> earlier;
    {
        Released& process = released();
        const std::lock_guard lock(process.mutex);
        earlier.swap(process.threads);
        process.threads.push_back(std::move(thread));
        process.changed.notify_all();
    }
    joinAtExitOnce();
    joinAll(std::move(earlier));
}

RunningThreadBody::RunningThreadBody()
{
    Released& process = released();
    {
        const std::lock_guard lock(process.mutex);
        ++process.running;
    }
    if (!s_routineAdded.exchange(true))
        qAddPostRoutine(&finishAtApplicationEnd);
    joinAtExitOnce();
}

RunningThreadBody::~RunningThreadBody()
{
    Released& process = released();
    const std::lock_guard lock(process.mutex);
    --process.running;
    process.changed.notify_all();
}

bool finishThreads(std::chrono::milliseconds limit)
{
    Released& process = released();
    std::vector<std::thread> threads;
    bool ended = false;
    {
        std::unique_lock lock(process.mutex);
        ended = process.changed.wait_for(lock, limit, [&] { return process.running == 0; });
        threads.swap(process.threads);
    }
    // A thread on this list has left its body when every body has ended; otherwise one that
    // has not may be among them, and it is left to run.
    if (ended) {
        joinAll(std::move(threads));
    } else {
        const std::lock_guard lock(process.mutex);
        for (std::thread& thread : threads)
            process.threads.push_back(std::move(thread));
    }
    return ended;
}

} // namespace Kelvane::Core
