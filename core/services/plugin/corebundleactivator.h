#pragma once

#include "bundleactivatorbase.h"

#include <core/services/services_export.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Kelvane::Core {

class CorePlugin;
class PluginType;
class LastRunVersion;

/// The core bundle's activator, which the platform starts before every other bundle and
/// stops after them. Its statics give the rest of the program the core bundle's context
/// and the version that ran last. The core bundle's module derives from it, carries the
/// bundle's metadata and supplies the stop steps of the layers above the core services.
class KELVANE_CORE_SERVICES_EXPORT CoreBundleActivator : public BundleActivatorBase
{
    Q_OBJECT

public:
    ~CoreBundleActivator() override;

    /// The core bundle's activator while it exists, else null. Any thread.
    static CoreBundleActivator* coreActivator();
    /// The core bundle's context, kept by start until the activator is destroyed; null
    /// before the core bundle has started. Lists the installed bundles and creates
    /// contributed classes. Any thread.
    static const Platform::BundleContext* bundleContext();
    /// The version that ran last, read once per process: when the core bundle's activator
    /// is first made, before the program's start can write the version file anew. Any
    /// thread.
    static const LastRunVersion& lastRunVersion();
    /// The core bundle's folder: the started activator's, or, outside the module platform
    /// (tests, tools), the folder it would have, made on the way when missing with the
    /// checks of a start (BundleActivatorBase::makeBundleFolder; a CoreFailure when they
    /// refuse). Any thread.
    static QString coreFolder();

    /// Keeps the context, starts the core plug-in object with it, then makes the core
    /// bundle's folder (BundleActivatorBase::start).
    void start(Platform::BundleContext& context) override;
    /// Runs the saving steps (savingSteps), then stops the core plug-in object. Every step
    /// runs even when an earlier one fails; the failures are then thrown together as one
    /// CoreFailure, which the platform reports once.
    void stop(Platform::BundleContext& context) override;

    /// The core bundle's plug-in object of the window layer, made with the activator.
    CorePlugin& corePlugin() const { return *m_corePlugin; }

protected:
    /// One step of the core's stop, named for the report when it fails. A saving step
    /// names the store it saves through wasLoaded: the step runs only when that answers
    /// true, so that a process writes back only what it read (a process that only forwards
    /// its command line to a running one writes nothing). A step without it always runs.
    struct StopStep
    {
        QString name;
        std::function<void()> run;
        std::function<bool()> wasLoaded = {};
    };

    /// The saving step of a contributed type's settings: stores them when this process has
    /// loaded them (PluginType::loadedSettings), and never makes them for the purpose. A
    /// store that fails has been reported by the settings; the step then fails too. The
    /// type must outlive the step.
    static StopStep settingsSavingStep(const QString& name, PluginType& type);

    /// Records the new activator as coreActivator and reads the last-run version.
    CoreBundleActivator();

    /// The steps that save the application-wide state when the core stops, in this order:
    /// the remembered file lists, the file associations, the settings of every differ type
    /// in the differ registry's order, each with the wasLoaded of its store. They belong to
    /// the layers above the core services, so the core bundle's module supplies them; none
    /// here.
    virtual std::vector<StopStep> savingSteps(Platform::BundleContext& context);

    /// Runs every step in order whose store was loaded (see StopStep), also after one
    /// failed. Throws one CoreFailure naming each failed step and its failure when any
    /// failed; a step whose wasLoaded throws counts as failed.
    static void runStopSteps(const std::vector<StopStep>& steps);

private:
    std::unique_ptr<CorePlugin> m_corePlugin;
};

} // namespace Kelvane::Core
