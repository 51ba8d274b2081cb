#pragma once

#include <core/settings/settings_export.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace Kelvane::Core {
class StructuredReader;
class StructuredWriter;
} // namespace Kelvane::Core

namespace Kelvane::Settings {

namespace Internal {
struct SettingsTables;
}

/// A typed key/value table with two levels: the defaults and the values. A lookup finds the
/// key's own value, else its default. Every value is kept as text; records of other types
/// read from a settings file keep their type and are written back as they were.
///
/// Each operation is atomic; compound use (read, compare, write) is the caller's affair and
/// tables are meant for the UI thread. Not copyable: MapSettings::copyTable makes copies.
class KELVANE_CORE_SETTINGS_EXPORT SettingsAccessor
{
public:
    SettingsAccessor();
    /// Checks that the name is present and keeps nothing of it.
    explicit SettingsAccessor(const QString& name);
    ~SettingsAccessor();

    SettingsAccessor(const SettingsAccessor&) = delete;
    SettingsAccessor& operator=(const SettingsAccessor&) = delete;

    /// True when either level has an entry of any type for the key.
    bool contains(const QString& key) const;

    /// The key's value, else its default; false when neither is text. Only the exact true
    /// text is true.
    bool getBoolean(const QString& key) const;
    /// The key's default; false when it has no text default.
    bool getDefaultBoolean(const QString& key) const;
    double getDefaultDouble(const QString& key) const;
    float getDefaultFloat(const QString& key) const;
    int getDefaultInt(const QString& key) const;
    qint64 getDefaultLong(const QString& key) const;
    /// The key's default text; the empty text when it has none.
    QString getDefaultString(const QString& key) const;
    /// The key's value, else its default; 0.0 when absent or when the text does not parse.
    double getDouble(const QString& key) const;
    float getFloat(const QString& key) const;
    /// The key's value, else its default, as a decimal; 0 when absent or not a number.
    int getInt(const QString& key) const;
    qint64 getLong(const QString& key) const;
    /// The key's value, else its default; the empty text when it has neither.
    QString getString(const QString& key) const;

    /// True when the key has a default but no value of its own.
    bool isDefault(const QString& key) const;

    /// Reads both levels from a settings file and clears the changed flag. The values become
    /// those of the file; its defaults replace those of the same keys. Records read before
    /// a failure are kept. Throws ParseProblem (and the reader's IllegalArgument for a
    /// blank line).
    void readTables(Core::StructuredReader& reader);
    /// True when a value changed since the table was last read or written.
    bool isDirty() const;
    /// Every key of either level, each once, sorted.
    QStringList keys() const;
    /// Same as setValue with a text.
    void putValue(const QString& key, const QString& text);
    /// Writes both levels, each sorted by key, and clears the changed flag.
    void writeTables(Core::StructuredWriter& writer);

    /// Sets the key's default; never touches the changed flag. An absent (null) text is an
    /// UncheckedFailure.
    void setDefault(const QString& key, double value);
    void setDefault(const QString& key, float value);
    void setDefault(const QString& key, int value);
    void setDefault(const QString& key, qint64 value);
    void setDefault(const QString& key, const QString& value);
    void setDefault(const QString& key, bool value);
    void setDefault(const QString& key, const char* value) = delete; // would pick bool

    /// Gives the key its default as its own value. A key that has a value but no default
    /// loses its value. Nothing happens to a key without a value of its own.
    void setToDefault(const QString& key);

    /// Stores the value as the key's own value unless the key already reads as it (then
    /// nothing changes, so a value equal to the default is not stored). NaN always counts
    /// as a change. An absent (null) text is an UncheckedFailure; nothing is stored.
    void setValue(const QString& key, double value);
    void setValue(const QString& key, float value);
    void setValue(const QString& key, int value);
    void setValue(const QString& key, qint64 value);
    void setValue(const QString& key, const QString& value);
    void setValue(const QString& key, bool value);
    void setValue(const QString& key, const char* value) = delete; // would pick bool

private:
    friend class MapSettings;

    /// Puts every entry of both levels of the other table into this one, replacing entries
    /// of the same key, and takes over its changed flag.
    void layOver(const SettingsAccessor& other);

    std::unique_ptr<Internal::SettingsTables> m_tables;
};

} // namespace Kelvane::Settings
