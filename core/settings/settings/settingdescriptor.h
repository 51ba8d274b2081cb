#pragma once

#include "choicesource.h"
#include "settingvalue.h"

#include <core/settings/settings_export.h>

#include <QString>

namespace Kelvane::Settings {

class SettingsAccessor;

/// A SettingValue bound to one key of a SettingsAccessor. Made only by
/// SettingDescriptorFactory; the table must outlive the descriptor (it belongs to the
/// settings object, which outlives its editors).
class KELVANE_CORE_SETTINGS_EXPORT SettingDescriptor : public SettingValue
{
public:
    ~SettingDescriptor() override;

    /// The setting's key.
    QString key() const { return m_key; }

protected:
    SettingDescriptor(SettingsAccessor& table, const QString& key);

    SettingsAccessor& table() const { return *m_table; }

private:
    SettingsAccessor* m_table;
    QString m_key;
};

/// A boolean setting; set takes a bool.
class KELVANE_CORE_SETTINGS_EXPORT FlagSettingDescriptor final : public SettingDescriptor
{
public:
    QVariant get() const override;
    void set(const QVariant& value) override;
    bool typedGet() const;
    void typedSet(bool value);

private:
    friend class SettingDescriptorFactory;
    using SettingDescriptor::SettingDescriptor;
};

/// A 32-bit integer setting; set takes an int.
class KELVANE_CORE_SETTINGS_EXPORT IntSettingDescriptor final : public SettingDescriptor
{
public:
    QVariant get() const override;
    void set(const QVariant& value) override;
    int typedGet() const;
    void typedSet(int value);

private:
    friend class SettingDescriptorFactory;
    using SettingDescriptor::SettingDescriptor;
};

/// A 64-bit floating-point setting; set takes a double or a float.
class KELVANE_CORE_SETTINGS_EXPORT DoubleSettingDescriptor final : public SettingDescriptor
{
public:
    QVariant get() const override;
    void set(const QVariant& value) override;
    double typedGet() const;
    void typedSet(double value);

private:
    friend class SettingDescriptorFactory;
    using SettingDescriptor::SettingDescriptor;
};

/// A text setting; set takes a QString (an invalid QVariant or a null text is refused by
/// the table with an UncheckedFailure).
class KELVANE_CORE_SETTINGS_EXPORT StringSettingDescriptor final : public SettingDescriptor
{
public:
    QVariant get() const override;
    void set(const QVariant& value) override;
    QString typedGet() const;
    void typedSet(const QString& value);

private:
    friend class SettingDescriptorFactory;
    using SettingDescriptor::SettingDescriptor;
};

/// A setting that holds one of a list of choices, stored as the choice's stored text; get
/// and set carry a `const ChoiceSource*`.
class KELVANE_CORE_SETTINGS_EXPORT ChoiceSettingDescriptor final : public SettingDescriptor
{
public:
    QVariant get() const override;
    void set(const QVariant& value) override;
    /// The first choice whose stored text is the setting's text, else the first choice.
    /// An empty list of choices is an IllegalArgument (bad index).
    const ChoiceSource& typedGet() const;
    void typedSet(const ChoiceSource& choice);
    /// The text the setting holds, also when it is none of the choices' (a settings file
    /// of another version): what an editor shows as no selection rather than as the first
    /// choice.
    QString storedText() const;

    /// The choices, in display order.
    const ChoiceList& choices() const { return m_choices; }

private:
    friend class SettingDescriptorFactory;
    ChoiceSettingDescriptor(SettingsAccessor& table, const QString& key, ChoiceList choices);

    ChoiceList m_choices;
};

} // namespace Kelvane::Settings
