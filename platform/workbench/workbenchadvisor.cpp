/*
 * Provides the default application hooks: a plain WindowAdvisor for a window, nothing after
 * startup, and a log line for an escaped failure.
 */
#include "workbenchadvisor.h"

#include "windowadvisor.h"
#include "workbenchlogging.h"

#include <QString>

#include <typeinfo>

namespace Kelvane::Workbench {

WorkbenchAdvisor::WorkbenchAdvisor() = default;

WorkbenchAdvisor::~WorkbenchAdvisor() = default;

std::unique_ptr<WindowAdvisor> WorkbenchAdvisor::createWindowAdvisor(WindowConfigurer& configurer)
{
    return std::make_unique<WindowAdvisor>(configurer);
}

void WorkbenchAdvisor::eventLoopException(std::exception_ptr failure)
{
    // Rethrowing is the way to get at the exception's type and text; a null pointer throws nothing
    // and logs nothing.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        // Both values go into one arg call, so a "%1" inside the exception's text is not replaced.
        qCWarning(lcWorkbench).noquote()
            << QStringLiteral("Unhandled failure in the event loop: %1: %2")
                   .arg(QString::fromLatin1(typeid(caught).name()),
                        QString::fromLocal8Bit(caught.what()));
    } catch (...) {
        qCWarning(lcWorkbench) << "Unhandled failure in the event loop.";
    }
}

void WorkbenchAdvisor::postStartup() { }

} // namespace Kelvane::Workbench
