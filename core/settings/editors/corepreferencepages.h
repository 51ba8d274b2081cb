#pragma once

#include "corepreferencepage.h"

#include <core/settings/editors/settingseditors_export.h>

#include <platform/executableextension.h>

namespace Kelvane::SettingsUi {

/// The page of the core settings (PreferenceContents::coreSettings), contributed to the
/// preference dialog by the core bundle: the tray icon flag and the text font. Made by name
/// through the platform; the core settings must exist (createPreferenceContents) before
/// the page is first shown, OK'd or cancelled.
class KELVANE_SETTINGS_EDITORS_EXPORT CorePreferencePages final
    : public SettingsPreferencePage,
      public Platform::ExecutableExtension
{
public:
    /// The page's title.
    static const char TITLE[];

    CorePreferencePages();
    ~CorePreferencePages() override;
};

} // namespace Kelvane::SettingsUi
