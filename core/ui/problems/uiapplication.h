#pragma once

#include <core/ui/ui_export.h>

#include <QApplication>

#include <exception>
#include <functional>

namespace Kelvane::Ui {

/// The application object of Kelvane: a QApplication whose event delivery lets no failure
/// cross the event loop. A failure that escapes an event handler goes to the failure
/// handler (showProblem unless another is set) and the loop goes on. The handler runs from
/// the event loop after the delivery has ended, never inside the handler that failed.
class KELVANE_CORE_UI_EXPORT UiApplication : public QApplication
{
    Q_OBJECT

public:
    using FailureHandler = std::function<void(std::exception_ptr)>;

    UiApplication(int& argc, char** argv);
    ~UiApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    /// Where escaped failures go (for the workbench's event-loop hook); an empty handler
    /// restores showProblem. Any thread.
    static void setFailureHandler(FailureHandler handler);
    /// Runs one delivery; a failure that escapes it goes to the failure handler (posted to
    /// the UI thread's event loop), and the delivery counts as not handled (false).
    static bool deliverSafely(const std::function<bool()>& delivery);

private:
    /// Posts the failure to the failure handler; at once when no event loop will run again.
    static void postEscaped(std::exception_ptr failure);
    /// Hands a failure that escaped a delivery to the failure handler.
    static void handleEscaped(std::exception_ptr failure);
};

} // namespace Kelvane::Ui
