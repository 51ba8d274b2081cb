/*
 * Defines the two logging categories that the help code writes to.
 */
#include "helplogging.h"

namespace Kelvane::AppHelp {

Q_LOGGING_CATEGORY(lcReport, "kelvane.report", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "kelvane.update", QtWarningMsg)

} // namespace Kelvane::AppHelp
