#include "threads.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Kelvane::ShellEx {

namespace {

std::atomic<long> s_moduleLocks {0};

/// The threads the module started. A thread whose procedure has returned moves itself to
/// `ended`; it is joined by the next start or count, and only then gives up its module
/// lock, so that the library is never unloaded while a thread still runs its code.
struct Threads
{
    std::mutex mutex;
    std::list<std::thread> running;
    std::vector<std::thread> ended;
};

Threads& threads()
{
    // Never destroyed: a thread may still reach it while the library's statics go.
    static Threads* const instance = new Threads;
    return *instance;
}

void joinEnded() noexcept
{
    std::vector<std::thread> ended;
    {
        Threads& all = threads();
        const std::lock_guard lock(all.mutex);
        ended.swap(all.ended);
    }
    for (std::thread& thread : ended) {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
            try {
                thread.join();
            } catch (...) {
                // A thread that cannot be joined has gone already.
            }
        }
        ModuleLock::unlock();
    }
}

} // namespace

bool Thread::start(void (*procedure)(void*), void* argument) noexcept
{
    joinEnded();
    ModuleLock::lock();
    try {
        Threads& all = threads();
        const std::lock_guard lock(all.mutex);
        // The thread finds itself in the list by its place, which it can only read once this
        // lock is released: by then the place is set.
        auto place = std::make_shared<std::list<std::thread>::iterator>();
        all.running.emplace_front([procedure, argument, place] {
            try {
                procedure(argument);
            } catch (...) {
                // A thread's top lets nothing out; the procedures report their own failures.
            }
            Threads& owner = threads();
            const std::lock_guard ending(owner.mutex);
            owner.ended.push_back(std::move(**place));
            owner.running.erase(*place);
        });
        *place = all.running.begin();
        return true;
    } catch (...) {
        ModuleLock::unlock();
        return false;
    }
}

void ModuleLock::lock() noexcept
{
    ++s_moduleLocks;
}

void ModuleLock::unlock() noexcept
{
    --s_moduleLocks;
}

long ModuleLock::count() noexcept
{
    joinEnded();
    return s_moduleLocks.load();
}

} // namespace Kelvane::ShellEx
