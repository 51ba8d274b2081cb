#pragma once

#include <platform/platform_export.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Kelvane::Platform {

class Bundle;
class ExtensionRegistry;

/// The module platform of one process: finds the bundles of the bundle folder, starts them
/// (the core bundle first, the others by symbolic name), runs the contributed application
/// and stops the bundles in reverse order.
///
/// A module that is not a usable bundle, and a bundle that fails to load, start or stop,
/// is reported once as a warning of the logging category "kelvane.platform"; the other
/// bundles go on. Construction, start, runApplication and stop happen on one thread, the
/// program's main thread; stopApplication and the getters may be called from any thread.
class KELVANE_PLATFORM_EXPORT Framework
{
public:
    /// The exit status when the application can't run or fails with an exception.
    static constexpr int failureExitCode = 1;

    /// "kelvane.core": the symbolic name of the bundle that starts first and stops last.
    static QString coreBundleName();
    /// The installation's bundle folder: lib/kelvane/bundles beside the folder of the
    /// running executable (found through the system, never through the working folder or
    /// the program's arguments); the same in a build tree and an installation.
    static QString installedBundleFolder();

    /// Reads the metadata of every module in the folder without loading code. Throws
    /// InvalidArgument for a relative folder, which would depend on the working folder.
    explicit Framework(const QString& bundleFolder);
    /// Stops the bundles when stop was not called.
    ~Framework();

    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    QString bundleFolder() const;
    /// Every installed bundle, by symbolic name; the framework owns them.
    std::vector<const Bundle*> bundles() const;
    /// The installed bundle with that symbolic name; null when there is none.
    const Bundle* findBundle(const QString& symbolicName) const;
    const ExtensionRegistry& extensionRegistry() const;

    /// Loads and starts every bundle. A second start throws InvalidArgument.
    void start();
    /// Creates the contributed application and runs its start with the arguments; returns
    /// its exit status. With no application contributed it returns 0 at once; when several
    /// are, it reports that and runs the first in the registry's order. It returns
    /// failureExitCode, after reporting why, when the core bundle is not active, the
    /// application can't be created or its start throws. The application is destroyed
    /// before this returns. Throws InvalidArgument before start.
    int runApplication(const QStringList& arguments);
    /// Asks the running application to end (Application::stop); does nothing when none
    /// runs. Any thread.
    void stopApplication();
    /// Stops the started bundles in reverse order, then drops their factories and unloads
    /// their modules: until the last stop has returned, every module is still loaded, so
    /// the core bundle can still use what the others contributed while it stops.
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kelvane::Platform
