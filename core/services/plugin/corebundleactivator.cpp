/*
 * Runs the core bundle's life: it owns the core plug-in object, publishes the activator and the
 * platform's context through atomics that can be read from any thread, and does the saving work at
 * stop. Starting publishes the context, starts the plug-in object and then makes the bundle's
 * folder. Stopping runs a list of named steps, collects their failures and throws them together as
 * one CoreFailure.
 */
#include "corebundleactivator.h"

#include "coreplugin.h"
#include "datafolder.h"
#include "lastrunversion.h"
#include "plugintype.h"
#include "settingsinterface.h"

#include <core/services/failures/failures.h>

#include <platform/bundlecontext.h>
#include <platform/framework.h>

#include <QStringList>

#include <atomic>
#include <exception>

namespace Kelvane::Core {

namespace {

std::atomic<CoreBundleActivator*> s_coreActivator = nullptr;
std::atomic<const Platform::BundleContext*> s_bundleContext = nullptr;

const QLatin1String s_stopCorePlugin("stop the core plug-in object");
const QLatin1String s_stopFailedLeadIn("The core bundle could not finish its work at exit:");
const QLatin1String s_notStoredLeadIn("The settings were not stored (see the report before): '");

} // namespace

CoreBundleActivator::CoreBundleActivator()
    : m_corePlugin(std::make_unique<CorePlugin>())
{
    // The first call builds the function's static object, so it exists from here on and later
    // calls return the same one.
    lastRunVersion();
    s_coreActivator.store(this);
}

CoreBundleActivator::~CoreBundleActivator()
{
    // The context belongs to the platform, which may drop it once the module is gone.
    CoreBundleActivator* self = this;
    // Clears the pointers only while this activator is still the published one, so destroying an
    // older one leaves a newer one's pointers alone. The exchange overwrites its first argument on
    // a mismatch, hence the local copy.
    if (s_coreActivator.compare_exchange_strong(self, nullptr))
        s_bundleContext.store(nullptr);
}

CoreBundleActivator* CoreBundleActivator::coreActivator()
{
    return s_coreActivator.load();
}

const Platform::BundleContext* CoreBundleActivator::bundleContext()
{
    return s_bundleContext.load();
}

const LastRunVersion& CoreBundleActivator::lastRunVersion()
{
    static const LastRunVersion s_lastRunVersion;
    return s_lastRunVersion;
}

void CoreBundleActivator::start(Platform::BundleContext& context)
{
    // Published first, so that code run by the plug-in object's start can already use
    // bundleContext().
    s_bundleContext.store(&context);
    m_corePlugin->start(context);
    BundleActivatorBase::start(context);
}

void CoreBundleActivator::stop(Platform::BundleContext& context)
{
    std::vector<StopStep> steps = savingSteps(context);
    // Added last, so that the saving steps run while the plug-in object has not been stopped yet.
    steps.push_back({s_stopCorePlugin, [this, &context] {
                         m_corePlugin->stop(context);
                     }});
    runStopSteps(steps);
}

std::vector<CoreBundleActivator::StopStep>
CoreBundleActivator::savingSteps(Platform::BundleContext& /*context*/)
{
    return {};
}

void CoreBundleActivator::runStopSteps(const std::vector<StopStep>& steps)
{
    // What one step fails to save must not cost the others their chance to save theirs.
    QStringList failures;
    for (const StopStep& step : steps) {
        try {
            // A step without a check always runs. The check stands inside the try, so one that
            // throws is recorded like a failed step.
            if (step.wasLoaded && !step.wasLoaded())
                continue;
            step.run();
        } catch (...) {
            failures.append(step.name + QLatin1String(": ")
                            + failureText(std::current_exception()));
        }
    }
    // Thrown only after all steps have had their turn, with each failure on its own indented line.
    if (!failures.isEmpty())
        throw CoreFailure(s_stopFailedLeadIn + QLatin1String("\n  ")
                          + failures.join(QLatin1String("\n  ")));
}

CoreBundleActivator::StopStep CoreBundleActivator::settingsSavingStep(const QString& name,
                                                                      PluginType& type)
{
    // The step holds the type by reference and the name by copy, so the type must outlive the
    // step.
    return {name,
            [&type, name] {
                // Only settings that are already loaded are stored; with none loaded there is
                // nothing to save and the step succeeds.
                SettingsInterface* settings = type.loadedSettings();
                if (settings && !settings->storeSettings())
                    throw CoreFailure(s_notStoredLeadIn + name + QLatin1Char('\''));
            },
            [&type] {
                return type.loadedSettings() != nullptr;
            }};
}

QString CoreBundleActivator::coreFolder()
{
    if (const CoreBundleActivator* core = coreActivator()) {
        const QString folder = core->dataFolder();
        // The folder is empty until BundleActivatorBase::start has made it, which includes the
        // time when the plug-in object is starting; the path is then made below.
        if (!folder.isEmpty())
            return folder;
    }
    // With the checks of a start: nothing is written through a link below the data folder.
    return makeBundleFolder(DataFolder::path(), Platform::Framework::coreBundleName());
}

} // namespace Kelvane::Core
