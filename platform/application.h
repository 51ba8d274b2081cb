#pragma once

#include "executableextension.h"

#include <platform/platform_export.h>

#include <QString>
#include <QStringList>

namespace Kelvane::Platform {

/// What the framework hands to the application it runs.
class KELVANE_PLATFORM_EXPORT ApplicationContext
{
public:
    explicit ApplicationContext(const QStringList& arguments);

    /// The program's arguments, without the program's name.
    QStringList arguments() const { return m_arguments; }

private:
    QStringList m_arguments;
};

/// The program's application: contributed by a bundle to the extension point
/// extensionPointId() with the element "application" and the class name it registered.
/// The framework creates it once all bundles have started, runs start on its own thread
/// and destroys it before it stops the bundles.
class KELVANE_PLATFORM_EXPORT Application : public ExecutableExtension
{
public:
    /// "kelvane.platform.applications".
    static QString extensionPointId();

    /// What start returns to have the program started again once everything has stopped.
    static constexpr int EXIT_RESTART = 23;

    ~Application() override;

    /// Runs the application; the result becomes the process's exit status.
    virtual int start(const ApplicationContext& context) = 0;
    /// Asks a running start to end soon (Framework::stopApplication). May be called from
    /// any thread while start runs, never after start has returned.
    virtual void stop() = 0;
};

} // namespace Kelvane::Platform
