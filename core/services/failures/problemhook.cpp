#include "problemhook.h"

#include "failures.h"

#include <cstdio>
#include <mutex>

namespace Kelvane::Core {

namespace {

std::mutex s_mutex;
ProblemHook::Handler s_handler; // guarded by s_mutex

void writeToStandardError(const std::exception_ptr& failure)
{
    std::fprintf(stderr, "%s\n", failureText(failure).toLocal8Bit().constData());
}

} // namespace

void ProblemHook::report(std::exception_ptr failure)
{
    Handler handler;
    {
        const std::lock_guard lock(s_mutex);
        handler = s_handler;
    }
    if (handler)
        handler(std::move(failure));
    else
        writeToStandardError(failure);
}

void ProblemHook::install(Handler handler)
{
    const std::lock_guard lock(s_mutex);
    s_handler = std::move(handler);
}

} // namespace Kelvane::Core
