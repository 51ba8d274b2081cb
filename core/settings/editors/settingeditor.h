#pragma once

#include <core/settings/editors/settingseditors_export.h>
#include <core/settings/settings/settingvalue.h>

#include <memory>

class QWidget;

namespace Kelvane::SettingsUi {

/// The editor of one setting: one row of controls over a SettingValue. Every change the
/// user makes is written into the value at once; there is no apply step. An editor is
/// owned by the SettingsForm it was added to and lives as long as the form. UI thread.
class KELVANE_SETTINGS_EDITORS_EXPORT SettingEditor
{
public:
    SettingEditor(const SettingEditor&) = delete;
    SettingEditor& operator=(const SettingEditor&) = delete;
    virtual ~SettingEditor();

    /// Builds the editor's controls in `parent`, shows the current value and returns the
    /// top control of the row (a child of `parent`, not yet in its layout).
    virtual QWidget* createControl(QWidget* parent) = 0;
    /// Shows the value's current state in the controls. Never throws.
    virtual void refresh() = 0;
    /// Enables or disables every control of the editor.
    virtual void setEnabled(bool enabled) = 0;

    /// The value edited.
    Settings::SettingValue& value() const { return *m_value; }

protected:
    SettingEditor();
    /// Takes the value the editor edits; called once by the subclass's constructor.
    void setEditedValue(std::unique_ptr<Settings::SettingValue> value);

private:
    std::unique_ptr<Settings::SettingValue> m_value;
};

} // namespace Kelvane::SettingsUi
