#pragma once

#include "contribution.h"

#include <platform/platform_export.h>

#include <QList>
#include <QString>

#include <mutex>

namespace Kelvane::Platform {

class BundleManifest;

/// Every contribution that the installed bundles declare in their metadata, read without
/// loading code. Answers in a fixed order: by the contributing bundle's symbolic name,
/// then in the bundle's declaration order. A bundle that fails to load or start has its
/// contributions withdrawn. Safe to read from any thread.
class KELVANE_PLATFORM_EXPORT ExtensionRegistry
{
public:
    /// The contributions of the given bundles; their symbolic names are unique.
    explicit ExtensionRegistry(const QList<BundleManifest>& manifests);
    ~ExtensionRegistry();

    ExtensionRegistry(const ExtensionRegistry&) = delete;
    ExtensionRegistry& operator=(const ExtensionRegistry&) = delete;

    /// The contributions to the extension point; empty for an unknown point.
    QList<Contribution> contributions(const QString& extensionPointId) const;

private:
    friend class Framework;
    /// Drops the contributions of a bundle that failed.
    void withdraw(const QString& symbolicName);

    mutable std::mutex m_mutex;
    QList<Contribution> m_contributions; // guarded by m_mutex
};

} // namespace Kelvane::Platform
