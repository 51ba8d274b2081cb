#pragma once

#include <core/services/services_export.h>

namespace Kelvane::Platform {
class Version;
}

namespace Kelvane::Core {

/// The version of the running program, the project's version fixed when it was built.
class KELVANE_CORE_SERVICES_EXPORT RunningVersion
{
public:
    RunningVersion() = delete;

    /// The running program's version. Any thread.
    static const Platform::Version& version();
};

} // namespace Kelvane::Core
