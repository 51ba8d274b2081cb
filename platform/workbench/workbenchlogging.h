#pragma once

#include <QLoggingCategory>

namespace Kelvane::Workbench {

/// "kelvane.workbench": failures the workbench meets while it runs the window, such as one
/// that escaped the event loop with no handler of the application. Warnings show by default;
/// debug and info lines only when asked for (QT_LOGGING_RULES="kelvane.workbench.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcWorkbench)

} // namespace Kelvane::Workbench
