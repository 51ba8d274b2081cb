/*
 * Flattens the bundles' contributions into one list at construction, ordered by symbolic name;
 * afterwards that list is only filtered by queries or shrunk by withdrawals. Both take the same
 * mutex, so a concurrent query sees a failing bundle's contributions either all present or all
 * gone.
 */
#include "extensionregistry.h"

#include "bundlemanifest.h"

#include <algorithm>

namespace Kelvane::Platform {

ExtensionRegistry::ExtensionRegistry(const QList<BundleManifest>& manifests)
{
    QList<BundleManifest> sorted = manifests;
    // Code-unit order of the names, so that no locale changes what a registry lists first.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const BundleManifest& left, const BundleManifest& right) {
            return QString::compare(left.symbolicName(), right.symbolicName(), Qt::CaseSensitive)
                < 0;
        });
    for (const BundleManifest& manifest : std::as_const(sorted))
        m_contributions.append(manifest.contributions());
}

ExtensionRegistry::~ExtensionRegistry() = default;

QList<Contribution> ExtensionRegistry::contributions(const QString& extensionPointId) const
{
    const std::lock_guard lock(m_mutex);
    // Filled with copies, so the result stays usable after the lock is released and after a later
    // withdraw.
    QList<Contribution> found;
    for (const Contribution& contribution : m_contributions) {
        if (contribution.extensionPointId() == extensionPointId)
            found.append(contribution);
    }
    return found;
}

void ExtensionRegistry::withdraw(const QString& symbolicName)
{
    const std::lock_guard lock(m_mutex);
    // The remaining entries keep their order; a name without contributions removes nothing.
    m_contributions.removeIf([&symbolicName](const Contribution& contribution) {
        return contribution.contributorName() == symbolicName;
    });
}

} // namespace Kelvane::Platform
