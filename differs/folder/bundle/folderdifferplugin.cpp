#include "folderdifferplugin.h"

#include "folderdiffertype.h"

#include <core/services/plugin/datafolder.h>

#include <atomic>

namespace Kelvane::FolderBundle {

const QString FolderDifferPlugin::SYMBOLIC_NAME = QStringLiteral("kelvane.folder");

namespace {
std::atomic<FolderDifferPlugin*> s_instance = nullptr;
}

FolderDifferPlugin::FolderDifferPlugin()
{
    s_instance = this;
    registerClass<FolderDifferType>(QStringLiteral("FolderDifferType"));
    installFolderSettingsEditors();
}

FolderDifferPlugin::~FolderDifferPlugin()
{
    FolderDifferPlugin* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

FolderDifferPlugin* FolderDifferPlugin::instance()
{
    return s_instance;
}

QString FolderDifferPlugin::dataFolderPath()
{
    if (const FolderDifferPlugin* plugin = s_instance; plugin && !plugin->dataFolder().isEmpty())
        return plugin->dataFolder();
    const QString folder = Core::DataFolder::bundlesFolder() + u'/' + SYMBOLIC_NAME;
    Core::DataFolder::makeFolder(Core::DataFolder::path());
    Core::DataFolder::makeFolder(Core::DataFolder::bundlesFolder());
    Core::DataFolder::makeFolder(folder);
    return folder;
}

} // namespace Kelvane::FolderBundle
