/*
 * Gives the core bundle an activator whose start and stop do nothing and ignore their context.
 */
#include "corebundleactivator.h"

namespace Kelvane::Core {

CoreBundleActivator::CoreBundleActivator() = default;

CoreBundleActivator::~CoreBundleActivator() = default;

void CoreBundleActivator::start(Platform::BundleContext& /*context*/) { }

void CoreBundleActivator::stop(Platform::BundleContext& /*context*/) { }

} // namespace Kelvane::Core
