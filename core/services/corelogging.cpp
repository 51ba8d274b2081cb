/*
 * Defines the two logging categories, which by default drop messages below warning level.
 */
#include "corelogging.h"

namespace Kelvane::Core {

Q_LOGGING_CATEGORY(lcProblems, "kelvane.problems", QtWarningMsg)
Q_LOGGING_CATEGORY(lcVfs, "kelvane.vfs", QtWarningMsg)

} // namespace Kelvane::Core
