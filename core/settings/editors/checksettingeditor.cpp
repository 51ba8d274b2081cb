/*
 * Ties a check box to a boolean setting: a click writes the new state to the value and then reads
 * it back, so that the box shows what the value holds.
 */
#include "checksettingeditor.h"

#include <core/settings/settings/settingvalue.h>

#include <QCheckBox>

namespace Kelvane::SettingsUi {

CheckSettingEditor::CheckSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                       const QString& label)
    : m_label(label)
{
    setEditedValue(std::move(value));
}

CheckSettingEditor::~CheckSettingEditor() = default;

QWidget* CheckSettingEditor::createControl(QWidget* parent)
{
    m_box = new QCheckBox(m_label, parent);
    // clicked is not emitted by setChecked(), unlike toggled, so the refresh() in this slot does
    // not store a second time.
    QObject::connect(m_box, &QCheckBox::clicked, m_box, [this](bool checked) {
        value().set(QVariant(checked));
        refresh();
    });
    refresh();
    return m_box;
}

void CheckSettingEditor::refresh()
{
    if (m_box)
        m_box->setChecked(value().get().toBool());
}

void CheckSettingEditor::setEnabled(bool enabled)
{
    if (m_box)
        m_box->setEnabled(enabled);
}

} // namespace Kelvane::SettingsUi
