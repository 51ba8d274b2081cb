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
    return deliverSafely([this, receiver, event] { return QApplication::notify(receiver, event); });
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
    // Shown outside the handler: showing may run an event loop of its own.
    FailureHandler handler;
    {
        const std::lock_guard lock(s_handlerMutex);
        handler = s_handler;
    }
    if (!handler) {
        showProblem(failure);
        return false;
    }
    try {
        handler(failure);
    } catch (...) {
        showProblem(failure);
        showProblem(std::current_exception());
    }
    return false;
}

} // namespace Kelvane::Ui
