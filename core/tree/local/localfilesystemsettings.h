#pragma once

#include <core/settings/settings/mapsettings.h>
#include <core/tree/tree_export.h>

#include <memory>

namespace Kelvane::Tree {

/// The settings of the local file system: nothing to set. Its page only explains that.
class KELVANE_CORE_TREE_EXPORT LocalFileSystemSettings : public Settings::MapSettings
{
public:
    LocalFileSystemSettings();
    ~LocalFileSystemSettings() override;

    /// A wrapping label with a fixed explanation, in a horizontal layout with 5-pixel
    /// margins. UI thread.
    void createEditors(QWidget* parent, const QVariant& context) override;
    /// New settings over a copy of the values.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

protected:
    /// No defaults.
    void initialiseDefaults() override;

private:
    explicit LocalFileSystemSettings(std::unique_ptr<Settings::SettingsAccessor> table);
};

} // namespace Kelvane::Tree
