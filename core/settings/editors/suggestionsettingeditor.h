#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;

namespace Kelvane::SettingsUi {

/// A text after its label in an editable drop-down that offers suggestions; picking a
/// suggestion stores it.
class KELVANE_SETTINGS_EDITORS_EXPORT SuggestionSettingEditor final : public SettingEditor
{
public:
    /// Gives the suggestions, asked at every refresh.
    using Supplier = std::function<QStringList()>;

    /// Takes a value of texts.
    SuggestionSettingEditor(std::unique_ptr<Settings::SettingValue> value, Supplier supplier,
                            const QString& label);
    ~SuggestionSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QComboBox* dropDown() const { return m_dropDown; }

private:
    Supplier m_supplier;
    QString m_label;
    QLabel* m_text = nullptr;
    QComboBox* m_dropDown = nullptr;
};

} // namespace Kelvane::SettingsUi
