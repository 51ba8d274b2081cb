#include "windowloop.h"

#include <core/ui/uilogging.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdlib>

namespace Kelvane::Ui {

namespace {

std::atomic<int> s_misplacedWaits {0};

void reportMisplacedWait(QWidget* window)
{
    qCWarning(lcUi) << "A blocking wait for the window"
                    << (window ? window->windowTitle() : QString())
                    << "started inside a running event loop.";
    // Only the process that asked for the check ends, not a program it started.
    if (qEnvironmentVariable("KELVANE_CHECK_WAITS")
        == QString::number(QCoreApplication::applicationPid()))
        std::abort();
}

WindowLoop::MisplacedWaitHandler& misplacedWaitHandler()
{
    static WindowLoop::MisplacedWaitHandler handler = reportMisplacedWait;
    return handler;
}

/// Ends an event loop when its window closes (a hide that the program asked for, not a
/// minimise by the window system) or is deleted.
class CloseWatcher : public QObject
{
public:
    CloseWatcher(QWidget* window, QEventLoop& loop)
        : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

void WindowLoop::runUntilClosed(QWidget* window)
{
    checkWaitAllowed(window);
    if (!window || !window->isVisible())
        return;
    QEventLoop loop;
    CloseWatcher watcher(window, loop);
    loop.exec();
}

void WindowLoop::checkWaitAllowed(QWidget* window)
{
    if (QThread::currentThread()->loopLevel() == 0)
        return;
    ++s_misplacedWaits;
    if (const MisplacedWaitHandler& handler = misplacedWaitHandler())
        handler(window);
}

int WindowLoop::misplacedWaits()
{
    return s_misplacedWaits;
}

WindowLoop::MisplacedWaitHandler WindowLoop::setMisplacedWaitHandler(MisplacedWaitHandler handler)
{
    MisplacedWaitHandler previous = std::move(misplacedWaitHandler());
    misplacedWaitHandler() = std::move(handler);
    return previous;
}

} // namespace Kelvane::Ui
