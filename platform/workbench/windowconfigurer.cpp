/*
 * Binds window settings to their workbench; the in-class defaults supply the rest.
 */
#include "windowconfigurer.h"

namespace Kelvane::Workbench {

WindowConfigurer::WindowConfigurer(Workbench& workbench)
    : m_workbench(workbench)
{ }

WindowConfigurer::~WindowConfigurer() = default;

} // namespace Kelvane::Workbench
