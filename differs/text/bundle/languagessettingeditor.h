#pragma once

#include <differs/text/bundle/textbundle_export.h>

#include <core/services/vfs/fileitem.h>
#include <core/settings/editors/settingeditor.h>

#include <QPointer>
#include <QString>

#include <optional>

class QPushButton;

namespace Kelvane::TextView {
class LanguageChooser;
class RegistryAccess;
} // namespace Kelvane::TextView

namespace Kelvane::TextBundle {

class TextDifferSettings;

/// The highlighting language of the text settings: a chooser of every language and a
/// button that opens the language editor, in which the user edits the languages and may
/// choose another one. From a comparison's options the editor's sample is the comparison's
/// first file. UI thread.
class KELVANE_TEXT_BUNDLE_EXPORT LanguagesSettingEditor final : public SettingsUi::SettingEditor
{
public:
    static const QString EDIT_TEXT;
    static const QString EDITOR_TITLE;
    static const QString EDITOR_IMAGE;

    /// Takes a value of texts (the language name) of `settings`, which outlive the editor.
    LanguagesSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                           TextDifferSettings& settings);
    ~LanguagesSettingEditor() override;

    QWidget* createControl(QWidget* parent) override;
    void refresh() override;
    void setEnabled(bool enabled) override;

    /// Opens the language editor in a modal window over `parent` and returns at once; once
    /// the user has closed it the chooser shows the language the editor left chosen.
    void openLanguageEditor(QWidget* parent);

    /// The editor's sample: the first input of the comparison whose options the settings
    /// are; none for the stored settings.
    static std::optional<Core::FileItem> sampleFileOf(const TextDifferSettings& settings);
    /// The plug-in's registry, each use under the plug-in's lock.
    static TextView::RegistryAccess pluginRegistry();

    /// Null before createControl and once the form is gone.
    TextView::LanguageChooser* chooser() const;
    QPushButton* editButton() const;

private:
    TextDifferSettings& m_settings;
    QPointer<TextView::LanguageChooser> m_chooser;
    QPointer<QPushButton> m_edit;
    /// Refreshes the chooser when the language editor's window goes; cut when this goes.
    QMetaObject::Connection m_editorClosed;
};

} // namespace Kelvane::TextBundle
