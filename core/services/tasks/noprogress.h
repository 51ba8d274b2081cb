#pragma once

#include "progressmonitor.h"

namespace Kelvane::Core {

/// The monitor for callers that do not watch progress: it ignores every report and goes on
/// unless the calling thread's CancellableWork says to stop. Stateless; the shared instance
/// is safe from any thread.
class KELVANE_CORE_SERVICES_EXPORT NoProgress final : public ProgressMonitor
{
public:
    NoProgress();
    ~NoProgress() override;

    /// The one shared instance.
    static NoProgress& instance();

    void note(const QString& value) override;
    /// True, unless the calling thread's innermost CancellableWork was cancelled.
    bool shouldContinue() override;
    void progress(const QString& text, qint64 amount) override;
};

} // namespace Kelvane::Core
