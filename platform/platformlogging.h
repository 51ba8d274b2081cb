#pragma once

#include <QLoggingCategory>

namespace Kelvane::Platform {

/// "kelvane.platform": bundles that can't be loaded, started or stopped, and the application
/// that can't run. Warnings show by default; debug and info lines only when asked for
/// (QT_LOGGING_RULES="kelvane.platform.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace Kelvane::Platform
