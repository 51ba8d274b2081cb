/*
 * Parses the version text compiled into the program once, on the first call, and shares that one
 * object.
 */
#include "runningversion.h"

#include <core/services/plugin/buildversion.h>

#include <platform/version.h>

#include <QString>

namespace Kelvane::Core {

const Platform::Version& RunningVersion::version()
{
    static const Platform::Version s_version
        = Platform::Version::parse(QStringLiteral(KELVANE_BUILD_VERSION));
    return s_version;
}

} // namespace Kelvane::Core
