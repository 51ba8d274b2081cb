/*
 * Creates descriptors bound to the factory's table and a given key, and hands each to the caller
 * as an owned SettingValue. Creation neither reads nor writes the table, so a key needs no entry
 * beforehand; its value is looked up on each get.
 */
#include "settingdescriptorfactory.h"

#include "settingdescriptor.h"

#include <utility>

namespace Kelvane::Settings {

SettingDescriptorFactory::SettingDescriptorFactory(SettingsAccessor& table)
    : m_table(&table)
{ }

// The descriptors' constructors are private to this factory, so std::make_unique can't
// reach them.

std::unique_ptr<SettingValue> SettingDescriptorFactory::newFlagSetting(const QString& key) const
{
    return std::unique_ptr<SettingValue>(new FlagSettingDescriptor(*m_table, key));
}

std::unique_ptr<SettingValue> SettingDescriptorFactory::newDoubleSetting(const QString& key) const
{
    return std::unique_ptr<SettingValue>(new DoubleSettingDescriptor(*m_table, key));
}

std::unique_ptr<SettingValue> SettingDescriptorFactory::newChoiceSetting(const QString& key,
                                                                         ChoiceList choices) const
{
    // The list is moved along, not copied. typedGet walks it as plain pointers, so the choices
    // themselves must outlive the descriptor.
    return std::unique_ptr<SettingValue>(
        new ChoiceSettingDescriptor(*m_table, key, std::move(choices)));
}

std::unique_ptr<SettingValue> SettingDescriptorFactory::newIntSetting(const QString& key) const
{
    return std::unique_ptr<SettingValue>(new IntSettingDescriptor(*m_table, key));
}

std::unique_ptr<SettingValue> SettingDescriptorFactory::newStringSetting(const QString& key) const
{
    return std::unique_ptr<SettingValue>(new StringSettingDescriptor(*m_table, key));
}

} // namespace Kelvane::Settings
