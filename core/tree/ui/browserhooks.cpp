/*
 * Keeps one process-wide set of hooks behind a mutex and hands out copies, so callers run them
 * without the lock.
 */
#include "browserhooks.h"

#include <mutex>

namespace Kelvane::Tree {

namespace {

std::mutex s_mutex;
BrowserHooks s_hooks; // guarded by s_mutex

} // namespace

BrowserHooks BrowserHooks::current()
{
    const std::lock_guard lock(s_mutex);
    return s_hooks;
}

void BrowserHooks::install(BrowserHooks hooks)
{
    const std::lock_guard lock(s_mutex);
    s_hooks = std::move(hooks);
}

} // namespace Kelvane::Tree
