#include "corebundlemodule.h"

namespace Kelvane::Core {

CoreBundleModule::CoreBundleModule() = default;

CoreBundleModule::~CoreBundleModule() = default;

std::vector<CoreBundleActivator::StopStep>
CoreBundleModule::savingSteps(Platform::BundleContext& /*context*/)
{
    // In this order, once their layers exist: save the remembered file lists, store the
    // file associations, store the settings of every differ type in the registry's order.
    return {};
}

} // namespace Kelvane::Core
