/*
 * Builds the form in which the core settings are edited, and registers the function that builds it
 * under the CoreSettings type. The editors are not given the settings object: each gets a value
 * made by a factory over the settings' table, and works through that.
 */
#include "coresettingseditors.h"

#include "checksettingeditor.h"
#include "fontsettingeditor.h"
#include "settingsform.h"

#include <core/services/failures/checks.h>
#include <core/settings/settings/coresettings.h>
#include <core/settings/settings/fontsettingvalue.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/uikit.h>

#include <QString>
#include <QWidget>

namespace Kelvane::SettingsUi {

const char CoreSettingsEditors::TRAY_ICON_LABEL[] = "Show an icon in the system tray";
const char CoreSettingsEditors::FONT_LABEL[] = "Font of the text comparison panes";

void CoreSettingsEditors::createEditors(Core::SettingsInterface& settings, QWidget* parent,
                                        const QVariant& /*context*/)
{
    // The parameter has the general interface type, so the concrete type is checked here. Settings
    // of another type end in the throw before a widget has been made.
    auto* core = dynamic_cast<Settings::CoreSettings*>(&settings);
    if (!core)
        throw Core::Checks::badArgumentOfType(typeid(settings));
    auto* fill = new Ui::FillBoxLayout(Ui::UiKit::fillLayoutMargins(0), parent);
    const Settings::SettingDescriptorFactory factory(core->table());
    auto* form = new SettingsForm(parent);
    fill->add(form);
    form->addEditor(std::make_unique<CheckSettingEditor>(
        factory.newFlagSetting(Settings::CoreSettings::TRAY_ICON_KEY),
        QString::fromUtf8(TRAY_ICON_LABEL)));
    // One editor covers two stored settings: FontSettingValue joins the name and the height, so
    // the editor deals with a single font.
    form->addEditor(std::make_unique<FontSettingEditor>(
        std::make_unique<Settings::FontSettingValue>(
            factory.newStringSetting(Settings::CoreSettings::FONT_NAME_KEY),
            factory.newIntSetting(Settings::CoreSettings::FONT_HEIGHT_KEY)),
        QString::fromUtf8(FONT_LABEL)));
}

void CoreSettingsEditors::registerEditors()
{
    Settings::SettingsEditors::registerFor<Settings::CoreSettings>(&createEditors);
}

} // namespace Kelvane::SettingsUi
