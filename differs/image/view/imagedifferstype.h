#pragma once

#include <differs/image/view/imageview_export.h>

#include <core/compare/differ.h>
#include <core/services/plugin/bundleactivatorbase.h>

namespace Kelvane::ImageView {

/// The image comparison's differ type: one or two files of the image extensions, shown by
/// SingleImagePanel or ImageComparisonPanel; its settings hold the background colour.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageDifferType : public Compare::DifferType
{
public:
    /// The settings file's name in the bundle's folder.
    static const QString SETTINGS_FILE;

    ImageDifferType();
    ~ImageDifferType() override;

    QString settingsFile() const override;
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;
    /// SingleImagePanel for one input, ImageComparisonPanel for two; IllegalArgument for
    /// another count.
    Compare::PanelClass panelClassFor(const Compare::FileItems& inputs) const override;
    bool canCompare(const Compare::FileEntries& entries) const override;
};

/// The activator of the image bundle. The bundle's module derives from it with the bundle's
/// metadata; while it exists it is the bundle's one instance, and its data folder holds the
/// image settings file. Registers the differ type and the settings' editors.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageDifferPlugin
    : public Core::BundleActivatorOf<ImageDifferPlugin>
{
    Q_OBJECT
public:
    static const QString SYMBOLIC_NAME;

    /// Registers the editors of the image settings (idempotent).
    static void registerEditors();

protected:
    ImageDifferPlugin();
};

} // namespace Kelvane::ImageView
