#include "threads.h"

#include <core/services/failures/problemhook.h>

namespace Kelvane::Core {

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
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

} // namespace Kelvane::Core
