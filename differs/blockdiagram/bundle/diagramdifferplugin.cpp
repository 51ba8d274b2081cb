#include "diagramdifferplugin.h"

#include "diagramdiffertype.h"
#include "diagramsettingspage.h"

#include <core/services/plugin/datafolder.h>

#include <atomic>

namespace Kelvane::BlockDiagram {

const QString DiagramDifferPlugin::SYMBOLIC_NAME = QStringLiteral("kelvane.blockdiagram");

namespace {
std::atomic<DiagramDifferPlugin*> s_instance = nullptr;
}

DiagramDifferPlugin::DiagramDifferPlugin()
{
    s_instance = this;
    registerClass<DiagramDifferType>(QStringLiteral("DiagramDifferType"));
    DiagramSettingsPage::registerEditors();
}

DiagramDifferPlugin::~DiagramDifferPlugin()
{
    DiagramDifferPlugin* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

DiagramDifferPlugin* DiagramDifferPlugin::instance()
{
    return s_instance;
}

QString DiagramDifferPlugin::dataFolderPath()
{
    if (const DiagramDifferPlugin* plugin = s_instance; plugin && !plugin->dataFolder().isEmpty())
        return plugin->dataFolder();
    const QString folder = Core::DataFolder::bundlesFolder() + u'/' + SYMBOLIC_NAME;
    Core::DataFolder::makeFolder(Core::DataFolder::path());
    Core::DataFolder::makeFolder(Core::DataFolder::bundlesFolder());
    Core::DataFolder::makeFolder(folder);
    return folder;
}

} // namespace Kelvane::BlockDiagram
