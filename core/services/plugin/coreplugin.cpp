#include "coreplugin.h"

#include <platform/bundlecontext.h>

namespace Kelvane::Core {

CorePlugin::CorePlugin() = default;

CorePlugin::~CorePlugin() = default;

void CorePlugin::start(const Platform::BundleContext& context)
{
    m_bundle.store(&context.bundle());
}

void CorePlugin::stop(const Platform::BundleContext& /*context*/)
{
    m_bundle.store(nullptr);
}

} // namespace Kelvane::Core
