/*
 * Ties folder comparison into the comparison framework: it judges whether entries can be shown,
 * picks the panel by the number of inputs, and supplies the settings, their file path and the form
 * that edits them. The two checks on inputs fail differently: canCompare looks at the entries
 * themselves and answers false, while panelClassFor sees only how many items there are and throws.
 * The form is registered once by a free function and later built for whatever settings object and
 * inputs it is handed.
 */
#include "folderdiffertype.h"

#include "foldercomparisonpanel.h"
#include "folderdifferplugin.h"
#include "singlefolderpanel.h"

#include <differs/folder/foldersettings.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/settings/editors/compositesettingeditor.h>
#include <core/settings/editors/radiochoicesettingeditor.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingseditors.h>
#include <core/settings/settings/settingvalue.h>

#include <QVBoxLayout>
#include <QVariant>

namespace Kelvane::FolderBundle {

using namespace Qt::StringLiterals;

const QString FolderDifferType::SETTINGS_FILE_NAME = u"folderdiffer.settings"_s;
const QString IGNORE_LABEL = u"Ignored names (*.ext for endings, separated by commas):"_s;
const QString NAME_MATCHING_LABEL = u"Pair the entries of the two folders by"_s;
const QString CONTENT_MODE_LABEL = u"Two paired files are equal with"_s;

FolderDifferType::FolderDifferType() = default;

FolderDifferType::~FolderDifferType() = default;

QString FolderDifferType::settingsFile() const
{
    // The path is put together on each call from the activator's current data folder; nothing is
    // kept here.
    return FolderDifferPlugin::dataFolderPath() + u'/' + SETTINGS_FILE_NAME;
}

std::unique_ptr<Core::SettingsInterface> FolderDifferType::createSettings() const
{
    return std::make_unique<Folder::FolderDifferSettings>();
}

Compare::PanelClass FolderDifferType::panelClassFor(const Compare::FileItems& inputs) const
{
    // Only the count decides; whether the items are folders is not looked at here. Each result
    // pairs a class name with a factory that captures nothing, so it does not depend on this
    // object or on the inputs staying alive. Zero or three items end in the exception, for three
    // with "not 3." in its text.
    switch (inputs.size()) {
    case 1:
        return {u"SingleFolderPanel"_s,
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new SingleFolderPanel(host, items, choice);
                }};
    case 2:
        return {u"FolderComparisonPanel"_s,
                [](Compare::ComparisonHost& host, const Compare::FileItems& items,
                   const Compare::DifferChoice& choice) -> QWidget* {
                    return new FolderComparisonPanel(host, items, choice);
                }};
    default:
        throw Core::IllegalArgument(
            u"The folder comparison shows one or two folders, not %1."_s.arg(inputs.size()));
    }
}

bool FolderDifferType::canCompare(const Compare::FileEntries& entries) const
{
    // The count is tested first because an empty list would otherwise pass the loop below and be
    // accepted.
    if (entries.size() != 1 && entries.size() != 2)
        return false;
    for (const auto& entry : entries) {
        // The null test must come first, as the other two dereference the entry. One bad entry
        // refuses the whole set, so a folder paired with a file gives false.
        if (!entry || !entry->exists() || !entry->isFolder())
            return false;
    }
    return true;
}

void installFolderSettingsEditors()
{
    Settings::SettingsEditors::registerFor<Folder::FolderDifferSettings>(
        [](Core::SettingsInterface& settings, QWidget* parent, const QVariant& context) {
            // A cast to a reference throws std::bad_cast when the settings are of another type, so
            // the editor must stay registered for this type only.
            auto& folder = dynamic_cast<Folder::FolderDifferSettings&>(settings);
            auto* layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* form = new SettingsUi::SettingsForm(parent);
            layout->addWidget(form);
            const Settings::SettingDescriptorFactory factory(folder.table());
            form->addEditor(std::make_unique<SettingsUi::CompositeSettingEditor>(
                factory.newStringSetting(Folder::FolderDifferSettings::IGNORE_PATTERNS_KEY),
                IGNORE_LABEL, Folder::FolderDifferSettings::ignoreSeparators(),
                Folder::FolderDifferSettings::IGNORE_JOINER));
            // The pairing rows matter only where two folders are compared.
            const Compare::FileItems inputs = context.value<Compare::FileItems>();
            // Without a context the inputs are unknown and the pairing rows are kept. With one
            // folder the form ends after the ignore row; a valid context that does not convert to
            // a list of items yields an empty list and ends here too.
            if (context.isValid() && inputs.size() != 2)
                return;
            form->addEditor(std::make_unique<SettingsUi::RadioChoiceSettingEditor>(
                factory.newChoiceSetting(Folder::FolderDifferSettings::NAME_MATCHING_KEY,
                                         Folder::nameMatchingChoices()),
                Folder::nameMatchingChoices(), NAME_MATCHING_LABEL));
            // As in the row above, the setting and its editor take their choices from the same
            // function, which keeps the two in step.
            form->addEditor(std::make_unique<SettingsUi::RadioChoiceSettingEditor>(
                factory.newChoiceSetting(Folder::FolderDifferSettings::CONTENT_MODE_KEY,
                                         Folder::contentModeChoices()),
                Folder::contentModeChoices(), CONTENT_MODE_LABEL));
        });
}

} // namespace Kelvane::FolderBundle
