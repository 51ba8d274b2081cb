#pragma once

#include <core/ui/ui_export.h>

class QWidget;

namespace Kelvane::Ui {

/// Waiting for a window the way a modal window is waited for: the event loop runs until the
/// window closes. Both the UI kit's whole-window runs and the dialogs wait this way. UI
/// thread only.
class KELVANE_CORE_UI_EXPORT WindowLoop
{
public:
    WindowLoop() = delete;

    /// Runs the event loop until the window is closed (hidden by the program, not minimised
    /// by the window system) or deleted; returns at once for a window that is not shown.
    static void runUntilClosed(QWidget* window);
};

} // namespace Kelvane::Ui
