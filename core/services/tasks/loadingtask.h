#pragma once

#include "backgroundtask.h"

#include <functional>

namespace Kelvane::Core {

/// A task that runs one loading body and then finishes. An input/output failure of the
/// body (a std::system_error, which file streams throw) is wrapped in a CoreFailure, so
/// that the task ends FAILED with its message; any other failure is also reported.
class KELVANE_CORE_SERVICES_EXPORT LoadingTask : public BackgroundTask
{
public:
    using Body = std::function<void()>;

    explicit LoadingTask(Body body, WallClock::Source clock = WallClock::system());
    ~LoadingTask() override;

    /// A fixed text; the progress is 100 once the task has ended, else -1 (no figure).
    void fillStatus(TaskStatus& status) const override;

    /// The text of the status while the task has no error.
    static QString statusText();

protected:
    /// Runs the body, then finish(true).
    void work() override;

private:
    Body m_body;
};

} // namespace Kelvane::Core
