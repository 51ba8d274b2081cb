#pragma once

#include <core/settings/editors/settingseditors_export.h>

#include <QWidget>

#include <memory>
#include <vector>

class QGroupBox;

namespace Kelvane::SettingsUi {

class SettingEditor;

/// The panel of a settings class's editors: a one-column grid of rows, one row per editor,
/// optionally gathered in titled groups. Owns its editors. UI thread.
class KELVANE_SETTINGS_EDITORS_EXPORT SettingsForm : public QWidget
{
    Q_OBJECT

public:
    /// A form in `parent`, which owns it.
    explicit SettingsForm(QWidget* parent);
    ~SettingsForm() override;

    /// Takes the editor, builds its row in the current parent (the form, or the last group
    /// begun) spanning the width, and returns it.
    SettingEditor* addEditor(std::unique_ptr<SettingEditor> editor);
    /// A titled group in the form that receives every later editor.
    QGroupBox* beginGroup(const QString& title);
    /// Shows the current values in every editor, in order.
    void refreshAll();
    /// Enables or disables every editor, in order.
    void setAllEnabled(bool enabled);

    /// The editors added, in order.
    std::vector<SettingEditor*> editors() const;
    /// Where the next editor's row goes.
    QWidget* currentParent() const { return m_currentParent; }

private:
    std::vector<std::unique_ptr<SettingEditor>> m_editors;
    QWidget* m_currentParent;
};

} // namespace Kelvane::SettingsUi
