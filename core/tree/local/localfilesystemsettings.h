#pragma once

#include <core/settings/settings/mapsettings.h>
#include <core/tree/tree_export.h>

#include <memory>

namespace Kelvane::Tree {

/// The settings of the local file system: nothing to set. Its page, which only explains
/// that, belongs to the tree's widget library (LocalFileSystemEditors).
class KELVANE_CORE_TREE_EXPORT LocalFileSystemSettings : public Settings::MapSettings
{
public:
    LocalFileSystemSettings();
    ~LocalFileSystemSettings() override;

    /// New settings over a copy of the values.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

protected:
    /// No defaults.
    void initialiseDefaults() override;

private:
    explicit LocalFileSystemSettings(std::unique_ptr<Settings::SettingsAccessor> table);
};

} // namespace Kelvane::Tree
