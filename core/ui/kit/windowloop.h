#pragma once

#include <core/ui/ui_export.h>

#include <functional>

class QWidget;

namespace Kelvane::Ui {

/// The check of every wait for a window the way a modal window is waited for, with the event
/// loop running until the window closes. Only a caller outside every running event loop may
/// wait so (a program's or a test's main): a wait that starts inside one — in an event
/// handler, in a call another thread made through a blocking queued connection, or inside
/// another nested loop — lets posted events and other threads' requests run under the
/// handler that waits, so it is reported as misplaced. UI thread only.
class KELVANE_CORE_UI_EXPORT WindowLoop
{
public:
    /// Gets the window of a wait that started inside a running event loop.
    using MisplacedWaitHandler = std::function<void(QWidget* window)>;

    WindowLoop() = delete;

    /// Reports the wait for the window to the handler when the calling thread already runs
    /// an event loop. Every blocking form of a dialog or message box calls it before waiting.
    static void checkWaitAllowed(QWidget* window);

    /// How many misplaced waits were reported since the program started.
    static int misplacedWaits();

    /// Replaces the handler of misplaced waits; returns the one it replaced. The default
    /// handler logs a warning; when the environment variable KELVANE_CHECK_WAITS holds the
    /// process's id (each test executable sets it) it ends the process, so that the test
    /// fails.
    static MisplacedWaitHandler setMisplacedWaitHandler(MisplacedWaitHandler handler);
};

} // namespace Kelvane::Ui
