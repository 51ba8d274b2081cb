#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>
#include <core/settings/settings/choicesource.h>

class QComboBox;

namespace Kelvane::SettingsUi {

/// One of a list of choices in a read-only drop-down list of their labels. A stored value
/// that is none of the choices (a settings file of another version) shows no selection and
/// is kept until the user picks a choice; it is reported once.
class KELVANE_SETTINGS_EDITORS_EXPORT ChoiceSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of choices (`const ChoiceSource*`) and the choices, in display order.
    ChoiceSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                        Settings::ChoiceList choices);
    ~ChoiceSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QComboBox* list() const { return m_list; }

private:
    Settings::ChoiceList m_choices;
    QComboBox* m_list = nullptr;
    bool m_reported = false;
};

/// The index of the first choice whose stored text is the value's, or -1. For the choice
/// editors.
int indexOfChoice(const Settings::ChoiceList& choices, const Settings::SettingValue& value,
                  QString* storedText);

/// Says once, in the log, that a stored value is none of the choices.
void reportUnknownChoice(const QString& storedText);

} // namespace Kelvane::SettingsUi
