#pragma once

#include "diagramdifferplugin.h"

namespace Kelvane::BlockDiagram {

/// The block-diagram bundle's module root: the bundle's activator with the bundle's metadata.
/// Installs the two viewers as the panels of the differ type.
class BlockDiagramBundleModule : public DiagramDifferPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "blockdiagrambundle.json")

public:
    BlockDiagramBundleModule();
    ~BlockDiagramBundleModule() override;
};

} // namespace Kelvane::BlockDiagram
