/*
 * Installs the diagram viewers on construction, after the base activator's constructor has
 * registered the differ type.
 */
#include "blockdiagrambundlemodule.h"

#include <differs/blockdiagram/views/viewers/diagramviewers.h>

namespace Kelvane::BlockDiagram {

BlockDiagramBundleModule::BlockDiagramBundleModule()
{
    installDiagramViewers();
}

BlockDiagramBundleModule::~BlockDiagramBundleModule() = default;

} // namespace Kelvane::BlockDiagram
