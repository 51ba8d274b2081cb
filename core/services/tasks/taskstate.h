#pragma once

#include <core/services/failures/enums.h>

namespace Kelvane::Core {

/// The states of a background task, in order. A task ends in FINISHED or FAILED.
KELVANE_ENUM(TaskState, NEW, RUNNING, PAUSED, CANCELLING, FINISHED, FAILED)

/// Whether the state ends a task (FINISHED and FAILED).
constexpr bool isTerminal(TaskState state)
{
    return state == TaskState::FINISHED || state == TaskState::FAILED;
}

} // namespace Kelvane::Core
