#pragma once

#include <core/app/app_export.h>

#include <platform/application.h>

#include <mutex>

namespace Kelvane::Workbench {
class Workbench;
} // namespace Kelvane::Workbench

namespace Kelvane::App {

/// The application of Kelvane-desktop, which the core bundle contributes and the platform
/// runs once every bundle has started. Its start runs on the program's main thread, which
/// becomes the UI thread: it opens the main window and returns when the window closes.
class KELVANE_CORE_APP_EXPORT ApplicationEntry : public Platform::Application
{
public:
    /// What start returns after a normal end.
    static constexpr int EXIT_OK = 0;
    /// What start returns when the workbench closed to be started again.
    static constexpr int EXIT_RESTART = 23;

    ApplicationEntry();
    ~ApplicationEntry() override;

    /// Runs the workbench window (runWorkbench) and returns its result.
    int start(const Platform::ApplicationContext& context) override;
    /// Closes the running workbench on the UI thread and returns once that has run, or once
    /// the workbench has gone meanwhile. Any thread. Without a running workbench: an
    /// UncheckedFailure.
    void stop() override;

    /// Creates the display (the application object) and the core's shared images, runs the
    /// workbench until it closes, and disposes of the display, also when the run fails.
    /// EXIT_RESTART when the workbench closed asking for a restart, else EXIT_OK. On the
    /// thread that is to be the UI thread, with no application object yet.
    int runWorkbench();

private:
    std::mutex m_mutex;
    Workbench::Workbench* m_workbench = nullptr; // guarded by m_mutex; while it runs
};

} // namespace Kelvane::App
