#include "cancellablework.h"

#include "noprogress.h"

namespace Kelvane::Core {

namespace {
thread_local ProgressMonitor* t_monitor = nullptr;
} // namespace

CancellableWork::CancellableWork(ProgressMonitor& monitor)
    : m_outer(t_monitor)
{
    // NoProgress asks the scope itself: as the scope's monitor it would ask itself for ever.
    if (&monitor != &NoProgress::instance())
        t_monitor = &monitor;
}

CancellableWork::~CancellableWork()
{
    t_monitor = m_outer;
}

bool CancellableWork::shouldContinue()
{
    ProgressMonitor* const monitor = t_monitor;
    if (!monitor)
        return true;
    // A monitor that asks NoProgress in turn gets its own answer, not the scope's again.
    t_monitor = nullptr;
    const bool goOn = monitor->shouldContinue();
    t_monitor = monitor;
    return goOn;
}

} // namespace Kelvane::Core
