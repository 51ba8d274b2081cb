#pragma once

#include "choicesource.h"

#include <core/settings/settings_export.h>

#include <QString>

#include <memory>

namespace Kelvane::Settings {

class SettingValue;
class SettingsAccessor;

/// Makes the descriptors that bind setting values to the keys of one table. The table is
/// not owned; it must outlive the descriptors (it belongs to the settings object). The
/// factory itself may go once the descriptors are made.
class KELVANE_CORE_SETTINGS_EXPORT SettingDescriptorFactory
{
public:
    explicit SettingDescriptorFactory(SettingsAccessor& table);

    /// A FlagSettingDescriptor: a boolean.
    std::unique_ptr<SettingValue> newFlagSetting(const QString& key) const;
    /// A DoubleSettingDescriptor: a 64-bit floating-point number.
    std::unique_ptr<SettingValue> newDoubleSetting(const QString& key) const;
    /// A ChoiceSettingDescriptor over the choices, in display order.
    std::unique_ptr<SettingValue> newChoiceSetting(const QString& key, ChoiceList choices) const;
    /// An IntSettingDescriptor: a 32-bit integer.
    std::unique_ptr<SettingValue> newIntSetting(const QString& key) const;
    /// A StringSettingDescriptor: a text.
    std::unique_ptr<SettingValue> newStringSetting(const QString& key) const;

    /// The table whose keys the descriptors read and write.
    SettingsAccessor& table() const { return *m_table; }

private:
    SettingsAccessor* m_table;
};

} // namespace Kelvane::Settings
