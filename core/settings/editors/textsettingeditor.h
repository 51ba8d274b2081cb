#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>
#include <core/settings/settings/choicesource.h>

#include <QString>

#include <vector>

class QGroupBox;
class QRadioButton;

namespace Kelvane::SettingsUi {

/// One of a list of choices as radio buttons in a titled group, each with its choice's
/// tool tip. A stored value that is none of the choices selects no button and is kept
/// until the user picks one; it is reported once.
class KELVANE_SETTINGS_EDITORS_EXPORT TextSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of choices (`const ChoiceSource*`), the choices in display order and
    /// the group's title.
    TextSettingEditor(std::unique_ptr<Settings::SettingValue> value, Settings::ChoiceList choices,
                      const QString& title);
    ~TextSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QGroupBox* group() const { return m_group; }
    const std::vector<QRadioButton*>& buttons() const { return m_buttons; }

private:
    Settings::ChoiceList m_choices;
    QString m_title;
    QGroupBox* m_group = nullptr;
    std::vector<QRadioButton*> m_buttons;
    bool m_reported = false;
};

} // namespace Kelvane::SettingsUi
