#include "choiceui.h"

#include <core/compare/builtindiffers.h>
#include <core/compare/comparemessages.h>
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

void storedSettingsEditor(QWidget* parent, const Compare::StoredDifferSettings& settings)
{
    auto* layout = new QVBoxLayout(parent);
    auto* message = new QLabel(settings.missingMessage(), parent);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);
    auto* stored = new QPlainTextEdit(settings.storedText(), parent);
    stored->setReadOnly(true);
    stored->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(stored, 1);
}

void defaultSettingsEditor(QWidget* parent)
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
    Compare::StoredDifferSettings::setEditorBuilder(storedSettingsEditor);
    Compare::DefaultDifferSettings::setEditorBuilder(defaultSettingsEditor);
}

} // namespace Kelvane::Choice
