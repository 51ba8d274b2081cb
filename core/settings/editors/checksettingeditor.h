#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>

class QCheckBox;

namespace Kelvane::SettingsUi {

/// A boolean as a check box with the label as its text.
class KELVANE_SETTINGS_EDITORS_EXPORT CheckSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of booleans.
    CheckSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label);
    ~CheckSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QCheckBox* box() const { return m_box; }

private:
    QString m_label;
    QCheckBox* m_box = nullptr;
};

} // namespace Kelvane::SettingsUi
