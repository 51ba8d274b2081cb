#include "compositesettingeditor.h"

#include <core/settings/settings/settingvalue.h>
#include <core/settings/settings/wordlist.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QLineEdit>

namespace Kelvane::SettingsUi {

CompositeSettingEditor::CompositeSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                               const QString& label)
    : m_label(label)
{
    setEditedValue(std::move(value));
}

CompositeSettingEditor::~CompositeSettingEditor() = default;

QWidget* CompositeSettingEditor::createControl(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), row);
    grid->add(new QLabel(m_label, row));
    m_field = new QLineEdit(row);
    grid->add(m_field, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    // Focus leaving the field, and Enter, which would otherwise leave the list untidied
    // until the user clicks elsewhere.
    QObject::connect(m_field, &QLineEdit::editingFinished, m_field, [this] { storeWords(); });
    refresh();
    return row;
}

void CompositeSettingEditor::refresh()
{
    if (m_field)
        m_field->setText(value().get().toString());
}

void CompositeSettingEditor::setEnabled(bool enabled)
{
    if (m_field)
        m_field->setEnabled(enabled);
}

void CompositeSettingEditor::storeWords()
{
    const QString joined = Settings::WordList::normalise(m_field->text());
    m_field->setText(joined);
    value().set(QVariant(joined));
}

} // namespace Kelvane::SettingsUi
