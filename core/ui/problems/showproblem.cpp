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
        // No window to show it under: a window of its own, and the caller waits for it, so
        // that a start-up that cannot go on ends only after the user has read why.
        auto* dialog = new ProblemDialog(nullptr, problem);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ProblemDialog> guard = dialog;
        dialog->buildShellDialog();
        ShellDialog::waitUntilClosed(guard.data());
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
        QPointer<QWidget> guardedParent = parent;
        UiKit::execOnDisplayCallback([&] {
            auto* dialog = new ProblemDialog(guardedParent.data(), problem);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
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
