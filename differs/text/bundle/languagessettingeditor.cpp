/*
 * Lets the user pick the highlighting language in a settings form, or open a separate window to
 * edit the languages. A choice in the form is written to the edited value, and refresh() copies
 * that value back into the chooser. The window writes to the settings object directly, so its
 * destruction triggers a refresh. The chooser and button are held by guarded pointers, because the
 * form that owns them can be deleted before this object.
 */
#include "languagessettingeditor.h"

#include "textdifferplugin.h"
#include "textdiffersettings.h"

#include <differs/text/view/languages/editor/languagechooser.h>
#include <differs/text/view/languages/editor/languageeditor.h>
#include <differs/text/view/languages/editor/registryaccess.h>
#include <differs/text/view/languages/languageregistry.h>

#include <core/services/failures/problemhook.h>
#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/shelldialog.h>
#include <core/ui/kit/shellstyle.h>
#include <core/ui/resources/namedresource.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVariant>

namespace Kelvane::TextBundle {

const QString LanguagesSettingEditor::EDIT_TEXT = QStringLiteral("Edit Languages...");
const QString LanguagesSettingEditor::EDITOR_TITLE = QStringLiteral("Highlighting Languages");
const QString LanguagesSettingEditor::EDITOR_IMAGE = QStringLiteral("language-editor.svg");

namespace {

/// The editor's view of the settings; lives as long as the editor's window.
class EditedSettings final : public QObject, public TextView::LanguageEditorSettings
{
public:
    EditedSettings(TextDifferSettings& settings, QObject* parent)
        : QObject(parent)
        , m_settings(settings)
    { }

    QString languageName() const override { return m_settings.languageName(); }
    void setLanguageName(const QString& name) override { m_settings.setLanguageName(name); }
    bool showWhitespace() const override { return m_settings.showWhitespace(); }

private:
    // A reference, not a copy: a name set in the window reaches the settings at once, and the
    // settings must outlive the window.
    TextDifferSettings& m_settings;
};

} // namespace

LanguagesSettingEditor::LanguagesSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                               TextDifferSettings& settings)
    : m_settings(settings)
{
    setEditedValue(std::move(value));
}

LanguagesSettingEditor::~LanguagesSettingEditor()
{
    // The link's receiver is the chooser, not this object, so Qt would keep it after this object
    // is gone and the lambda would call refresh() on a dead `this`.
    QObject::disconnect(m_editorClosed);
}

std::optional<Core::FileItem>
LanguagesSettingEditor::sampleFileOf(const TextDifferSettings& settings)
{
    // Both a missing list and an empty one count as no sample, so front() is never called on an
    // empty list.
    if (settings.inputs() && !settings.inputs()->isEmpty())
        return settings.inputs()->front();
    return std::nullopt;
}

TextView::RegistryAccess LanguagesSettingEditor::pluginRegistry()
{
    // The plug-in is looked up on each use rather than captured, so the access can be made before
    // the plug-in exists or kept after it is gone. Without an instance the work is not run and the
    // result is false.
    return TextView::RegistryAccess([](const TextView::RegistryAccess::Work& work) {
        TextDifferPlugin* plugin = TextDifferPlugin::instance();
        return plugin && plugin->withRegistry(work);
    });
}

TextView::LanguageChooser* LanguagesSettingEditor::chooser() const
{
    return m_chooser.data();
}

QPushButton* LanguagesSettingEditor::editButton() const
{
    return m_edit.data();
}

QWidget* LanguagesSettingEditor::createControl(QWidget* parent)
{
    auto* composite = new QWidget(parent);
    auto* grid = new QGridLayout(composite);
    grid->setContentsMargins(0, 0, 0, 0);
    m_chooser = new TextView::LanguageChooser(
        [] {
            // A failure to read the registry must not keep the settings form from opening: the
            // chooser then offers just the default language.
            try {
                return pluginRegistry().with([](TextView::LanguageRegistry& languages) {
                    return languages.languageNames();
                });
            } catch (const std::exception&) {
                return QStringList {TextView::LanguageStore::DEFAULT_LANGUAGE_NAME};
            }
        },
        composite);
    grid->addWidget(m_chooser, 0, 0);
    grid->setColumnStretch(0, 1);
    m_edit = new QPushButton(EDIT_TEXT, composite);
    grid->addWidget(m_edit, 0, 1);
    m_chooser->addSelectionListener([this](const QString& name) { value().set(QVariant(name)); });
    QObject::connect(m_edit, &QPushButton::clicked, m_edit,
                     [this] { openLanguageEditor(m_edit->window()); });
    // Shows the stored name from the start; without this the chooser would not reflect the value
    // until the next refresh.
    refresh();
    return composite;
}

void LanguagesSettingEditor::refresh()
{
    if (m_chooser)
        m_chooser->setName(value().get().toString());
}

void LanguagesSettingEditor::setEnabled(bool enabled)
{
    if (m_chooser)
        m_chooser->setEnabled(enabled);
    if (m_edit)
        m_edit->setEnabled(enabled);
}

void LanguagesSettingEditor::openLanguageEditor(QWidget* parent)
{
    // The window is created before the editor, since it is the parent of both the settings adapter
    // and the editor.
    auto* shell = new QWidget(parent ? parent->window() : nullptr);
    Ui::applyShellStyle(*shell, Ui::SHELL_TRIM | Ui::ShellStyle::ApplicationModal);
    // Closing must destroy the window, not just hide it: the refresh below hangs on its destroyed
    // signal.
    shell->setAttribute(Qt::WA_DeleteOnClose);
    shell->setWindowTitle(EDITOR_TITLE);
    shell->setWindowIcon(Ui::NamedResource::coreImageDescriptor(EDITOR_IMAGE));
    auto* fill = new QHBoxLayout(shell);
    fill->setContentsMargins(5, 5, 5, 5);

    const std::optional<Core::FileItem> sample = sampleFileOf(m_settings);
    try {
        auto* edited = new EditedSettings(m_settings, shell);
        new TextView::LanguageEditor(shell, *edited, sample, pluginRegistry());
    } catch (...) {
        // Deleting the window also deletes the adapter and whatever else was already parented to
        // it. The failure is reported instead of thrown on, and no window is shown.
        delete shell;
        Core::ProblemHook::report(std::current_exception());
        return;
    }
    // The setting shows the language the editor left chosen; not once the form or this
    // editor is gone.
    QObject::disconnect(m_editorClosed);
    // With the chooser as receiver, Qt drops the link by itself when the form goes. A null
    // chooser, as before createControl(), means there is nothing to refresh.
    if (m_chooser)
        m_editorClosed
            = QObject::connect(shell, &QObject::destroyed, m_chooser.data(), [this] { refresh(); });
    shell->resize(1000, 700);
    shell->show();
}

} // namespace Kelvane::TextBundle
