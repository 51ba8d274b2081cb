/*
 * Shows a choice setting as a group of radio buttons and keeps them in step with the value. A
 * click writes the choice into the value and then calls refresh, which reads the value back and
 * sets the buttons from it, so the value alone decides what is selected.
 */
#include "textsettingeditor.h"

#include "choicesettingeditor.h"

#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QGroupBox>
#include <QRadioButton>

namespace Kelvane::SettingsUi {

TextSettingEditor::TextSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                     Settings::ChoiceList choices, const QString& title)
    : m_choices(std::move(choices))
    , m_title(title)
{
    setEditedValue(std::move(value));
}

TextSettingEditor::~TextSettingEditor() = default;

QWidget* TextSettingEditor::createControl(QWidget* parent)
{
    m_group = new QGroupBox(m_title, parent);
    Ui::GridLayout settings = Ui::UiKit::gridLayoutColumns(1);
    settings.verticalSpacing = 1;
    auto* grid = new Ui::GridFlowLayout(settings, m_group);
    // The buttons are exclusive by hand (refresh checks them), so that an unknown stored
    // value can show no selection at all.
    for (const Settings::ChoiceSource* choice : m_choices) {
        auto* button = new QRadioButton(choice->label(), m_group);
        button->setAutoExclusive(false);
        button->setToolTip(choice->toolTip());
        grid->add(button);
        m_buttons.push_back(button);
        // Without auto-exclusion a click on the selected button would uncheck it; the refresh
        // after the write checks it again and clears the others.
        QObject::connect(button, &QRadioButton::clicked, button, [this, choice] {
            value().set(QVariant::fromValue(choice));
            refresh();
        });
    }
    refresh();
    return m_group;
}

void TextSettingEditor::refresh()
{
    if (!m_group)
        return;
    QString storedText;
    const int index = indexOfChoice(m_choices, value(), &storedText);
    // With three buttons and index 1 only the second is checked; a negative index matches none and
    // clears them all.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(static_cast<int>(i) == index);
    // Refresh runs again after clicks and later changes, so the flag keeps the same unknown value
    // from being reported each time.
    if (index < 0 && !m_reported) {
        m_reported = true;
        reportUnknownChoice(storedText);
    }
}

void TextSettingEditor::setEnabled(bool enabled)
{
    if (!m_group)
        return;
    for (QRadioButton* button : m_buttons)
        button->setEnabled(enabled);
    m_group->setEnabled(enabled);
}

} // namespace Kelvane::SettingsUi
