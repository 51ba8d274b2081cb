#pragma once

#include "settingvalue.h"

#include <core/settings/settings_export.h>

#include <memory>

namespace Kelvane::Settings {

/// Joins a text setting (the face name) and an integer setting (the height in points) into
/// one font, carried as a QFont.
class KELVANE_CORE_SETTINGS_EXPORT FontSettingValue final : public SettingValue
{
public:
    /// Takes the two values it joins.
    FontSettingValue(std::unique_ptr<SettingValue> name, std::unique_ptr<SettingValue> height);
    ~FontSettingValue() override;

    /// A QFont of the face name and height with the normal style. An absent name and a
    /// negative height are IllegalArgument. A height of 0 gives the toolkit's default size,
    /// since a QFont cannot be 0 points high.
    QVariant get() const override;
    /// Takes a QFont: stores its face name and its height rounded to whole points, halves up.
    void set(const QVariant& value) override;

private:
    std::unique_ptr<SettingValue> m_name;
    std::unique_ptr<SettingValue> m_height;
};

} // namespace Kelvane::Settings
