/*
 * Defines the logging category once; without logging rules, QtWarningMsg is its lowest enabled
 * level.
 */
#include "settingslogging.h"

namespace Kelvane::Settings {

Q_LOGGING_CATEGORY(lcSettings, "kelvane.settings", QtWarningMsg)

} // namespace Kelvane::Settings
