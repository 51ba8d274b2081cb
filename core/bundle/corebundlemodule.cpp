#include "corebundlemodule.h"

#include <core/app/applicationentry.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/settings/editors/corepreferencepages.h>
#include <core/settings/editors/coresettingseditors.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/ui/localfilesystemeditors.h>

namespace Kelvane::Core {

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
    // The core bundle stops last: the file systems that the bundles contributed go before
    // their modules unload, also when a saving step failed.
    struct EmptyRegistries
    {
        ~EmptyRegistries() { FileSystemDescriptor::replaceAll({}, true); }
    } emptyRegistries;
    CoreBundleActivator::stop(context);
}

std::vector<CoreBundleActivator::StopStep>
CoreBundleModule::savingSteps(Platform::BundleContext& /*context*/)
{
    // In this order, once their layers exist: save the remembered file lists, store the
    // file associations, store the settings of every differ type in the registry's order.
    return {};
}

} // namespace Kelvane::Core
