#pragma once

#include <differs/blockdiagram/bundle/bundle_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

namespace Kelvane::BlockDiagram {

/// The activator of the block-diagram bundle; while it exists it is the bundle's one
/// instance, and its data folder holds the differ's settings file.
class KELVANE_BLOCKDIAGRAM_BUNDLE_EXPORT DiagramDifferPlugin : public Core::BundleActivatorBase
{
    Q_OBJECT

public:
    /// The bundle's symbolic name.
    static const QString SYMBOLIC_NAME;

    ~DiagramDifferPlugin() override;

    /// The bundle's activator; null when the bundle is not loaded.
    static DiagramDifferPlugin* instance();
    /// The bundle's folder: the activator's data folder once started, otherwise (programs
    /// and tests without the module platform) the bundle's folder under the data folder,
    /// made when missing.
    static QString dataFolderPath();

protected:
    DiagramDifferPlugin();
};

} // namespace Kelvane::BlockDiagram
