#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>

class QLabel;
class QPushButton;

namespace Kelvane::SettingsUi {

/// A font: the label's text shown in the font, and a button that opens the font dialog.
class KELVANE_SETTINGS_EDITORS_EXPORT FontSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of fonts (a FontSettingValue).
    FontSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label);
    ~FontSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    /// Opens the font dialog, preset with the font shown; choosing stores the font.
    void openDialog();

    QLabel* sample() const { return m_sample; }
    QPushButton* button() const { return m_button; }

private:
    QString m_label;
    QWidget* m_row = nullptr;
    QLabel* m_sample = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace Kelvane::SettingsUi
