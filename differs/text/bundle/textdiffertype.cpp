#include "textdiffertype.h"

#include "singletextpanel.h"
#include "textcomparisonpanel.h"
#include "textdifferplugin.h"
#include "textdiffersettings.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>

namespace Kelvane::TextBundle {

const QString TextDifferType::SETTINGS_FILE_NAME = QStringLiteral("textdiffer.settings");

namespace {

const QLatin1String s_badCount("The text comparison shows one or two files, not ");

} // namespace

TextDifferType::TextDifferType() = default;

TextDifferType::~TextDifferType() = default;

QString TextDifferType::settingsFile() const
{
    return TextDifferPlugin::dataFolderPath() + u'/' + SETTINGS_FILE_NAME;
}

std::unique_ptr<Core::SettingsInterface> TextDifferType::createSettings() const
{
    return std::make_unique<TextDifferSettings>();
}

std::unique_ptr<Core::SettingsInterface>
TextDifferType::isApplicable(const Compare::FileEntries& entries)
{
    if (!canCompare(entries))
        return nullptr;
    std::unique_ptr<Core::SettingsInterface> copy = settings().copy();
    auto* textSettings = dynamic_cast<TextDifferSettings*>(copy.get());
    if (!textSettings)
        throw Core::Checks::badArgumentOfType(typeid(*copy));
    QString name;
    if (const auto& path = entries.first()->path())
        name = path->name();
    textSettings->setLanguageName(TextDifferPlugin::languageForExtension(extensionOf(name))
                                      .value_or(TextDifferSettings::DEFAULT_LANGUAGE_NAME));
    return copy;
}

Compare::PanelClass TextDifferType::panelClassFor(const Compare::FileItems& inputs) const
{
    switch (inputs.size()) {
    case 1:
        return {QStringLiteral("SingleTextPanel"),
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new SingleTextPanel(host, items, choice);
                }};
    case 2:
        return {QStringLiteral("TextComparisonPanel"),
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new TextComparisonPanel(host, items, choice);
                }};
    default:
        throw Core::IllegalArgument(s_badCount + QString::number(inputs.size()) + u'.');
    }
}

bool TextDifferType::canCompare(const Compare::FileEntries& entries) const
{
    if (entries.size() != 1 && entries.size() != 2)
        return false;
    for (const auto& entry : entries) {
        // A size the file system does not know (negative) is refused like a large one: the
        // reading stops at the limit anyway, but the choice should fall to another differ.
        if (!entry || !entry->exists() || !entry->isFile() || entry->isSpecial()
            || entry->size() < 0 || entry->size() > MAX_FILE_SIZE)
            return false;
    }
    return true;
}

bool TextDifferType::offeredInMenus() const
{
    return true;
}

QString TextDifferType::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

} // namespace Kelvane::TextBundle
