#pragma once

#include <QLoggingCategory>

namespace Kelvane::AppHelp {

// The logging categories of the help windows' background work, one per area. Warnings show
// by default; debug and info lines only when asked for, e.g.
// QT_LOGGING_RULES="kelvane.update.info=true".

/// "kelvane.report": sending problem reports.
Q_DECLARE_LOGGING_CATEGORY(lcReport)
/// "kelvane.update": the update check, which stays silent when it finds nothing to show.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

} // namespace Kelvane::AppHelp
