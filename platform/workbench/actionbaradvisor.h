#pragma once

#include <platform/workbench/workbench_export.h>

class QMenuBar;

namespace Kelvane::Workbench {

class WindowConfigurer;
class WorkbenchWindow;

/// The application's hooks that fill one window's bars, called on the UI thread in this
/// order: makeActions, fillMenuBar, fillCoolBar. The base leaves every bar empty.
class KELVANE_WORKBENCH_EXPORT ActionBarAdvisor
{
public:
    explicit ActionBarAdvisor(WindowConfigurer& configurer);
    ActionBarAdvisor(const ActionBarAdvisor&) = delete;
    ActionBarAdvisor& operator=(const ActionBarAdvisor&) = delete;
    virtual ~ActionBarAdvisor();

    /// Makes the window's actions; give them the window as their parent.
    virtual void makeActions(WorkbenchWindow& window);
    virtual void fillMenuBar(QMenuBar& menuBar);
    /// The cool bar is the window's top tool-bar area: add tool bars with addToolBar.
    virtual void fillCoolBar(WorkbenchWindow& window);

    WindowConfigurer& getActionBarConfigurer() const { return m_configurer; }

private:
    WindowConfigurer& m_configurer;
};

} // namespace Kelvane::Workbench
