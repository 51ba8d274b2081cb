#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QRegularExpression>
#include <QString>

class QLineEdit;

namespace Kelvane::SettingsUi {

/// A word list in a one-line field after its label. When the field is left (or Enter is
/// pressed) the words are tidied - split at the list's separators (by default blanks, commas
/// and semicolons), each trimmed, empty pieces dropped, joined by the list's joiner (by
/// default one blank) - shown and stored. A list whose reader splits at other separators
/// gives its own, so that what is stored reads back as the same words.
class KELVANE_SETTINGS_EDITORS_EXPORT CompositeSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of texts.
    CompositeSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label);
    /// Takes a value of texts whose words are split at `separators` and joined by `joiner`.
    CompositeSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label,
                           const QRegularExpression& separators, const QString& joiner);
    ~CompositeSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QLineEdit* field() const { return m_field; }

private:
    void storeWords();

    QString m_label;
    QRegularExpression m_separators;
    QString m_joiner;
    QLineEdit* m_field = nullptr;
};

} // namespace Kelvane::SettingsUi
