/*
 * Keeps three options as values in a table keyed by text and builds the form that edits them.
 * Defaults, getters and editors meet only through the shared keys and table(). The language is
 * stored as a name and looked up through TextDifferPlugin on request. The inputs being compared
 * are held beside the table, not in it.
 */
#include "textdiffersettings.h"

#include "languagessettingeditor.h"
#include "textdifferplugin.h"

#include <core/settings/editors/checksettingeditor.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/uikit.h>
#include <differs/text/view/languages/languageregistry.h>

#include <QVariant>

namespace Kelvane::TextBundle {

const QString TextDifferSettings::LANGUAGE_NAME_KEY = QStringLiteral("language");
const QString TextDifferSettings::SHOW_WHITESPACE_KEY = QStringLiteral("showWhitespace");
const QString TextDifferSettings::IGNORE_WHITESPACE_KEY = QStringLiteral("ignoreWhitespace");
const QString TextDifferSettings::DEFAULT_LANGUAGE_NAME
    = TextView::LanguageStore::DEFAULT_LANGUAGE_NAME;
const char TextDifferSettings::SHOW_WHITESPACE_LABEL[] = "Mark spaces and tabs";
const char TextDifferSettings::IGNORE_WHITESPACE_LABEL[]
    = "Ignore whitespace at the start and end of lines";

TextDifferSettings::TextDifferSettings() = default;

TextDifferSettings::TextDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

TextDifferSettings::~TextDifferSettings() = default;

std::unique_ptr<Core::SettingsInterface> TextDifferSettings::copy() const
{
    // The constructor that takes a table is private, so std::make_unique cannot call it and plain
    // new is needed. The copy's m_inputs starts out empty.
    return std::unique_ptr<Core::SettingsInterface>(new TextDifferSettings(copyTable(table())));
}

void TextDifferSettings::initialiseDefaults()
{
    // A key read by a getter needs its default here: whitespace starts out unmarked, and is
    // ignored at line ends.
    Settings::SettingsAccessor& values = table();
    values.setDefault(LANGUAGE_NAME_KEY, DEFAULT_LANGUAGE_NAME);
    values.setDefault(SHOW_WHITESPACE_KEY, false);
    values.setDefault(IGNORE_WHITESPACE_KEY, true);
}

QString TextDifferSettings::languageName() const
{
    return table().getString(LANGUAGE_NAME_KEY);
}

void TextDifferSettings::setLanguageName(const QString& name)
{
    table().setValue(LANGUAGE_NAME_KEY, name);
}

bool TextDifferSettings::showWhitespace() const
{
    return table().getBoolean(SHOW_WHITESPACE_KEY);
}

bool TextDifferSettings::ignoreWhitespace() const
{
    return table().getBoolean(IGNORE_WHITESPACE_KEY);
}

std::shared_ptr<const TextView::Language> TextDifferSettings::language() const
{
    // Looked up anew on each call, so a name set through setLanguageName counts from the next call
    // on.
    return TextDifferPlugin::language(languageName());
}

void TextDifferSettings::createEditors(QWidget* parent, const QVariant& context)
{
    // Cleared first, so that inputs from an earlier form do not linger when this context holds
    // none. It is done before the editors are made because the language editor receives this
    // object.
    m_inputs.reset();
    if (context.canConvert<Compare::FileItems>())
        m_inputs = context.value<Compare::FileItems>();
    auto* fill = new Ui::FillBoxLayout(Ui::UiKit::fillLayoutMargins(0), parent);
    auto* form = new SettingsUi::SettingsForm(parent);
    fill->add(form);
    const Settings::SettingDescriptorFactory factory(table());
    form->addEditor(std::make_unique<LanguagesSettingEditor>(
        factory.newStringSetting(LANGUAGE_NAME_KEY), *this));
    form->addEditor(std::make_unique<SettingsUi::CheckSettingEditor>(
        factory.newFlagSetting(SHOW_WHITESPACE_KEY), QString::fromUtf8(SHOW_WHITESPACE_LABEL)));
    // One text alone is not compared, so how lines compare does not apply to it.
    if (!m_inputs || m_inputs->size() == 2) {
        // Without inputs, as for the stored settings, this box is shown too; with one input it is
        // left out.
        form->addEditor(std::make_unique<SettingsUi::CheckSettingEditor>(
            factory.newFlagSetting(IGNORE_WHITESPACE_KEY),
            QString::fromUtf8(IGNORE_WHITESPACE_LABEL)));
    }
}

} // namespace Kelvane::TextBundle
