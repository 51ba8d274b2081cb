/*
 * Holds the value that a concrete editor works on, checked for null here because value()
 * dereferences it without a check.
 */
#include "settingeditor.h"

#include <core/services/failures/checks.h>
#include <core/settings/settings/settingvalue.h>

namespace Kelvane::SettingsUi {

SettingEditor::SettingEditor() = default;

SettingEditor::~SettingEditor() = default;

void SettingEditor::setEditedValue(std::unique_ptr<Settings::SettingValue> value)
{
    Core::Preconditions::checkNotNull(value);
    m_value = std::move(value);
}

} // namespace Kelvane::SettingsUi
