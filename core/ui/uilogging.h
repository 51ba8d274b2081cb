#pragma once

#include <QLoggingCategory>

namespace Kelvane::Ui {

/// "kelvane.ui": how the UI toolkit's windows are used, such as a blocking wait that started
/// where it should not. Warnings show by default; debug and info lines only when asked for
/// (QT_LOGGING_RULES="kelvane.ui.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcUi)

} // namespace Kelvane::Ui
