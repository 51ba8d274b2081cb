/*
 * Passes a message for the user to the installed box, or to the problem hook while there is none.
 * One box, kept under a mutex, serves callers on every thread; it is called directly on the
 * application's thread and queued there from others.
 */
#include "comparemessages.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace Kelvane::Compare {

namespace {

std::mutex s_mutex;
CompareMessages::ErrorBox s_box; // guarded by s_mutex

} // namespace

void CompareMessages::setErrorBox(ErrorBox box)
{
    const std::lock_guard lock(s_mutex);
    s_box = std::move(box);
}

void CompareMessages::showErrorBox(const QString& title, const QString& message)
{
    ErrorBox box;
    {
        // Only the copy is made under the lock: s_mutex is not recursive, so a box that sets or
        // shows another one would deadlock if called while it was held.
        const std::lock_guard lock(s_mutex);
        box = s_box;
    }
    if (!box) {
        Core::ProblemHook::report(
            std::make_exception_ptr(Core::CoreFailure(title + QStringLiteral(": ") + message)));
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        box(title, message);
        return;
    }
    // The lambda owns copies of the box and both texts, as the caller's references may be gone
    // when the event loop runs it.
    QMetaObject::invokeMethod(
        application, [box, title, message] { box(title, message); }, Qt::QueuedConnection);
}

} // namespace Kelvane::Compare
