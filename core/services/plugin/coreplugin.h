#pragma once

#include <core/services/services_export.h>

#include <atomic>

namespace Kelvane::Platform {
class Bundle;
class BundleContext;
} // namespace Kelvane::Platform

namespace Kelvane::Core {

/// The core bundle's plug-in object of the window layer, made and kept by the core
/// bundle's activator, started with the core bundle and stopped after the core's own stop
/// steps. For now it only knows its bundle while it is started.
class KELVANE_CORE_SERVICES_EXPORT CorePlugin
{
public:
    CorePlugin();
    ~CorePlugin();

    CorePlugin(const CorePlugin&) = delete;
    CorePlugin& operator=(const CorePlugin&) = delete;

    /// Binds the plug-in object to the context's bundle.
    void start(const Platform::BundleContext& context);
    /// Unbinds it.
    void stop(const Platform::BundleContext& context);
    /// The bundle while the plug-in object is started, else null. Any thread.
    const Platform::Bundle* bundle() const { return m_bundle.load(); }

private:
    std::atomic<const Platform::Bundle*> m_bundle = nullptr;
};

} // namespace Kelvane::Core
