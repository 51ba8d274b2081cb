#pragma once

#include "settingeditor.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>

class QLabel;

namespace Kelvane::SettingsUi {

/// A note to the user: a wrapping text over the row's width. It edits nothing.
class KELVANE_SETTINGS_EDITORS_EXPORT NoteSettingEditor final : public SettingEditor
{
public:
    explicit NoteSettingEditor(const QString& text);
    ~NoteSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    QLabel* label() const { return m_label; }

private:
    QString m_text;
    QLabel* m_label = nullptr;
};

} // namespace Kelvane::SettingsUi
