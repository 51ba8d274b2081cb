#pragma once

#include "bundlemanifest.h" // KELVANE_BUNDLE_IID, for every bundle
#include "executableextension.h"

#include <platform/platform_export.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace Kelvane::Platform {

class BundleContext;

/// The root object of every bundle module: the framework starts and stops the bundle
/// through it, and it holds the bundle's table of factories, one per contributed class
/// name. A bundle declares it as
///
///     class TextBundle : public Kelvane::Platform::BundleActivator
///     {
///         Q_OBJECT
///         Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "textbundle.json")
///     public:
///         TextBundle() { registerClass<TextDifferType>(QStringLiteral("TextDifferType")); }
///         void start(Kelvane::Platform::BundleContext& context) override;
///         void stop(Kelvane::Platform::BundleContext& context) override;
///     };
///
/// The module's plugin loader owns the object; the framework deletes it, and with it the
/// factory table, before the module is unloaded. Every call happens on the framework's
/// thread; Bundle::createInstance reads the table from any thread once it is filled.
class KELVANE_PLATFORM_EXPORT BundleActivator : public QObject
{
    Q_OBJECT

public:
    /// Makes a new instance of one contributed class; the caller owns it.
    using Factory = std::function<std::unique_ptr<ExecutableExtension>()>;

    ~BundleActivator() override;

    /// Called once when the framework starts the bundle. A failure it throws marks the
    /// bundle as failed: the framework reports it, withdraws the bundle's contributions and
    /// never calls stop.
    virtual void start(BundleContext& context) = 0;
    /// Called once when the framework stops a bundle whose start succeeded; a failure it
    /// throws is reported and the other bundles still stop.
    virtual void stop(BundleContext& context) = 0;

    /// The registered class names, sorted.
    QStringList classNames() const;

protected:
    BundleActivator() = default;

    /// Registers the factory of a contributed class. Call it from the constructor or from
    /// start. Throws InvalidArgument for an empty name, a name already registered or an
    /// empty factory.
    void registerClass(const QString& className, Factory factory);
    /// Registers a class that is made with its constructor without arguments.
    template<typename T>
    void registerClass(const QString& className)
    {
        static_assert(std::is_base_of_v<ExecutableExtension, T>,
                      "a contributed class derives from ExecutableExtension");
        registerClass(className, [] { return std::unique_ptr<ExecutableExtension>(new T()); });
    }

private:
    friend class Bundle;
    /// The factory registered under the name; null when there is none.
    const Factory* factory(const QString& className) const;
    /// Drops every factory, so that no factory outlives the module whose code it calls.
    void clearFactories();

    std::map<QString, Factory> m_factories;
};

} // namespace Kelvane::Platform
