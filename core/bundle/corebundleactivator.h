#pragma once

#include <platform/bundleactivator.h>

namespace Kelvane::Core {

/// The root object of the core bundle, which the platform starts before every other
/// bundle and stops after them. It contributes nothing yet.
class CoreBundleActivator : public Platform::BundleActivator
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "corebundle.json")

public:
    CoreBundleActivator();
    ~CoreBundleActivator() override;

    void start(Platform::BundleContext& context) override;
    void stop(Platform::BundleContext& context) override;
};

} // namespace Kelvane::Core
