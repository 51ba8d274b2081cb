#pragma once

// Helpers of the UI tests: work on a thread of its own while the UI thread runs its event
// loop, windows made active, and a fixture that leaves no window behind.

#include <core/ui/kit/shelldialog.h>

#include <tests/support/modalanswerer.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>

namespace Kelvane::Ui::Testing {

/// Runs the work on a thread of its own and keeps the UI thread's event loop running until
/// the work has ended; a failure of the work is thrown here.
inline void runOffUiThread(const std::function<void()>& work)
{
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

/// Shows the window and waits until the window system has made it the active one.
inline bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

/// The visible top-level windows of type T.
template<typename T>
QList<T*> visibleWindows()
{
    QList<T*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* typed = qobject_cast<T*>(window); typed && typed->isVisible())
            found << typed;
    }
    return found;
}

/// Runs the action on the first visible top-level window of type T once it exists, inside
/// whatever event loop is running then.
template<typename T>
void whenWindowShown(std::function<void(T*)> action, int attempts = 10000)
{
    QTimer::singleShot(0, qApp, [action = std::move(action), attempts]() mutable {
        const QList<T*> windows = visibleWindows<T>();
        if (!windows.isEmpty()) {
            action(windows.first());
            return;
        }
        if (attempts > 0)
            whenWindowShown<T>(std::move(action), attempts - 1);
    });
}

/// Deletes the dialogs and self-deleting windows a test left open.
class UiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<ShellDialog*>(window) || window->testAttribute(Qt::WA_DeleteOnClose))
                delete window;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace Kelvane::Ui::Testing
