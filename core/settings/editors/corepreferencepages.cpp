/*
 * Supplies the preference page for the core settings, handing its base a function that looks the
 * settings up on demand, so the page can be constructed before they exist.
 */
#include "corepreferencepages.h"

#include "preferencecontents.h"

#include <core/services/failures/checks.h>
#include <core/settings/settings/coresettings.h>

namespace Kelvane::SettingsUi {

namespace {

const QLatin1String s_noCoreSettings("The core settings are made by createPreferenceContents, "
                                     "which has not run.");

Core::SettingsInterface& coreSettings()
{
    Settings::CoreSettings* settings = PreferenceContents::coreSettings();
    // Has to precede the dereference: the pointer is null until createPreferenceContents has run.
    Core::Preconditions::checkArgument(settings != nullptr, QString(s_noCoreSettings));
    return *settings;
}

} // namespace

const char CorePreferencePages::TITLE[] = "General";

CorePreferencePages::CorePreferencePages()
    : SettingsPreferencePage(QString::fromUtf8(TITLE), &coreSettings)
{ }

CorePreferencePages::~CorePreferencePages() = default;

} // namespace Kelvane::SettingsUi
