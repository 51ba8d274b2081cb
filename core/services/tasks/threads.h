#pragma once

#include <core/services/services_export.h>

#include <chrono>
#include <exception>
#include <thread>

namespace Kelvane::Core {

/// The last resort of a thread body: reports the failure through the problem hook and never
/// lets anything out of the thread, not even a failure of the hook itself.
KELVANE_CORE_SERVICES_EXPORT void reportFromThread(std::exception_ptr failure) noexcept;

/// Ends the owner's hold on a thread: joins it or, when the owner is being destroyed on that
/// very thread (joining oneself would deadlock), hands it to the process, which joins it once
/// it has returned. No thread is ever detached, so none can still run Qt code while the
/// application object goes. Does nothing for a thread that was never started or is already
/// released.
KELVANE_CORE_SERVICES_EXPORT void releaseThread(std::thread& thread);

/// Counts a thread body as running for as long as it lives: made before the thread starts,
/// destroyed as the last thing the body does.
class KELVANE_CORE_SERVICES_EXPORT RunningThreadBody
{
public:
    RunningThreadBody();
    ~RunningThreadBody();

    RunningThreadBody(const RunningThreadBody&) = delete;
    RunningThreadBody& operator=(const RunningThreadBody&) = delete;
};

/// Waits up to `limit` until no counted thread body runs, then joins every thread handed to
/// the process. Returns whether every body had ended. Runs by itself when the application
/// object is destroyed, before Qt goes, once any counted body has run, and again, with a
/// shorter limit, at the process's exit.
KELVANE_CORE_SERVICES_EXPORT bool finishThreads(std::chrono::milliseconds limit);

} // namespace Kelvane::Core
