/*
 * Builds the form for editing the options of a block-diagram comparison and ties it to the
 * settings class. Registration stores a callback; when that runs, it narrows the general settings
 * object to the concrete type and hands it to the form builder. The builder then creates editors
 * bound to keys in the settings' own table, in two groups of the same shape.
 */
#include "diagramsettingspage.h"

#include <differs/blockdiagram/comparison/diagramdiffersettings.h>

#include <core/compare/differ.h>
#include <core/services/failures/checks.h>
#include <core/settings/editors/checksettingeditor.h>
#include <core/settings/editors/fieldsettingeditor.h>
#include <core/settings/editors/notesettingeditor.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/uikit.h>

#include <QWidget>

namespace Kelvane::BlockDiagram {

const QString DiagramSettingsPage::DIAGRAM_HEADING = QStringLiteral("Diagram options");
const QString DiagramSettingsPage::CHART_HEADING = QStringLiteral("Chart options");
const QString DiagramSettingsPage::IGNORED_LABEL
    = QStringLiteral("Ignore differences in these parameters (comma-separated):");
const QString DiagramSettingsPage::LINES_LABEL
    = QStringLiteral("Lines joining the same ports are unchanged");
const QString DiagramSettingsPage::TRANSITIONS_LABEL
    = QStringLiteral("Transitions joining the same states are unchanged");

void DiagramSettingsPage::createEditorControls(DiagramDifferSettings& settings, QWidget* parent,
                                               const QVariant& context)
{
    auto* fill = new Ui::FillBoxLayout(Ui::UiKit::fillLayoutMargins(0), parent);
    auto* form = new SettingsUi::SettingsForm(parent);
    fill->add(form);
    // Without the canConvert test, a context holding no inputs would yield an empty list, whose
    // size is not 2, and the editors would vanish. An invalid QVariant therefore goes on to the
    // editors, while a list of one file returns here with the form already in place.
    if (context.canConvert<Compare::FileItems>() && context.value<Compare::FileItems>().size() != 2)
        return;
    const Settings::SettingDescriptorFactory factory(settings.table());
    // Each call adds one group of two editors, so the two calls below give four. The reference
    // captures are sound because the lambda is used only inside this function.
    const auto add = [&](const QString& heading, const QString& listKey, const QString& flagKey,
                         const QString& flagLabel) {
        form->beginGroup(heading);
        form->addEditor(std::make_unique<SettingsUi::FieldSettingEditor>(
            factory.newStringSetting(listKey), IGNORED_LABEL));
        form->addEditor(std::make_unique<SettingsUi::CheckSettingEditor>(
            factory.newFlagSetting(flagKey), flagLabel));
    };
    add(DIAGRAM_HEADING, DiagramDifferSettings::IGNORED_DIAGRAM_PARAMETERS_KEY,
        DiagramDifferSettings::LINES_BY_CONNECTIONS_KEY, LINES_LABEL);
    add(CHART_HEADING, DiagramDifferSettings::IGNORED_CHART_PARAMETERS_KEY,
        DiagramDifferSettings::TRANSITIONS_BY_CONNECTIONS_KEY, TRANSITIONS_LABEL);
}

void DiagramSettingsPage::registerEditors()
{
    Settings::SettingsEditors::registerFor<DiagramDifferSettings>(
        [](Core::SettingsInterface& settings, QWidget* parent, const QVariant& context) {
            // Casting the pointer yields null on a mismatch, where a reference cast would throw
            // std::bad_cast; the failure can then be reported with the type of the object
            // received.
            auto* diagram = dynamic_cast<DiagramDifferSettings*>(&settings);
            if (!diagram)
                throw Core::Checks::badArgumentOfType(typeid(settings));
            createEditorControls(*diagram, parent, context);
        });
}

} // namespace Kelvane::BlockDiagram
