#include "corebundlemodule.h"

#include <core/app/applicationentry.h>
#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/util/failures.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_associationsStep("Storing the file associations");
const QLatin1String s_differStepLeadIn("Storing the settings of the differ '");
const QLatin1String s_close("'");
const QLatin1String s_notStored("The settings could not be written.");

void store(SettingsInterface& settings)
{
    // A failed write has been reported by the settings; the step fails so that the stop
    // names it too.
    if (!settings.storeSettings())
        throw CoreFailure(s_notStored);
}

} // namespace

CoreBundleModule::CoreBundleModule()
{
    registerClass<Tree::LocalFileSystemType>(QStringLiteral("LocalFileSystemType"));
    registerClass<App::ApplicationEntry>(QStringLiteral("ApplicationEntry"));
}

CoreBundleModule::~CoreBundleModule() = default;

void CoreBundleModule::stop(Platform::BundleContext& context)
{
    // The core bundle stops last: the file systems that the bundles contributed go before
    // their modules unload, also when a saving step failed.
    struct EmptyRegistries
    {
        ~EmptyRegistries()
        {
            // The associations' choices hold differ types of the bundles too.
            Compare::FileAssociations::setInstance(nullptr);
            Compare::DifferRegistry::reset();
            FileSystemDescriptor::replaceAll({}, true);
        }
    } emptyRegistries;
    CoreBundleActivator::stop(context);
}

std::vector<CoreBundleActivator::StopStep>
CoreBundleModule::savingSteps(Platform::BundleContext& /*context*/)
{
    // In this order: save the remembered file lists (once their layer exists), store the
    // file associations, store the settings of every differ type in the registry's order.
    // Only what this process loaded is written: a process that only forwarded its command
    // line made no associations and read no differ types.
    std::vector<StopStep> steps;
    steps.push_back({s_associationsStep, [] {
                         if (const auto associations = Compare::FileAssociations::instance())
                             store(*associations);
                     }});
    for (const auto& descriptor : Compare::DifferRegistry::loadedDiffers()) {
        steps.push_back({s_differStepLeadIn + descriptor->id() + s_close, [descriptor] {
                             store(descriptor->differ().settings());
                         }});
    }
    return steps;
}

} // namespace Kelvane::Core
