/*
 * Connects the comparison framework to widgets through callbacks: an error box and two settings
 * editors, one per settings type. Each editor function only fills the parent widget it is given,
 * which then owns the controls, and neither writes anything back to the settings.
 */
#include "choiceui.h"

#include "equalitypanels.h"

#include <core/compare/builtindiffers.h>
#include <core/compare/comparemessages.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/uikit.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Kelvane::Choice {

namespace {

const QLatin1String s_defaultMessage(
    "This differ shows only whether the contents of the files are equal byte for byte.");

void storedSettingsEditor(Core::SettingsInterface& any, QWidget* parent, const QVariant&)
{
    // A reference cast throws std::bad_cast on any other settings type, so this editor must stay
    // registered for StoredDifferSettings or a type derived from it.
    const auto& settings = dynamic_cast<const Compare::StoredDifferSettings&>(any);
    auto* layout = new QVBoxLayout(parent);
    auto* message = new QLabel(settings.missingMessage(), parent);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);
    auto* stored = new QPlainTextEdit(settings.storedText(), parent);
    stored->setReadOnly(true);
    stored->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With stretch 1 against the label's 0, the stored text takes the spare height.
    layout->addWidget(stored, 1);
}

// Ignores the settings object, since the text shown is fixed.
void defaultSettingsEditor(Core::SettingsInterface&, QWidget* parent, const QVariant&)
{
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(new QLabel(s_defaultMessage, parent));
}

} // namespace

void installChoiceUi()
{
    Compare::CompareMessages::setErrorBox([](const QString& title, const QString& message) {
        Ui::UiKit::showErrorBox(title, message);
    });
    Settings::SettingsEditors::registerFor<Compare::StoredDifferSettings>(storedSettingsEditor);
    Settings::SettingsEditors::registerFor<Compare::DefaultDifferSettings>(defaultSettingsEditor);
    Compare::installEqualityPanels();
}

} // namespace Kelvane::Choice
