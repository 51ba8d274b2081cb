/*
 * Offers a list of choices in a combo box whose rows are in the order of m_choices, so that an
 * index in one is an index in the other. To show a value, its stored text is matched against the
 * choices; picking a row writes that choice's pointer to the value. A text that matches nothing
 * clears the selection and leaves the value as it is.
 */
#include "choicesettingeditor.h"

#include <core/settings/settings/settingdescriptor.h>
#include <core/settings/settings/settingslogging.h>
#include <core/settings/settings/settingvalue.h>

#include <QComboBox>

namespace Kelvane::SettingsUi {

int indexOfChoice(const Settings::ChoiceList& choices, const Settings::SettingValue& value,
                  QString* storedText)
{
    QString text;
    // A descriptor answers an unknown stored text with its first choice; the editor must
    // show that the text is none of them.
    if (const auto* descriptor = dynamic_cast<const Settings::ChoiceSettingDescriptor*>(&value)) {
        text = descriptor->storedText();
    } else {
        const QVariant current = value.get();
        const auto* choice = current.value<const Settings::ChoiceSource*>();
        // A value that holds no choice pointer, or a null one, is compared by its plain text.
        text = choice ? choice->storedText() : current.toString();
    }
    // Filled before the search, so that the caller can name the text even when the result is -1.
    if (storedText)
        *storedText = text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i]->storedText() == text)
            return static_cast<int>(i);
    }
    return -1;
}

void reportUnknownChoice(const QString& storedText)
{
    qCWarning(Settings::lcSettings).noquote()
        << QStringLiteral("The stored choice '%1' is none of the choices offered; "
                          "it is kept until another is picked.")
               .arg(storedText);
}

ChoiceSettingEditor::ChoiceSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                         Settings::ChoiceList choices)
    : m_choices(std::move(choices))
{
    setEditedValue(std::move(value));
}

ChoiceSettingEditor::~ChoiceSettingEditor() = default;

QWidget* ChoiceSettingEditor::createControl(QWidget* parent)
{
    m_list = new QComboBox(parent);
    m_list->setEditable(false);
    for (const Settings::ChoiceSource* choice : m_choices)
        m_list->addItem(choice->label());
    // activated comes from the user's pick and not from setCurrentIndex(), so refresh() can change
    // or clear the selection without storing anything.
    QObject::connect(m_list, &QComboBox::activated, m_list, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_choices.size()))
            value().set(QVariant::fromValue(m_choices[static_cast<std::size_t>(index)]));
    });
    refresh();
    return m_list;
}

void ChoiceSettingEditor::refresh()
{
    if (!m_list)
        return;
    QString storedText;
    const int index = indexOfChoice(m_choices, value(), &storedText);
    m_list->setCurrentIndex(index);
    if (index < 0 && !m_reported) {
        // Not reset anywhere, so one editor logs at most one unknown text, however often it is
        // refreshed.
        m_reported = true;
        reportUnknownChoice(storedText);
    }
}

void ChoiceSettingEditor::setEnabled(bool enabled)
{
    if (m_list)
        m_list->setEnabled(enabled);
}

} // namespace Kelvane::SettingsUi
