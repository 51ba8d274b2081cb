/*
 * Edits a text setting in a labelled one-line field. Typing goes straight into the setting value,
 * and refresh carries the value back into the field. The sizing, labelling and display helpers are
 * static and work on their arguments alone, so they can serve a field that belongs to another
 * editor.
 */
#include "fieldsettingeditor.h"

#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QLineEdit>

namespace Kelvane::SettingsUi {

FieldSettingEditor::FieldSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                       const QString& label)
    : m_label(label)
{
    setEditedValue(std::move(value));
}

FieldSettingEditor::~FieldSettingEditor() = default;

QWidget* FieldSettingEditor::createControl(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), row);
    grid->add(rowLabel(m_label, row));
    m_field = new QLineEdit(row);
    m_field->setMinimumWidth(readableWidth(*m_field));
    grid->add(m_field, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    // Unlike textChanged, textEdited is not emitted by setText, so refresh can fill the field
    // without storing the value again.
    QObject::connect(m_field, &QLineEdit::textEdited, m_field,
                     [this](const QString& text) { value().set(QVariant(text)); });
    refresh();
    return row;
}

int FieldSettingEditor::readableWidth(const QWidget& field)
{
    // Follows the field's font: an average character width of 7 pixels gives 210 pixels.
    return field.fontMetrics().averageCharWidth() * 30;
}

QLabel* FieldSettingEditor::rowLabel(const QString& text, QWidget* row)
{
    auto* label = new QLabel(text, row);
    label->setWordWrap(true);
    return label;
}

void FieldSettingEditor::showText(QLineEdit& field, const QString& text)
{
    // setText would move the cursor and clear the selection, so a focused field that already shows
    // the text is left alone. A focused field with a different text is still overwritten.
    if (field.hasFocus() && field.text() == text)
        return;
    field.setText(text);
    // A value longer than the field shows its first entries, not its last.
    if (!field.hasFocus())
        field.setCursorPosition(0);
}

void FieldSettingEditor::refresh()
{
    if (m_field)
        showText(*m_field, value().get().toString());
}

void FieldSettingEditor::setEnabled(bool enabled)
{
    if (m_field)
        m_field->setEnabled(enabled);
}

} // namespace Kelvane::SettingsUi
