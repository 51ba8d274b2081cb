#pragma once

#include "progressmonitor.h"

#include <atomic>

namespace Kelvane::Core {

/// A monitor driven by one flag, false at first: a worker sets it to go on before an
/// operation and clears it to stop the operation. The flag is written and read with full
/// memory barriers, so the setting thread and the operation's thread see the same value.
class KELVANE_CORE_SERVICES_EXPORT FlagProgress : public ProgressMonitor
{
public:
    FlagProgress();
    ~FlagProgress() override;

    void note(const QString& value) override;
    /// The flag.
    bool shouldContinue() override;
    void progress(const QString& text, qint64 amount) override;

    /// Sets the flag; safe from any thread.
    void setContinue(bool flag);

private:
    std::atomic<bool> m_continue {false};
};

} // namespace Kelvane::Core
