#pragma once

#include "languagenamedialog.h"
#include "registryaccess.h"
#include "reviewchangesdialog.h"

#include <differs/text/view/textview_export.h>

#include <core/services/vfs/fileitem.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace Kelvane::Choice {
class FileListPanel;
}

namespace Kelvane::Text {
class TextCompareModel;
class TextInput;
} // namespace Kelvane::Text

namespace Kelvane::TextView {

class Language;
class LanguageChooser;
class LanguageDefinitionPanel;
class TextPanel;

/// What the language editor reads and writes of the text comparison's settings: the name of
/// the chosen language, which the editor changes as the user moves between languages, and
/// whether whitespace is marked.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageEditorSettings
{
public:
    virtual ~LanguageEditorSettings();
    virtual QString languageName() const = 0;
    virtual void setLanguageName(const QString& name) = 0;
    virtual bool showWhitespace() const = 0;
};

/// Every highlighting language, one at a time: on the left the chooser, whether the language
/// is built in, rename, copy and delete, and its definition for editing; on the right a
/// sample file highlighted with the definition as edited. The user's languages are edited
/// and saved through the registry; the built-in ones can only be copied. Before the editor
/// leaves a language with edits (another language, rename, copy, closing the window) it
/// shows the stored and the edited definition side by side and asks what to do with them.
/// Fills its parent, whose window it watches for closing. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageEditor : public QWidget
{
    Q_OBJECT

public:
    static const QString LANGUAGES_TITLE;
    static const QString SAMPLE_TITLE;
    static const QString BUILT_IN_TEXT;
    static const QString RENAME_TEXT;
    static const QString COPY_TEXT;
    static const QString DELETE_TEXT;
    static const QString CHOOSE_SAMPLE_TEXT;
    static const QString REFRESH_TEXT;
    static const QString NO_SAMPLE_TEXT;
    static const QString DELETE_TITLE;
    static const QString CHOOSE_SAMPLE_TITLE;
    static constexpr int BUTTON_WIDTH = 70;
    /// The largest sample read, as large as a text comparison reads.
    static constexpr qint64 SAMPLE_BYTE_LIMIT = 1'000'000;

    /// Builds the controls, reads the sample and shows the language the settings name (plain
    /// text when no language has that name any more).
    LanguageEditor(QWidget* parent, LanguageEditorSettings& settings,
                   std::optional<Core::FileItem> sampleFile, RegistryAccess registry);
    ~LanguageEditor() override;

    /// Shows the language: its name in the chooser and the settings, its definition, the
    /// sample highlighted with it. Plain text can be neither edited, renamed, copied nor
    /// deleted; a built-in language can only be copied.
    void selectLanguage(const QString& name);
    /// Gets whether the editor may leave the language shown.
    using Decided = std::function<void(bool mayLeave)>;
    /// Whether the editor may leave the language shown, told to `decided`. Without edits,
    /// yes at once. With edits a review opens and the call returns; its answer decides,
    /// from the event loop once the review has gone: Save (yes once the edits are stored),
    /// Discard (yes; the definition shown is the stored one again), Cancel (no).
    void commitChanges(Decided decided);
    /// Stores the edits at once without asking; true when there were none or they are
    /// stored.
    bool saveChanges();
    /// The language in the definition format, as a text; the empty text (after showing the
    /// problem) when it cannot be written.
    static std::shared_ptr<Text::TextInput> definitionText(const Language& language);
    /// Reads the sample file again (on a worker thread; the empty text without one), then
    /// shows it with the definition as edited.
    void reloadSample();
    /// Shows the sample with the definition as edited.
    void refreshPreview();
    /// Makes the file the sample (as choosing one does) and reads it.
    void setSampleFile(const std::optional<Core::FileItem>& file);

    /// The actions of the buttons.
    void renameLanguage();
    void copyLanguage();
    void deleteLanguage();
    void chooseSample();

    const std::optional<Core::FileItem>& sampleFile() const { return m_sampleFile; }
    const std::shared_ptr<Text::TextInput>& sampleInput() const { return m_sampleInput; }
    LanguageChooser* chooser() const { return m_chooser; }
    QCheckBox* builtInBox() const { return m_builtIn; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* chooseSampleButton() const { return m_chooseSample; }
    QPushButton* refreshButton() const { return m_refresh; }
    LanguageDefinitionPanel* definitionPanel() const { return m_panel; }
    TextPanel* preview() const { return m_preview; }
    Choice::FileListPanel& sampleList() const { return *m_sampleList; }
    /// The sample list's table, or the placeholder while there is no sample.
    QStackedWidget* sampleRow() const { return m_sampleRow; }

Q_SIGNALS:
    /// A sample read by reloadSample is shown.
    void sampleShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QWidget* buildLanguageGroup(QWidget* parent);
    QWidget* buildSampleGroup(QWidget* parent);
    void chooserSelected(const QString& name);
    void showSample(std::shared_ptr<Text::TextInput> input);
    void showInPreview(const std::shared_ptr<const Language>& language);
    void showSampleFileInList();
    std::shared_ptr<const Language> storedLanguage(const QString& name) const;
    /// Whether the registry holds a language of this name.
    bool isKnownName(const QString& name) const;
    /// The comparison of the stored language with the edited one, when the language shown
    /// has edits that can be stored; null otherwise.
    std::shared_ptr<Text::TextCompareModel> pendingChanges() const;
    bool storeEdits(const QString& name);
    bool followReview(const QString& name, ReviewOutcome outcome);
    /// Asks for a language name after committing the edits; `act` gets the language shown
    /// and the name given.
    void askName(LanguageNameMode mode,
                 std::function<void(const QString& current, const QString& name)> act);
    /// Runs an action; a failure is shown to the user.
    template<typename Action>
    void guarded(Action action);

    LanguageEditorSettings& m_settings;
    std::optional<Core::FileItem> m_sampleFile;
    std::shared_ptr<Text::TextInput> m_sampleInput;
    RegistryAccess m_registry;
    /// Counts sample reads, so that only the newest one is shown.
    quint64 m_sampleRead = 0;

    LanguageChooser* m_chooser = nullptr;
    QCheckBox* m_builtIn = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_delete = nullptr;
    LanguageDefinitionPanel* m_panel = nullptr;
    std::unique_ptr<Choice::FileListPanel> m_sampleList;
    QStackedWidget* m_sampleRow = nullptr;
    QPushButton* m_chooseSample = nullptr;
    TextPanel* m_preview = nullptr;
    QPushButton* m_refresh = nullptr;
    QSplitter* m_sash = nullptr;
    bool m_sized = false;
    /// A review of edits is open.
    bool m_reviewing = false;
    /// The window's close was agreed to: let it through.
    bool m_closeAgreed = false;
};

} // namespace Kelvane::TextView
