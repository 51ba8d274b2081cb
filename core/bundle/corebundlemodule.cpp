#include "corebundlemodule.h"

#include <core/app/applicationentry.h>
#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/settings/editors/corepreferencepages.h>
#include <core/settings/editors/coresettingseditors.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/ui/localfilesystemeditors.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_associationsStep("Storing the file associations");
const QLatin1String s_differStepLeadIn("Storing the settings of the differ '");
const QLatin1String s_close("'");
const QLatin1String s_notStored("The settings could not be written.");

} // namespace

CoreBundleModule::CoreBundleModule()
{
    registerClass<Tree::LocalFileSystemType>(QStringLiteral("LocalFileSystemType"));
    registerClass<App::ApplicationEntry>(QStringLiteral("ApplicationEntry"));
    TreeUi::LocalFileSystemEditors::registerEditors();
    registerClass<SettingsUi::CorePreferencePages>(QStringLiteral("CorePreferencePages"));
    SettingsUi::CoreSettingsEditors::registerEditors();
}

CoreBundleModule::~CoreBundleModule() = default;

void CoreBundleModule::stop(Platform::BundleContext& context)
{
    // The core bundle stops last: what the bundles contributed goes before their modules
    // unload, also when a saving step failed.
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
    // line made no associations, read no differ types and wrote none of their settings.
    std::vector<StopStep> steps;
    steps.push_back({s_associationsStep,
                     [] {
                         // A failed write has been reported by the associations; the step
                         // fails so that the stop names it too.
                         if (!Compare::FileAssociations::instance()->storeSettings())
                             throw CoreFailure(s_notStored);
                     },
                     [] {
                         return Compare::FileAssociations::instance() != nullptr;
                     }});
    for (const auto& descriptor : Compare::DifferRegistry::loadedDiffers()) {
        if (auto* type = dynamic_cast<PluginType*>(&descriptor->differ()))
            steps.push_back(
                settingsSavingStep(s_differStepLeadIn + descriptor->id() + s_close, *type));
    }
    return steps;
}

} // namespace Kelvane::Core
