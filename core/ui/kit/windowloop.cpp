/*
 * Detects blocking waits that start while the calling thread already runs an event loop, counts
 * them and passes the window to a replaceable handler. The count and the handler are shared by the
 * whole process.
 */
#include "windowloop.h"

#include <core/ui/uilogging.h>

#include <QCoreApplication>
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
    // Created on first use, so a handler can be set or called even during static initialisation.
    static WindowLoop::MisplacedWaitHandler handler = reportMisplacedWait;
    return handler;
}

} // namespace

void WindowLoop::checkWaitAllowed(QWidget* window)
{
    // Level 0 means no event loop is running on this thread; from 1 upwards the wait would be
    // nested.
    if (QThread::currentThread()->loopLevel() == 0)
        return;
    // Counted before the handler runs, so an empty handler still leaves a trace in the count.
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
