#pragma once

#include <core/ui/ui_export.h>

#include <QApplication>

#include <exception>
#include <functional>

namespace Kelvane::Ui {

/// The application object of Kelvane: a QApplication whose event delivery lets no failure
/// cross the event loop. A failure that escapes an event handler goes to the failure
/// handler (showProblem unless another is set) and the loop goes on.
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
    /// Runs one delivery; a failure that escapes it goes to the failure handler, and the
    /// delivery counts as not handled (false).
    static bool deliverSafely(const std::function<bool()>& delivery);

private:
    /// Hands a failure that escaped a delivery to the failure handler.
    static void handleEscaped(std::exception_ptr failure);
};

} // namespace Kelvane::Ui
