#pragma once

#include <core/services/services_export.h>

namespace Kelvane::Core {

class ProgressMonitor;

/// Marks what the calling thread does while it lives as work that `monitor` can stop: a
/// call made inside without a monitor of its own (NoProgress) asks `monitor` whether to go
/// on. A Cancel then reaches a transfer that is started deep below the work, such as a
/// differ reading its inputs to say whether it takes them. Scopes nest; the monitor must
/// outlive the scope.
class KELVANE_CORE_SERVICES_EXPORT CancellableWork
{
public:
    explicit CancellableWork(ProgressMonitor& monitor);
    ~CancellableWork();

    CancellableWork(const CancellableWork&) = delete;
    CancellableWork& operator=(const CancellableWork&) = delete;

    /// Whether the work of the calling thread's innermost scope should go on; true outside
    /// every scope.
    static bool shouldContinue();

private:
    ProgressMonitor* m_outer;
};

} // namespace Kelvane::Core
