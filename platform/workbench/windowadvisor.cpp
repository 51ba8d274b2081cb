/*
 * Supplies the default answers to a window's hooks: the open hooks do nothing, closing is agreed
 * to, and the bars get a plain ActionBarAdvisor, so a subclass overrides just what it needs.
 */
#include "windowadvisor.h"

#include "actionbaradvisor.h"

namespace Kelvane::Workbench {

WindowAdvisor::WindowAdvisor(WindowConfigurer& configurer)
    : m_configurer(configurer)
{ }

WindowAdvisor::~WindowAdvisor() = default;

void WindowAdvisor::preWindowOpen() { }

std::unique_ptr<ActionBarAdvisor>
WindowAdvisor::createActionBarAdvisor(WindowConfigurer& configurer)
{
    return std::make_unique<ActionBarAdvisor>(configurer);
}

void WindowAdvisor::postWindowOpen() { }

bool WindowAdvisor::preWindowShellClose()
{
    return true;
}

} // namespace Kelvane::Workbench
