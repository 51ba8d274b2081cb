/*
 * Builds a status whose text starts as the default, whatever its state.
 */
#include "taskstatus.h"

namespace Kelvane::Core {

TaskStatus::TaskStatus(TaskState taskState)
    : state(taskState)
    , text(defaultText())
{ }

QString TaskStatus::defaultText()
{
    return QStringLiteral("Done.");
}

} // namespace Kelvane::Core
