#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>

class QLabel;
class QLineEdit;

namespace Kelvane::SettingsUi {

/// A value of any kind shown as text in a short read-only field before its label. It
/// writes nothing back.
class KELVANE_SETTINGS_EDITORS_EXPORT ValueFieldSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of any kind; its text form is shown.
    ValueFieldSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label);
    ~ValueFieldSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QLineEdit* field() const { return m_field; }

private:
    QString m_label;
    QLineEdit* m_field = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace Kelvane::SettingsUi
