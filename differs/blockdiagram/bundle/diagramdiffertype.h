#pragma once

#include <differs/blockdiagram/bundle/bundle_export.h>

#include <core/compare/differ.h>

namespace Kelvane::BlockDiagram {

/// The differ type of block-diagram model files: one model shows in the model viewer, two
/// in the comparison viewer.
class KELVANE_BLOCKDIAGRAM_BUNDLE_EXPORT DiagramDifferType : public Compare::DifferType
{
public:
    /// The panel classes of one and of two inputs.
    static const QString MODEL_VIEWER;
    static const QString COMPARISON_VIEWER;
    /// The name of the settings file in the bundle's folder.
    static const QString SETTINGS_FILE_NAME;

    DiagramDifferType();
    ~DiagramDifferType() override;

    QString settingsFile() const override;
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;
    /// MODEL_VIEWER for one input, COMPARISON_VIEWER for two; throws IllegalArgument for
    /// any other count. The viewers' factories are installed with them.
    Compare::PanelClass panelClassFor(const Compare::FileItems& inputs) const override;
    /// One or two inputs, none a folder, each named with a model file's extension (exact
    /// case) or holding the archive name mark.
    bool canCompare(const Compare::FileEntries& entries) const override;

    /// The test of canCompare for one name.
    static bool isModelFileName(const QString& name);
    /// Installs the factories of the two viewers.
    static void setPanelFactories(Compare::PanelClass::Factory modelViewer,
                                  Compare::PanelClass::Factory comparisonViewer);
};

} // namespace Kelvane::BlockDiagram
