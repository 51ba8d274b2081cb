#include "uiapplication.h"

#include "showproblem.h"

#include <mutex>

namespace Kelvane::Ui {

namespace {

std::mutex s_handlerMutex;
UiApplication::FailureHandler s_handler; // guarded by s_handlerMutex

} // namespace

UiApplication::UiApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{ }

UiApplication::~UiApplication() = default;

bool UiApplication::notify(QObject* receiver, QEvent* event)
{
    // Caught here rather than through deliverSafely: every event passes this way, and a
    // std::function around the delivery would cost an allocation each time.
    std::exception_ptr failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        failure = std::current_exception();
    }
    postEscaped(failure);
    return false;
}

void UiApplication::setFailureHandler(FailureHandler handler)
{
    const std::lock_guard lock(s_handlerMutex);
    s_handler = std::move(handler);
}

bool UiApplication::deliverSafely(const std::function<bool()>& delivery)
{
    std::exception_ptr failure;
    try {
        return delivery();
    } catch (...) {
        failure = std::current_exception();
    }
    postEscaped(failure);
    return false;
}

void UiApplication::postEscaped(std::exception_ptr failure)
{
    // The failure escaped a paint, close or event-filter handler, or any other: the problem
    // dialog (which may wait for the user) is shown from the event loop, after the delivery,
    // so that no event loop runs inside the handler.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QCoreApplication::closingDown()) {
        handleEscaped(failure);
        return;
    }
    QMetaObject::invokeMethod(
        application, [failure] { handleEscaped(failure); }, Qt::QueuedConnection);
}

// Called outside the catch handler: showing may run an event loop of its own.
void UiApplication::handleEscaped(std::exception_ptr failure)
{
    FailureHandler handler;
    {
        const std::lock_guard lock(s_handlerMutex);
        handler = s_handler;
    }
    if (!handler) {
        showProblem(failure);
        return;
    }
    try {
        handler(failure);
    } catch (...) {
        showProblem(failure);
        showProblem(std::current_exception());
    }
}

} // namespace Kelvane::Ui
