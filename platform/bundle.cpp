/*
 * Carries one bundle module through its life. load finds the activator in the module, start and
 * stop run that activator between state changes, and unload drops its factories before the code
 * goes away. While the bundle is starting, active or stopping, createExtension makes instances
 * from those factories. load has to succeed before start, which uses the activator without a
 * check. Other threads may read the atomic state meanwhile.
 */
#include "bundle.h"

#include "bundleactivator.h"
#include "bundlecontext.h"
#include "moduledependencies.h"

#include <QPluginLoader>

#include <cxxabi.h>

#include <cstdlib>

namespace Kelvane::Platform {

namespace {

// The demangler allocates its result with malloc, hence the free, which also accepts the null of a
// failed call; the raw type name then stands in.
QString readableTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

} // namespace

QString bundleStateName(BundleState state)
{
    // Without a default case a compiler can warn about a state that has no name; the throw is left
    // for values outside the enum.
    switch (state) {
    case BundleState::Installed:
        return QStringLiteral("Installed");
    case BundleState::Starting:
        return QStringLiteral("Starting");
    case BundleState::Active:
        return QStringLiteral("Active");
    case BundleState::Stopping:
        return QStringLiteral("Stopping");
    case BundleState::Failed:
        return QStringLiteral("Failed");
    }
    throw InvalidArgument(QStringLiteral("Unknown bundle state '%1'").arg(static_cast<int>(state)));
}

Bundle::Bundle(Framework& framework, std::unique_ptr<QPluginLoader> loader,
               const BundleManifest& manifest)
    : m_manifest(manifest)
    , m_loader(std::move(loader))
    , m_context(new BundleContext(framework, *this))
{ }

Bundle::~Bundle()
{
    // QPluginLoader's own destructor would leave the module in memory.
    unload();
}

QString Bundle::failure() const
{
    // The state is read first, because the reason is complete once the state says Failed.
    return state() == BundleState::Failed ? m_failure : QString();
}

std::unique_ptr<ExecutableExtension> Bundle::createExtension(const QString& className) const
{
    // Read once, so that the check and the message agree even if the state changes meanwhile.
    // Starting and Stopping pass too, so an activator can create its own classes within its start
    // and stop.
    const BundleState current = state();
    if (current != BundleState::Starting && current != BundleState::Active
        && current != BundleState::Stopping) {
        throw BundleFailure(QStringLiteral("The bundle '%1' is not active (%2), so it can't "
                                           "create an instance of '%3'.")
                                .arg(symbolicName(), bundleStateName(current), className));
    }
    const BundleActivator::Factory* factory = m_activator->factory(className);
    if (!factory) {
        throw BundleFailure(QStringLiteral("The bundle '%1' has no class named '%2'.")
                                .arg(symbolicName(), className));
    }
    std::unique_ptr<ExecutableExtension> instance = (*factory)();
    // A factory is any callable and may return null; unchecked, createInstance would report that
    // as a class of the wrong type.
    if (!instance) {
        throw BundleFailure(QStringLiteral("The bundle '%1' made no instance of '%2'.")
                                .arg(symbolicName(), className));
    }
    return instance;
}

BundleFailure Bundle::notOfType(const QString& className, const std::type_info& type) const
{
    return BundleFailure(QStringLiteral("The class '%1' of the bundle '%2' is not a '%3'.")
                             .arg(className, symbolicName(), readableTypeName(type)));
}

QString Bundle::modulePath() const
{
    return m_loader->fileName();
}

void Bundle::load()
{
    // A module bound whole as it loads is refused for a missing symbol. The libraries it
    // needs are loaded before it and bound as their functions are first called: bound
    // whole, their trees (tens of thousands of symbols, most never called in a run) would
    // be looked up before the window shows.
    if (m_loader->loadHints() & QLibrary::ResolveAllSymbolsHint)
        loadModuleDependencies(m_loader->fileName());
    if (!m_loader->load())
        throw BundleFailure(m_loader->errorString());
    // The root object's constructor is the bundle's code: it may throw.
    QObject* root = m_loader->instance();
    // A module without a root object gives null here, and qobject_cast passes null on, so both
    // cases end in the refusal below.
    m_activator = qobject_cast<BundleActivator*>(root);
    if (!m_activator) {
        m_loader->unload();
        throw BundleFailure(QStringLiteral("Its root object is not a bundle activator."));
    }
}

void Bundle::start()
{
    // If the activator throws, the state stays Starting until fail or unload changes it.
    m_state = BundleState::Starting;
    m_activator->start(*m_context);
    m_state = BundleState::Active;
}

void Bundle::stop()
{
    // Stays Stopping after the activator returns; unload sets it back to Installed.
    m_state = BundleState::Stopping;
    m_activator->stop(*m_context);
}

void Bundle::unload()
{
    // Destroying a factory can run code of the module, so the table is emptied while the module is
    // still loaded. With the pointer cleared, a second unload, such as the destructor's after
    // fail, skips this step.
    if (m_activator) {
        m_activator->clearFactories();
        m_activator = nullptr;
    }
    // Deletes the root object, then unloads the module.
    if (m_loader->isLoaded())
        m_loader->unload();
    // A failed bundle stays Failed, so its reason can still be read.
    if (m_state != BundleState::Failed)
        m_state = BundleState::Installed;
}

void Bundle::fail(const QString& reason)
{
    // Comes first because unload sets the state to Installed: a failed start goes from Starting
    // through Installed to Failed.
    unload();
    m_failure = reason;
    m_state = BundleState::Failed;
}

} // namespace Kelvane::Platform
