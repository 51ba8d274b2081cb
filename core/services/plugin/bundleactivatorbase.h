#pragma once

#include <core/services/services_export.h>

#include <platform/bundleactivator.h>

#include <QString>

namespace Kelvane::Core {

/// The activator base of every own bundle: when the platform starts the bundle, it makes
/// the bundle's folder under the data folder (DataFolder), where the bundle keeps its
/// settings files. A named activator registers itself under its bundle's symbolic name for
/// its lifetime (the constructor adds it, the destructor removes it), so that the bundle's
/// code reaches it and its folder; BundleActivatorOf gives a bundle's activator class the
/// typed form of both. A subclass that overrides start calls BundleActivatorBase::start
/// first.
///
/// start and stop run on the platform's thread; dataFolder may be read from any thread
/// once start has returned, the registry from any thread.
class KELVANE_CORE_SERVICES_EXPORT BundleActivatorBase : public Platform::BundleActivator
{
    Q_OBJECT

public:
    ~BundleActivatorBase() override;

    /// The absolute path of the bundle's folder; empty before start.
    virtual QString dataFolder() const;
    /// Makes the data folder, the bundles folder and the bundle's folder, one level each,
    /// leaving existing folders untouched. Throws CoreFailure quoting the path of the first
    /// one that is not a folder afterwards (a plain file in its place, no permission); the
    /// platform then treats the bundle as failed.
    void start(Platform::BundleContext& context) override;
    /// Does nothing.
    void stop(Platform::BundleContext& context) override;

    /// The activator registered under the symbolic name; null when none is. Any thread.
    static BundleActivatorBase* registered(const QString& symbolicName);
    /// The folder of the named bundle: its registered activator's data folder once started;
    /// otherwise (tools and tests that run without the module platform) the folder made as
    /// start makes it, with the same checks and failures. Any thread.
    static QString bundleFolder(const QString& symbolicName);

protected:
    /// An activator that registers nowhere (the core's, which keeps its own statics).
    BundleActivatorBase();
    /// An activator registered under the bundle's symbolic name until it is destroyed; a
    /// later one with the same name takes the place of an earlier one.
    explicit BundleActivatorBase(const QString& symbolicName);

    /// The folder-making part of start: makes the folders under the given data folder and
    /// returns the bundle's folder. Throws as start; refuses a data folder that another
    /// user owns and tightens a loose one (DataFolder::secureFolder).
    static QString makeBundleFolder(const QString& dataFolder, const QString& symbolicName);

private:
    QString m_dataFolder;
    QString m_registeredName;
};

/// The base of a bundle's activator class, which names its bundle in a static
/// `SYMBOLIC_NAME`:
///
///     class TextDifferPlugin : public Core::BundleActivatorOf<TextDifferPlugin>
///     {
///         Q_OBJECT
///     public:
///         static const QString SYMBOLIC_NAME;
///     protected:
///         TextDifferPlugin(); // registers the contributed classes
///     };
///
/// and whose types then reach TextDifferPlugin::instance() and dataFolderPath().
template<typename Activator>
class BundleActivatorOf : public BundleActivatorBase
{
public:
    /// The bundle's activator; null when the bundle is not loaded.
    static Activator* instance()
    {
        return static_cast<Activator*>(registered(Activator::SYMBOLIC_NAME));
    }
    /// The bundle's folder (bundleFolder).
    static QString dataFolderPath() { return bundleFolder(Activator::SYMBOLIC_NAME); }

protected:
    BundleActivatorOf()
        : BundleActivatorBase(Activator::SYMBOLIC_NAME)
    { }
};

} // namespace Kelvane::Core
