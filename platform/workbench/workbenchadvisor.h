#pragma once

#include <platform/workbench/workbench_export.h>

#include <exception>
#include <memory>

namespace Kelvane::Workbench {

class WindowAdvisor;
class WindowConfigurer;

/// The application's hooks into the workbench as a whole. The workbench calls them on the
/// UI thread: createWindowAdvisor for each window it opens, postStartup once the first
/// window is open, and eventLoopException for a failure that escaped an event handler.
class KELVANE_WORKBENCH_EXPORT WorkbenchAdvisor
{
public:
    WorkbenchAdvisor();
    WorkbenchAdvisor(const WorkbenchAdvisor&) = delete;
    WorkbenchAdvisor& operator=(const WorkbenchAdvisor&) = delete;
    virtual ~WorkbenchAdvisor();

    /// The advisor of a new window; the base gives one that changes nothing.
    virtual std::unique_ptr<WindowAdvisor> createWindowAdvisor(WindowConfigurer& configurer);
    /// A failure that escaped an event handler; the loop goes on. The base logs it as a
    /// warning of "kelvane.workbench" (standard error by default), since the workbench has
    /// no dialog of its own for it.
    virtual void eventLoopException(std::exception_ptr failure);
    /// The workbench has started and its first window is open.
    virtual void postStartup();
};

} // namespace Kelvane::Workbench
