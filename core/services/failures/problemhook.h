#pragma once

#include <core/services/services_export.h>

#include <exception>
#include <functional>

namespace Kelvane::Core {

/// The one way the core (which has no widgets) shows a failure to the user. The UI installs
/// its problem dialog here at start; until then a failure is a warning of the logging category
/// "kelvane.problems" (on standard error unless the logging rules turn it off).
/// Safe to call from any thread.
class KELVANE_CORE_SERVICES_EXPORT ProblemHook
{
public:
    using Handler = std::function<void(std::exception_ptr)>;

    ProblemHook() = delete;

    /// Shows the failure through the installed handler (the log when none is).
    static void report(std::exception_ptr failure);
    /// Installs the handler; an empty handler restores the logging default.
    static void install(Handler handler);
};

} // namespace Kelvane::Core
