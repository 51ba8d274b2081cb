/*
 * Shows a setting's value as text in a read-only field followed by its label. Data flows one way:
 * refresh reads the value into the field, and nothing is connected that would write it back.
 */
#include "valuefieldsettingeditor.h"

#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QLineEdit>

namespace Kelvane::SettingsUi {

namespace {

constexpr int s_fieldWidth = 30;

} // namespace

ValueFieldSettingEditor::ValueFieldSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                                 const QString& label)
    : m_label(label)
{
    setEditedValue(std::move(value));
}

ValueFieldSettingEditor::~ValueFieldSettingEditor() = default;

QWidget* ValueFieldSettingEditor::createControl(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), row);
    m_field = new QLineEdit(row);
    // The field shows the value and stores nothing: it must not invite typing.
    m_field->setReadOnly(true);
    grid->add(m_field, Ui::UiKit::gridDataAlign(Ui::LayoutKind::HORIZONTAL, s_fieldWidth));
    m_text = new QLabel(m_label, row);
    grid->add(m_text, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    // The first fill comes last, since refresh does nothing until the field exists.
    refresh();
    return row;
}

void ValueFieldSettingEditor::refresh()
{
    // The variant's own text conversion is used, so 2.5 shows as "2.5"; a type without such a
    // conversion leaves the field empty.
    if (m_field)
        m_field->setText(value().get().toString());
}

void ValueFieldSettingEditor::setEnabled(bool enabled)
{
    if (!m_field)
        return;
    m_field->setEnabled(enabled);
    m_text->setEnabled(enabled);
}

} // namespace Kelvane::SettingsUi
