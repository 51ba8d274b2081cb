/*
 * Defines the logging category once for the whole program, quiet below warnings.
 */
#include "linklogging.h"

namespace Kelvane::Link {

Q_LOGGING_CATEGORY(lcClient, "kelvane.link.client", QtWarningMsg)

} // namespace Kelvane::Link
