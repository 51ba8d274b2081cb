#pragma once

#include <core/services/services_export.h>

#include <platform/version.h>

#include <QString>

#include <optional>

namespace Kelvane::Core {

/// The version of the program that ran last, read from the version file of the data folder
/// when the object is made. The core bundle's activator holds the one instance of the
/// process (CoreBundleActivator::lastRunVersion); the differ types and the upgrade steps
/// are told it together with the running version. Read-only once made: any thread.
class KELVANE_CORE_SERVICES_EXPORT LastRunVersion
{
public:
    /// Reads the version file of the data folder.
    LastRunVersion();
    /// Reads the given version file.
    explicit LastRunVersion(const QString& versionFile);

    /// The version read from the file; 0.0.0 when there is no file. None when the file
    /// exists but can't be read: that was reported once through ProblemHook, and the
    /// program goes on without knowing which version ran last.
    const std::optional<Platform::Version>& previousVersion() const { return m_previousVersion; }

    /// The version file: a fixed name in the data folder.
    static QString versionFile();

private:
    std::optional<Platform::Version> m_previousVersion;
};

} // namespace Kelvane::Core
