#pragma once

#include <core/services/services_export.h>

namespace Kelvane::Core {

/// Told when a task has changed; a task calls its listeners when it ends, on the thread
/// that ends it and while it holds the task's lock, so a listener must not call the task's
/// locking operations (start, pause, resume, cancel, wait); taskStatus is fine.
class KELVANE_CORE_SERVICES_EXPORT TaskListener
{
public:
    virtual ~TaskListener();

    virtual void changed() = 0;
};

} // namespace Kelvane::Core
