#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>

class QLabel;
class QLineEdit;

namespace Kelvane::SettingsUi {

/// A text in a one-line field after its label; every edit is stored at once.
class KELVANE_SETTINGS_EDITORS_EXPORT FieldSettingEditor final : public SettingEditor
{
public:
    /// Takes a value of texts.
    FieldSettingEditor(std::unique_ptr<Settings::SettingValue> value, const QString& label);
    ~FieldSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QLineEdit* field() const { return m_field; }
    /// The least width at which a field shows a list of some words, whatever the length of
    /// the label beside it.
    static int readableWidth(const QWidget& field);
    /// The label of a field's row in `row`: it wraps onto a second line rather than take the
    /// width its field needs to show a value.
    static QLabel* rowLabel(const QString& text, QWidget* row);
    /// Shows `text` in `field` from its start, as a list is read, unless the user is typing in
    /// it.
    static void showText(QLineEdit& field, const QString& text);

private:
    QString m_label;
    QLineEdit* m_field = nullptr;
};

} // namespace Kelvane::SettingsUi
