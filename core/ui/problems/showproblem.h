#pragma once

#include <core/ui/ui_export.h>

#include <exception>

class QWidget;

namespace Kelvane::Ui {

/// Shows a failure to the user in a ProblemDialog. Any thread; throws nothing.
/// - Off the UI thread: posts the work to the UI thread and returns at once.
/// - On the UI thread with an active window: opens the dialog under the topmost window
///   above the active one and returns with the dialog open.
/// - On the UI thread with no active window: opens the dialog as a window of its own and
///   returns with it open. It never ends the application.
/// Without an application object (no display at all) the failure goes to standard error.
KELVANE_CORE_UI_EXPORT void showProblem(std::exception_ptr problem);

/// Shows the failure in a ProblemDialog under `parent`. On the UI thread it returns with
/// the dialog open; any other thread posts the work to the UI thread and returns at once.
/// A null parent shows it as showProblem does.
KELVANE_CORE_UI_EXPORT void showProblemUnder(QWidget* parent, std::exception_ptr problem);

/// Makes the core's ProblemHook show every failure it gets through showProblem, in place of
/// the standard-error default. The application calls it once at start.
KELVANE_CORE_UI_EXPORT void installProblemHook();

} // namespace Kelvane::Ui
