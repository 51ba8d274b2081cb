/*
 * Passes each reported failure to the installed handler, or to the log when there is none.
 */
#include "problemhook.h"

#include "failures.h"

#include <core/services/corelogging.h>

#include <mutex>

namespace Kelvane::Core {

namespace {

std::mutex s_mutex;
ProblemHook::Handler s_handler; // guarded by s_mutex

void writeToLog(const std::exception_ptr& failure)
{
    qCWarning(lcProblems).noquote() << failureText(failure);
}

} // namespace

void ProblemHook::report(std::exception_ptr failure)
{
    Handler handler;
    {
        // The handler is copied under the lock and called after its release, so it may itself call
        // report or install without deadlock.
        const std::lock_guard lock(s_mutex);
        handler = s_handler;
    }
    if (handler)
        handler(std::move(failure));
    else
        writeToLog(failure);
}

void ProblemHook::install(Handler handler)
{
    const std::lock_guard lock(s_mutex);
    s_handler = std::move(handler);
}

} // namespace Kelvane::Core
