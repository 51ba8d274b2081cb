#pragma once

#include <core/services/util/problemhook.h>

#include <exception>

namespace Kelvane::Core::Internal {

// The last resort of a thread body: reports the failure through the problem hook, and
// never lets anything out of the thread, not even a failure of the hook itself.
inline void reportFromThread(std::exception_ptr failure) noexcept
{
    try {
        ProblemHook::report(std::move(failure));
    } catch (...) { }
}

} // namespace Kelvane::Core::Internal
