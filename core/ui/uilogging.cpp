/*
 * Defines the toolkit's logging category, with warnings as its default threshold.
 */
#include "uilogging.h"

namespace Kelvane::Ui {

Q_LOGGING_CATEGORY(lcUi, "kelvane.ui", QtWarningMsg)

} // namespace Kelvane::Ui
