#pragma once

#include <core/services/services_export.h>

#include <exception>
#include <thread>

namespace Kelvane::Core {

/// The last resort of a thread body: reports the failure through the problem hook and never
/// lets anything out of the thread, not even a failure of the hook itself.
KELVANE_CORE_SERVICES_EXPORT void reportFromThread(std::exception_ptr failure) noexcept;

/// Ends the owner's hold on a thread: joins it, or detaches it when the owner is being
/// destroyed on that very thread (joining oneself would deadlock). Does nothing for a thread
/// that was never started or is already released.
KELVANE_CORE_SERVICES_EXPORT void releaseThread(std::thread& thread);

} // namespace Kelvane::Core
