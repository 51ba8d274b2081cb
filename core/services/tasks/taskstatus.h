#pragma once

#include "taskstate.h"

#include <core/services/services_export.h>

#include <QString>

namespace Kelvane::Core {

/// A snapshot of a task, built fresh on every request; progress displays poll it.
struct KELVANE_CORE_SERVICES_EXPORT TaskStatus
{
    /// The given state, progress 0, no time, no estimate, the default text.
    explicit TaskStatus(TaskState taskState = TaskState::NEW);

    /// The text of a status that nothing else has set.
    static QString defaultText();

    TaskState state;
    /// Percent, 0 to 100; -1 when there is no figure.
    double progress = 0;
    /// Seconds spent working, paused time excluded.
    double elapsed = 0;
    /// Estimated seconds left; -1 when there is no estimate.
    double remaining = -1;
    /// The task's message, its error text or the default text.
    QString text;
};

} // namespace Kelvane::Core
