#pragma once

#include <core/ui/ui_export.h>

#include <QFlags>

class QWidget;

namespace Kelvane::Ui {

/// The decorations and modality of a top-level window.
enum class ShellStyle {
    Title = 0x01,
    Close = 0x02,
    Minimize = 0x04,
    Maximize = 0x08,
    Resize = 0x10,
    ApplicationModal = 0x20,
};
Q_DECLARE_FLAGS(ShellStyles, ShellStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(ShellStyles)

/// A normal window: title, close, minimise and maximise boxes, resizable.
inline constexpr ShellStyles SHELL_TRIM = ShellStyles(ShellStyle::Title) | ShellStyle::Close
    | ShellStyle::Minimize | ShellStyle::Maximize | ShellStyle::Resize;

/// Makes `shell` a window (a dialog window when it has a parent) with the style's
/// decorations and modality.
KELVANE_CORE_UI_EXPORT void applyShellStyle(QWidget& shell, ShellStyles style);
/// Fixes the size of a shell whose style does not allow resizing; call once it has its size.
KELVANE_CORE_UI_EXPORT void fixSizeUnlessResizable(QWidget& shell, ShellStyles style);

} // namespace Kelvane::Ui
