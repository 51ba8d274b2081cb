#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>
#include <core/settings/settings/choicesource.h>

#include <QList>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace Kelvane::SettingsUi {

/// One of a few choices as a labelled group of radio buttons, one per choice, labelled with
/// the choices' labels. A stored value that is none of the choices (a settings file of
/// another version) checks no button and is kept until the user picks one; it is reported
/// once.
class KELVANE_SETTINGS_EDITORS_EXPORT RadioChoiceSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of choices (`const ChoiceSource*`), the choices in display order and
    /// the group's label.
    RadioChoiceSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                             Settings::ChoiceList choices, const QString& label);
    ~RadioChoiceSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QGroupBox* group() const { return m_group; }
    const QList<QRadioButton*>& buttons() const { return m_buttons; }

private:
    Settings::ChoiceList m_choices;
    QString m_label;
    QGroupBox* m_group = nullptr;
    QButtonGroup* m_buttonGroup = nullptr;
    QList<QRadioButton*> m_buttons;
    bool m_reported = false;
};

} // namespace Kelvane::SettingsUi
