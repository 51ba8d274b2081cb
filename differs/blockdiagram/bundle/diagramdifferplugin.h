#pragma once

#include <differs/blockdiagram/bundle/bundle_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

namespace Kelvane::BlockDiagram {

/// The activator of the block-diagram bundle; while it exists it is the bundle's one
/// instance, and its data folder holds the differ's settings file.
class KELVANE_BLOCKDIAGRAM_BUNDLE_EXPORT DiagramDifferPlugin
    : public Core::BundleActivatorOf<DiagramDifferPlugin>
{
    Q_OBJECT

public:
    /// The bundle's symbolic name.
    static const QString SYMBOLIC_NAME;

protected:
    DiagramDifferPlugin();
};

} // namespace Kelvane::BlockDiagram
