#pragma once

#include "bundlemanifest.h"
#include "executableextension.h"
#include "failures.h"
#include "version.h"

#include <platform/platform_export.h>

#include <QString>

#include <atomic>
#include <memory>
#include <type_traits>
#include <typeinfo>

class QPluginLoader;

namespace Kelvane::Platform {

class BundleActivator;
class BundleContext;
class Framework;

/// Where a bundle is in its life. A bundle is Installed while its module is not loaded.
enum class BundleState {
    Installed,
    Starting,
    Active,
    Stopping,
    /// Its module could not be loaded or its start failed; its contributions are withdrawn.
    Failed,
};

/// The readable name of a state ("Active").
KELVANE_PLATFORM_EXPORT QString bundleStateName(BundleState state);

/// One installed bundle: a module of the bundle folder whose metadata names it. A bundle
/// is identified by its symbolic name alone, never by the module's file or folder. The
/// framework owns it; the getters may be called from any thread.
class KELVANE_PLATFORM_EXPORT Bundle
{
public:
    ~Bundle();

    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    QString symbolicName() const { return m_manifest.symbolicName(); }
    Version version() const { return m_manifest.version(); }
    /// The metadata the bundle was installed from.
    const BundleManifest& manifest() const { return m_manifest; }
    BundleState state() const { return m_state.load(); }
    /// Why the bundle failed, as it was reported; empty unless the state is Failed.
    QString failure() const;

    /// A new instance of the class the bundle registered under the name, as a T (a base
    /// the caller uses, such as an interface the class implements). The caller owns it and
    /// destroys it before Framework::stop returns, because its code lives in the bundle's
    /// module. Throws BundleFailure when the bundle is not starting, active or stopping,
    /// has no class of that name, or the class is not a T; a failure of the class's
    /// constructor reaches the caller unchanged.
    template<typename T>
    std::unique_ptr<T> createInstance(const QString& className) const
    {
        static_assert(std::has_virtual_destructor_v<T>, "T is deleted through its own type");
        std::unique_ptr<ExecutableExtension> instance = createExtension(className);
        if (!dynamic_cast<T*>(instance.get()))
            throw notOfType(className, typeid(T));
        return std::unique_ptr<T>(dynamic_cast<T*>(instance.release()));
    }

    /// createInstance for the root type of contributed classes.
    std::unique_ptr<ExecutableExtension> createExtension(const QString& className) const;

private:
    friend class Framework;

    Bundle(Framework& framework, std::unique_ptr<QPluginLoader> loader,
           const BundleManifest& manifest);

    BundleContext& context() { return *m_context; }
    QString modulePath() const;
    /// Loads the module and finds its activator; throws BundleFailure when it can't.
    void load();
    /// Runs the activator's start; its failure reaches the caller.
    void start();
    /// Runs the activator's stop; its failure reaches the caller, the bundle stays loaded.
    void stop();
    /// Drops the factories and the activator, then unloads the module.
    void unload();
    /// Unloads what was loaded and records why the bundle failed.
    void fail(const QString& reason);

    BundleFailure notOfType(const QString& className, const std::type_info& type) const;

    BundleManifest m_manifest;
    std::unique_ptr<QPluginLoader> m_loader;
    std::unique_ptr<BundleContext> m_context;
    BundleActivator* m_activator = nullptr; // owned by the module's plugin loader
    QString m_failure; // written before the state becomes Failed
    std::atomic<BundleState> m_state = BundleState::Installed;
};

} // namespace Kelvane::Platform
