#pragma once

#include <filesystems/web/web_export.h>

#include <core/settings/settings/mapsettings.h>

#include <memory>

namespace Kelvane::Web {

/// The settings of the web file system: nothing to set.
class KELVANE_REMOTE_WEB_EXPORT WebSettings : public Settings::MapSettings
{
public:
    WebSettings();
    ~WebSettings() override;

    /// New settings over a copy of the values.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

protected:
    /// No defaults.
    void initialiseDefaults() override;

private:
    explicit WebSettings(std::unique_ptr<Settings::SettingsAccessor> table);
};

} // namespace Kelvane::Web
