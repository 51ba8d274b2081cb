/*
 * Registers the differ type under a fixed string name, then the settings page's editors, when the
 * activator is constructed.
 */
#include "diagramdifferplugin.h"

#include "diagramdiffertype.h"
#include "diagramsettingspage.h"

namespace Kelvane::BlockDiagram {

const QString DiagramDifferPlugin::SYMBOLIC_NAME = QStringLiteral("kelvane.blockdiagram");

DiagramDifferPlugin::DiagramDifferPlugin()
{
    registerClass<DiagramDifferType>(QStringLiteral("DiagramDifferType"));
    DiagramSettingsPage::registerEditors();
}

} // namespace Kelvane::BlockDiagram
