#pragma once

#include <core/services/plugin/corebundleactivator.h>

#include <vector>

namespace Kelvane::Core {

/// The core bundle's module root: the core bundle's activator with the bundle's metadata.
/// It links every core library, so the stop steps of the layers above the core services
/// are supplied here, and it registers the program's application (App::ApplicationEntry).
class CoreBundleModule : public CoreBundleActivator
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "corebundle.json")

public:
    CoreBundleModule();
    ~CoreBundleModule() override;

    /// Stops the core bundle, then drops the file associations and empties the registries
    /// of differ types and file systems, before the bundles' modules unload.
    void stop(Platform::BundleContext& context) override;

protected:
    std::vector<StopStep> savingSteps(Platform::BundleContext& context) override;
};

} // namespace Kelvane::Core
