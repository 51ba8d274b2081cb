#include "threads.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace Kelvane::ShellEx {

namespace {

std::atomic<long> s_moduleLocks {0};

} // namespace

bool Thread::start(void (*procedure)(void*), void* argument) noexcept
{
    ModuleLock::lock();
    try {
        std::thread([procedure, argument] {
            try {
                procedure(argument);
            } catch (...) {
                // A thread's top lets nothing out; the procedures report their own failures.
            }
            ModuleLock::unlock();
        }).detach();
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
    return s_moduleLocks.load();
}

} // namespace Kelvane::ShellEx
