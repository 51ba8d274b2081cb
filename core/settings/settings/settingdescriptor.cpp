/*
 * Gives generic and typed access to single table entries: get wraps what typedGet reads, and set
 * checks the variant's type before handing the plain value to typedSet. No descriptor keeps a copy
 * of the value, so each read goes to the table and shows changes made there by other means. A
 * refused set throws before the table is touched.
 */
#include "settingdescriptor.h"

#include "settingsaccessor.h"

#include <core/services/failures/checks.h>

#include <utility>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_absentChoice("A choice setting was given no choice.");

template<typename T>
bool holds(const QVariant& value)
{
    // Compares the exact type instead of asking whether a conversion exists: QVariant would turn
    // the text "12" into an int, but here it is refused.
    return value.metaType() == QMetaType::fromType<T>();
}

} // namespace

SettingDescriptor::SettingDescriptor(SettingsAccessor& table, const QString& key)
    : m_table(&table)
    , m_key(key)
{ }

SettingDescriptor::~SettingDescriptor() = default;

QVariant FlagSettingDescriptor::get() const
{
    return QVariant(typedGet());
}

void FlagSettingDescriptor::set(const QVariant& value)
{
    if (!holds<bool>(value))
        throw typeMismatch(value, QMetaType::fromType<bool>());
    typedSet(value.toBool());
}

bool FlagSettingDescriptor::typedGet() const
{
    return table().getBoolean(key());
}

void FlagSettingDescriptor::typedSet(bool value)
{
    table().setValue(key(), value);
}

QVariant IntSettingDescriptor::get() const
{
    return QVariant(typedGet());
}

void IntSettingDescriptor::set(const QVariant& value)
{
    if (!holds<int>(value))
        throw typeMismatch(value, QMetaType::fromType<int>());
    typedSet(value.toInt());
}

int IntSettingDescriptor::typedGet() const
{
    // An absent text or one that is not a whole number in int range reads as 0, so "1.5" gives 0,
    // not 1.
    return table().getInt(key());
}

void IntSettingDescriptor::typedSet(int value)
{
    // The table stores only a value that differs from the current reading; setting 0 on a key
    // without an entry therefore stores nothing.
    table().setValue(key(), value);
}

QVariant DoubleSettingDescriptor::get() const
{
    return QVariant(typedGet());
}

void DoubleSettingDescriptor::set(const QVariant& value)
{
    // A float is let in because widening it to double loses nothing; an int is refused.
    if (!holds<double>(value) && !holds<float>(value))
        throw typeMismatch(value, QMetaType::fromType<double>());
    typedSet(value.toDouble());
}

double DoubleSettingDescriptor::typedGet() const
{
    return table().getDouble(key());
}

void DoubleSettingDescriptor::typedSet(double value)
{
    table().setValue(key(), value);
}

QVariant StringSettingDescriptor::get() const
{
    return QVariant(typedGet());
}

void StringSettingDescriptor::set(const QVariant& value)
{
    // Nothing (an invalid value) stands for an absent text, which the table refuses.
    if (value.isValid() && !holds<QString>(value))
        throw typeMismatch(value, QMetaType::fromType<QString>());
    typedSet(value.isValid() ? value.toString() : QString());
}

QString StringSettingDescriptor::typedGet() const
{
    return table().getString(key());
}

void StringSettingDescriptor::typedSet(const QString& value)
{
    table().setValue(key(), value);
}

ChoiceSettingDescriptor::ChoiceSettingDescriptor(SettingsAccessor& table, const QString& key,
                                                 ChoiceList choices)
    : SettingDescriptor(table, key)
    , m_choices(std::move(choices))
{ }

QVariant ChoiceSettingDescriptor::get() const
{
    // The variant holds the choice's address, typed as set expects, so a result of get can be
    // passed back to set.
    return QVariant::fromValue(&typedGet());
}

void ChoiceSettingDescriptor::set(const QVariant& value)
{
    if (!holds<const ChoiceSource*>(value))
        throw typeMismatch(value, QMetaType::fromType<const ChoiceSource*>());
    const auto* choice = value.value<const ChoiceSource*>();
    // A null pointer of the right type passes the test above, so it must be caught before the
    // dereference.
    if (!choice)
        throw Core::IllegalArgument(s_absentChoice);
    typedSet(*choice);
}

const ChoiceSource& ChoiceSettingDescriptor::typedGet() const
{
    if (m_choices.empty())
        throw Core::Checks::badIndex(0);
    const QString text = table().getString(key());
    for (const ChoiceSource* choice : m_choices) {
        if (choice->storedText() == text)
            return *choice;
    }
    // Falling back leaves the table as it is: with choices stored as "a" and "b" and the text "c",
    // this returns "a" while storedText still gives "c".
    return *m_choices.front();
}

void ChoiceSettingDescriptor::typedSet(const ChoiceSource& choice)
{
    // Texts are compared, not choices, so picking the first choice over an unknown text does
    // replace that text.
    table().setValue(key(), choice.storedText());
}

QString ChoiceSettingDescriptor::storedText() const
{
    return table().getString(key());
}

} // namespace Kelvane::Settings
