/*
 * Forwards a bundle's questions to the framework and keeps no copy of the answers, so each call
 * sees the framework's current bundles and registry.
 */
#include "bundlecontext.h"

#include "framework.h"

namespace Kelvane::Platform {

BundleContext::BundleContext(Framework& framework, Bundle& bundle)
    : m_framework(framework)
    , m_bundle(bundle)
{ }

BundleContext::~BundleContext() = default;

std::vector<const Bundle*> BundleContext::bundles() const
{
    return m_framework.bundles();
}

const Bundle* BundleContext::findBundle(const QString& symbolicName) const
{
    return m_framework.findBundle(symbolicName);
}

const ExtensionRegistry& BundleContext::extensionRegistry() const
{
    return m_framework.extensionRegistry();
}

const Bundle& BundleContext::contributor(const Contribution& contribution) const
{
    // A contribution knows its bundle by name alone. Turning a missing bundle into a failure here
    // lets createExecutableExtension use the reference without a null check.
    const Bundle* bundle = findBundle(contribution.contributorName());
    if (!bundle) {
        throw BundleFailure(QStringLiteral("The contributing bundle '%1' is not installed.")
                                .arg(contribution.contributorName()));
    }
    return *bundle;
}

} // namespace Kelvane::Platform
