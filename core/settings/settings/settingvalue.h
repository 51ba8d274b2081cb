#pragma once

#include <core/services/failures/failures.h>
#include <core/settings/settings_export.h>

#include <QMetaType>
#include <QVariant>

namespace Kelvane::Settings {

/// One setting read and written as an object (a boolean, a number, a text, a choice or a
/// font), so that an editor needs to know neither keys nor tables.
class KELVANE_CORE_SETTINGS_EXPORT SettingValue
{
public:
    virtual ~SettingValue();

    /// The current value.
    virtual QVariant get() const = 0;
    /// Stores the value. A value of another type than the implementation expects is a
    /// programming error: IllegalArgument, and nothing is stored.
    virtual void set(const QVariant& value) = 0;

protected:
    /// The failure for a value of the wrong type; it names both types.
    static Core::IllegalArgument typeMismatch(const QVariant& given, QMetaType expected);
};

} // namespace Kelvane::Settings
