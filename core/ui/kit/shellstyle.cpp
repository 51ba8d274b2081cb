/*
 * Translates a shell style into Qt window flags and modality, and locks the size of shells that
 * may not be resized.
 */
#include "shellstyle.h"

#include <QWidget>

namespace Kelvane::Ui {

void applyShellStyle(QWidget& shell, ShellStyles style)
{
    Qt::WindowFlags flags = shell.parentWidget() ? Qt::Dialog : Qt::Window;
    // Turns off the default decorations, so the hints added below decide which ones are requested.
    flags |= Qt::CustomizeWindowHint;
    if (style.testFlag(ShellStyle::Title))
        flags |= Qt::WindowTitleHint;
    if (style.testFlag(ShellStyle::Close))
        flags |= Qt::WindowCloseButtonHint;
    if (style.testFlag(ShellStyle::Minimize))
        flags |= Qt::WindowMinimizeButtonHint;
    if (style.testFlag(ShellStyle::Maximize))
        flags |= Qt::WindowMaximizeButtonHint;
    // Setting the flags hides a visible widget, so apply the style before showing the shell.
    shell.setWindowFlags(flags);
    shell.setWindowModality(style.testFlag(ShellStyle::ApplicationModal) ? Qt::ApplicationModal
                                                                         : Qt::NonModal);
}

void fixSizeUnlessResizable(QWidget& shell, ShellStyles style)
{
    if (!style.testFlag(ShellStyle::Resize))
        shell.setFixedSize(shell.size());
}

} // namespace Kelvane::Ui
