#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>

class QLineEdit;

namespace Kelvane::SettingsUi {

/// A word list in a one-line field after its label. When the field is left (or Enter is
/// pressed) the words are tidied - split at blanks, commas and semicolons, empty pieces
/// dropped, joined by one blank - shown and stored.
class KELVANE_SETTINGS_EDITORS_EXPORT CompositeSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of texts.
    CompositeSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label);
    ~CompositeSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QLineEdit* field() const { return m_field; }

private:
    void storeWords();

    QString m_label;
    QLineEdit* m_field = nullptr;
};

} // namespace Kelvane::SettingsUi
