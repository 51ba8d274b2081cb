#pragma once

#include "bundle.h"
#include "contribution.h"
#include "failures.h"

#include <platform/platform_export.h>

#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::Platform {

class ExtensionRegistry;
class Framework;

/// A bundle's view of the framework, handed to its activator's start and stop: its own
/// bundle, the installed bundles and the extension registry. The framework owns it; it
/// stays valid until the framework is destroyed. May be read from any thread.
class KELVANE_PLATFORM_EXPORT BundleContext
{
public:
    ~BundleContext();

    BundleContext(const BundleContext&) = delete;
    BundleContext& operator=(const BundleContext&) = delete;

    /// The bundle this context belongs to.
    const Bundle& bundle() const { return m_bundle; }
    /// Every installed bundle (including failed ones), by symbolic name.
    std::vector<const Bundle*> bundles() const;
    /// The installed bundle with that symbolic name; null when there is none.
    const Bundle* findBundle(const QString& symbolicName) const;
    const ExtensionRegistry& extensionRegistry() const;

    /// A new instance of the class that the contribution names, made by its contributing
    /// bundle, as a T. Ownership and failures as Bundle::createInstance; also a
    /// BundleFailure when the contributing bundle is not installed.
    template<typename T>
    std::unique_ptr<T> createExecutableExtension(const Contribution& contribution) const
    {
        return contributor(contribution).createInstance<T>(contribution.className());
    }

private:
    friend class Bundle;

    BundleContext(Framework& framework, Bundle& bundle);

    const Bundle& contributor(const Contribution& contribution) const;

    Framework& m_framework;
    Bundle& m_bundle;
};

} // namespace Kelvane::Platform
