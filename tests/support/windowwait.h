#pragma once

// The blocking waits that only tests use: a test's body runs outside every event loop, where
// waiting for a window the way a modal one is waited for is sound. The product opens its
// windows without waiting and goes on in a slot when they close.

#include <core/services/failures/failures.h>
#include <core/ui/kit/shelldialog.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/kit/windowloop.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>

namespace Kelvane::Testing {

/// Tells once when its window closes (a hide the program asked for, not a minimise by the
/// window system) or goes. A child of the window.
class WindowCloseWatch : public QObject
{
public:
    WindowCloseWatch(QWidget* window, std::function<void()> closed)
        : QObject(window)
        , m_closed(std::move(closed))
    {
        window->installEventFilter(this);
    }
    ~WindowCloseWatch() override { tell(); }
    WindowCloseWatch(const WindowCloseWatch&) = delete;
    WindowCloseWatch& operator=(const WindowCloseWatch&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            tell();
        return false;
    }

private:
    void tell()
    {
        if (!m_closed)
            return;
        std::function<void()> closed = std::move(m_closed);
        m_closed = nullptr;
        closed();
    }

    std::function<void()> m_closed;
};

/// Runs the event loop until the window is closed or deleted; returns at once for a window
/// that is not shown. A wait that starts inside a running event loop is reported first (see
/// WindowLoop). UI thread only.
inline void runUntilClosed(QWidget* window)
{
    Ui::WindowLoop::checkWaitAllowed(window);
    if (!window || !window->isVisible())
        return;
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    new WindowCloseWatch(window, [guard] {
        if (guard)
            guard->quit();
    });
    loop.exec();
}

/// Builds and opens the dialog, then waits until it has closed.
inline void execDialog(Ui::ShellDialog& dialog)
{
    dialog.buildShellDialog();
    runUntilClosed(&dialog);
}

/// Opens a window filled by `contents` (UiKit::openShell) and waits until the user closed it.
/// On the UI thread the wait runs the event loop; another thread waits without a loop of its
/// own while the window runs in the UI thread's loop, which must be running.
inline void execShell(Ui::ShellStyles style, const Ui::UiKit::ShellContents& contents,
                      const Ui::UiKit::FailureHandler& handler)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        throw Core::CoreFailure(QStringLiteral("The user interface is not running."));
    if (QThread::currentThread() == application->thread()) {
        runUntilClosed(Ui::UiKit::openShell(style, contents, handler));
        return;
    }
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    QMetaObject::invokeMethod(
        application,
        [&contents, &handler, style, closed] {
            new WindowCloseWatch(Ui::UiKit::openShell(style, contents, handler),
                                 [closed] { closed->set_value(); });
        },
        Qt::QueuedConnection);
    done.get();
}

/// execShell of a normal window with the printing failure handler.
inline void execShell(const Ui::UiKit::ShellContents& contents)
{
    execShell(Ui::SHELL_TRIM, contents, Ui::UiKit::printingFailureHandler());
}

} // namespace Kelvane::Testing
