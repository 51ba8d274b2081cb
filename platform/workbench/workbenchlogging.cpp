/*
 * Defines the logging category that the header declares for its users.
 */
#include "workbenchlogging.h"

namespace Kelvane::Workbench {

Q_LOGGING_CATEGORY(lcWorkbench, "kelvane.workbench", QtWarningMsg)

} // namespace Kelvane::Workbench
