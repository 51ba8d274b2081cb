#pragma once

#include <core/settings/settings_export.h>

#include <QLoggingCategory>

namespace Kelvane::Settings {

/// "kelvane.settings": stored values the settings and their editors can't use as they are.
/// Warnings show by default; debug and info lines only when asked for
/// (QT_LOGGING_RULES="kelvane.settings.debug=true"). Exported for the settings' editors.
KELVANE_CORE_SETTINGS_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcSettings)

} // namespace Kelvane::Settings
