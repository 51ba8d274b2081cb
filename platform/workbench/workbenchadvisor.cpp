#include "workbenchadvisor.h"

#include "windowadvisor.h"

#include <cstdio>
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
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        std::fprintf(stderr, "Unhandled failure in the event loop: %s: %s\n", typeid(caught).name(),
                     caught.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled failure in the event loop.\n");
    }
}

void WorkbenchAdvisor::postStartup() { }

} // namespace Kelvane::Workbench
