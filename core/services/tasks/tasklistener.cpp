/*
 * Holds the destructor through which a task deletes its listeners.
 */
#include "tasklistener.h"

namespace Kelvane::Core {

TaskListener::~TaskListener() = default;

} // namespace Kelvane::Core
