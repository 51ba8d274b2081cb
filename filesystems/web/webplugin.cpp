#include "webplugin.h"

#include "webfilesystemtype.h"

#include <core/services/plugin/datafolder.h>

#include <atomic>

namespace Kelvane::Web {

const QString WebPlugin::SYMBOLIC_NAME = QStringLiteral("kelvane.web");

namespace {
std::atomic<WebPlugin*> s_instance = nullptr;
}

WebPlugin::WebPlugin()
{
    s_instance = this;
    registerClass<WebFileSystemType>(QStringLiteral("WebFileSystemType"));
}

WebPlugin::~WebPlugin()
{
    WebPlugin* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

WebPlugin* WebPlugin::instance()
{
    return s_instance;
}

QString WebPlugin::dataFolderPath()
{
    if (const WebPlugin* plugin = s_instance; plugin && !plugin->dataFolder().isEmpty())
        return plugin->dataFolder();
    const QString folder = Core::DataFolder::bundlesFolder() + u'/' + SYMBOLIC_NAME;
    Core::DataFolder::makeFolder(Core::DataFolder::path());
    Core::DataFolder::makeFolder(Core::DataFolder::bundlesFolder());
    Core::DataFolder::makeFolder(folder);
    return folder;
}

} // namespace Kelvane::Web
