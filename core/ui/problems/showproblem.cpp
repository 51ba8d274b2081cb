#include "showproblem.h"

#include "problemdialog.h"
#include "problemtext.h"

#include <core/services/failures/problemhook.h>
#include <core/ui/kit/uikit.h>

#include <QApplication>
#include <QPointer>
#include <QThread>

namespace Kelvane::Ui {

namespace {

QWidget* topmostWindow(QWidget* window)
{
    QWidget* top = window->window();
    while (QWidget* parent = top->parentWidget())
        top = parent->window();
    return top;
}

void openUnder(QWidget* parent, const std::exception_ptr& problem)
{
    auto* dialog = new ProblemDialog(parent, problem);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->buildShellDialog();
}

} // namespace

void showProblem(std::exception_ptr problem)
{
    try {
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!application) {
            printFailureTrace(problem);
            return;
        }
        if (QThread::currentThread() != application->thread()) {
            QMetaObject::invokeMethod(
                application, [problem] { showProblem(problem); }, Qt::QueuedConnection);
            return;
        }
        if (QWidget* active = QApplication::activeWindow()) {
            showProblemUnder(topmostWindow(active), problem);
            return;
        }
        // No window to show it under: a window of its own. Nobody waits for it: a wait here
        // would run the event loop inside whatever handler reported the problem.
        openUnder(nullptr, problem);
    } catch (...) {
        // The way failures are shown must not fail itself: both go to standard error.
        printFailureTrace(problem);
        printFailureTrace(std::current_exception());
    }
}

void showProblemUnder(QWidget* parent, std::exception_ptr problem)
{
    if (!parent) {
        showProblem(std::move(problem));
        return;
    }
    try {
        if (QThread::currentThread() == parent->thread()) {
            openUnder(parent, problem);
            return;
        }
        // Handed to the window's thread without waiting for it; once the window is gone the
        // problem is shown on its own.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guardedParent = QPointer<QWidget>(parent), problem] {
                if (guardedParent)
                    showProblemUnder(guardedParent.data(), problem);
                else
                    showProblem(problem);
            },
            Qt::QueuedConnection);
    } catch (...) {
        printFailureTrace(problem);
        printFailureTrace(std::current_exception());
    }
}

void installProblemHook()
{
    Core::ProblemHook::install([](std::exception_ptr problem) { showProblem(std::move(problem)); });
}

} // namespace Kelvane::Ui
