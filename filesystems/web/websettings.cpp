#include "websettings.h"

#include <core/settings/settings/settingsaccessor.h>

namespace Kelvane::Web {

WebSettings::WebSettings() = default;

WebSettings::WebSettings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

WebSettings::~WebSettings() = default;

std::unique_ptr<Core::SettingsInterface> WebSettings::copy() const
{
    return std::unique_ptr<Core::SettingsInterface>(new WebSettings(copyTable(table())));
}

void WebSettings::initialiseDefaults() { }

} // namespace Kelvane::Web
