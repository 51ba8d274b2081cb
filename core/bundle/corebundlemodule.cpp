#include "corebundlemodule.h"

#include <core/app/applicationentry.h>

namespace Kelvane::Core {

CoreBundleModule::CoreBundleModule()
{
    registerClass<App::ApplicationEntry>(QStringLiteral("ApplicationEntry"));
}

CoreBundleModule::~CoreBundleModule() = default;

std::vector<CoreBundleActivator::StopStep>
CoreBundleModule::savingSteps(Platform::BundleContext& /*context*/)
{
    // In this order, once their layers exist: save the remembered file lists, store the
    // file associations, store the settings of every differ type in the registry's order.
    return {};
}

} // namespace Kelvane::Core
