#pragma once

#include <core/services/services_export.h>

#include <platform/bundleactivator.h>

#include <QString>

namespace Kelvane::Core {

/// The activator base of every own bundle: when the platform starts the bundle, it makes
/// the bundle's folder under the data folder (DataFolder), where the bundle keeps its
/// settings files. A bundle's activator derives from it, keeps its instance in a static of
/// its own so that the bundle's code can reach dataFolder, and calls
/// BundleActivatorBase::start first when it overrides start:
///
///     class TextBundle : public Kelvane::Core::BundleActivatorBase
///     {
///         Q_OBJECT
///         Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "textbundle.json")
///     public:
///         TextBundle();                  // registers the contributed classes, sets s_instance
///         ~TextBundle() override;        // clears s_instance
///         static TextBundle* instance(); // for settingsFile() of the bundle's types
///     };
///
/// start and stop run on the platform's thread; dataFolder may be read from any thread
/// once start has returned.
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

protected:
    BundleActivatorBase();

    /// The folder-making part of start: makes the folders under the given data folder and
    /// returns the bundle's folder. Throws as start; refuses a data folder that another
    /// user owns and tightens a loose one (DataFolder::secureFolder).
    static QString makeBundleFolder(const QString& dataFolder, const QString& symbolicName);

private:
    QString m_dataFolder;
};

} // namespace Kelvane::Core
