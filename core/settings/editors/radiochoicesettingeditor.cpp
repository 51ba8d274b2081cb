/*
 * Shows a setting's choices as radio buttons and keeps two directions apart: a click writes the
 * picked choice into the value, while refresh reads the value and checks the matching button. The
 * link between them is the position in m_choices, which is also the button's id in the group.
 * createControl builds the widgets and ends with refresh; before it has run, refresh and
 * setEnabled do nothing.
 */
#include "radiochoicesettingeditor.h"

#include "choicesettingeditor.h"

#include <core/settings/settings/settingvalue.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

namespace Kelvane::SettingsUi {

RadioChoiceSettingEditor::RadioChoiceSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                                   Settings::ChoiceList choices,
                                                   const QString& label)
    : m_choices(std::move(choices))
    , m_label(label)
{
    setEditedValue(std::move(value));
}

RadioChoiceSettingEditor::~RadioChoiceSettingEditor() = default;

QWidget* RadioChoiceSettingEditor::createControl(QWidget* parent)
{
    m_group = new QGroupBox(m_label, parent);
    auto* layout = new QVBoxLayout(m_group);
    m_buttonGroup = new QButtonGroup(m_group);
    m_buttons.clear();
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        auto* button = new QRadioButton(m_choices[i]->label(), m_group);
        const QString tip = m_choices[i]->toolTip();
        if (!tip.isEmpty())
            button->setToolTip(tip);
        layout->addWidget(button);
        m_buttonGroup->addButton(button, static_cast<int>(i));
        m_buttons.append(button);
    }
    // idClicked comes from clicks and not from setChecked, so refresh does not write back into the
    // value.
    QObject::connect(m_buttonGroup, &QButtonGroup::idClicked, m_group, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_choices.size()))
            value().set(QVariant::fromValue(m_choices[static_cast<std::size_t>(index)]));
    });
    refresh();
    return m_group;
}

void RadioChoiceSettingEditor::refresh()
{
    if (!m_buttonGroup)
        return;
    QString storedText;
    const int index = indexOfChoice(m_choices, value(), &storedText);
    // An exclusive group cannot show no choice: it is opened for the moment of clearing.
    m_buttonGroup->setExclusive(false);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    m_buttonGroup->setExclusive(true);
    // The index is negative when the stored value matches none of the choices. m_reported is not
    // cleared again, so a different unknown value later is not reported either.
    if (index < 0 && !m_reported) {
        m_reported = true;
        reportUnknownChoice(storedText);
    }
}

void RadioChoiceSettingEditor::setEnabled(bool enabled)
{
    if (m_group)
        m_group->setEnabled(enabled);
}

} // namespace Kelvane::SettingsUi
