#pragma once

#include <platform/workbench/workbench_export.h>

#include <memory>

namespace Kelvane::Workbench {

class ActionBarAdvisor;
class WindowConfigurer;

/// The application's hooks into one workbench window, called on the UI thread in this
/// order: preWindowOpen, createActionBarAdvisor (whose hooks then fill the bars),
/// postWindowOpen; preWindowShellClose whenever the user closes the window.
class KELVANE_WORKBENCH_EXPORT WindowAdvisor
{
public:
    explicit WindowAdvisor(WindowConfigurer& configurer);
    WindowAdvisor(const WindowAdvisor&) = delete;
    WindowAdvisor& operator=(const WindowAdvisor&) = delete;
    virtual ~WindowAdvisor();

    /// Before the window exists: set its size and which bars it shows on the configurer.
    virtual void preWindowOpen();
    /// The advisor that makes the window's actions and fills its menu bar and tool bars.
    virtual std::unique_ptr<ActionBarAdvisor> createActionBarAdvisor(WindowConfigurer& configurer);
    /// The window has been created, filled and shown.
    virtual void postWindowOpen();
    /// The user asks to close the window; false keeps it open. The base allows it.
    virtual bool preWindowShellClose();

    WindowConfigurer& getWindowConfigurer() const { return m_configurer; }

private:
    WindowConfigurer& m_configurer;
};

} // namespace Kelvane::Workbench
