/*
 * Gives the advisor's hooks empty bodies, so a subclass overrides only those it needs; the
 * configurer is held by reference and must outlive the advisor.
 */
#include "actionbaradvisor.h"

namespace Kelvane::Workbench {

ActionBarAdvisor::ActionBarAdvisor(WindowConfigurer& configurer)
    : m_configurer(configurer)
{ }

ActionBarAdvisor::~ActionBarAdvisor() = default;

void ActionBarAdvisor::makeActions(WorkbenchWindow& /*window*/) { }

void ActionBarAdvisor::fillMenuBar(QMenuBar& /*menuBar*/) { }

void ActionBarAdvisor::fillCoolBar(WorkbenchWindow& /*window*/) { }

} // namespace Kelvane::Workbench
