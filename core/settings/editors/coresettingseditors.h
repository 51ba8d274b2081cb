#pragma once

#include <core/settings/editors/settingseditors_export.h>

class QVariant;
class QWidget;

namespace Kelvane::Core {
class SettingsInterface;
}

namespace Kelvane::SettingsUi {

/// The editors of the core settings (Settings::CoreSettings): the tray icon flag and the
/// font of the text panes, in a settings form.
class KELVANE_SETTINGS_EDITORS_EXPORT CoreSettingsEditors
{
public:
    CoreSettingsEditors() = delete;

    /// The label of the tray icon check box and of the font sample.
    static const char TRAY_ICON_LABEL[];
    static const char FONT_LABEL[];

    /// Fills the parent with the editors of the core settings (which must be CoreSettings);
    /// the context is not looked at. UI thread.
    static void createEditors(Core::SettingsInterface& settings, QWidget* parent,
                              const QVariant& context);
    /// Registers them as the editors of Settings::CoreSettings (Settings::SettingsEditors).
    /// Called once at start by the core bundle.
    static void registerEditors();
};

} // namespace Kelvane::SettingsUi
