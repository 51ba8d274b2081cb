/*
 * Defines the platform's logging category, with debug and info off by default.
 */
#include "platformlogging.h"

namespace Kelvane::Platform {

Q_LOGGING_CATEGORY(lcPlatform, "kelvane.platform", QtWarningMsg)

} // namespace Kelvane::Platform
