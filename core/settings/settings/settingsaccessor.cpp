#include "settingsaccessor.h"

#include <core/services/failures/checks.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QMap>

#include <array>
#include <charconv>
#include <limits>
#include <mutex>
#include <optional>
#include <variant>

namespace Kelvane::Settings {

namespace Internal {

/// One entry of a level: text, as every setter stores it, or a typed value read from a
/// settings file record of another type. The order of the alternatives is the order of
/// s_typeNames below.
using Entry = std::variant<QString, bool, int, qint64, float, double>;

/// A level, sorted by key so that the same table always writes the same file.
using Level = QMap<QString, Entry>;

struct SettingsTables
{
    mutable std::mutex mutex;
    Level defaults; // guarded by mutex
    Level values; // guarded by mutex
    bool changed = false; // guarded by mutex
};

} // namespace Internal

namespace {

using Internal::Entry;
using Internal::Level;
using Internal::SettingsTables;

// The fixed identifiers of the settings file format.
const QLatin1String s_rootElement("settings");
const QLatin1String s_defaultsElement("defaults");
const QLatin1String s_valuesElement("values");
const QLatin1String s_keyAttribute("key");
const QLatin1String s_valueAttribute("value");
/// The record element names, in the order of the alternatives of Entry.
const std::array<QLatin1String, std::variant_size_v<Entry>> s_typeNames
    = {QLatin1String("string"), QLatin1String("boolean"), QLatin1String("int"),
       QLatin1String("long"),   QLatin1String("float"),   QLatin1String("double")};
static_assert(std::is_same_v<std::variant_alternative_t<0, Entry>, QString>);

const QLatin1String s_trueText("true");
const QLatin1String s_falseText("false");

const QLatin1String s_unknownTypeLeadIn("Unknown setting type '");
const QLatin1String s_badValueLeadIn("Bad value '");
const QLatin1String s_badValueOfType("' for a setting of type '");
const QLatin1String s_close("'");
const QLatin1String s_absentText("The text of a setting is absent.");
const QLatin1String s_absentName("The name of a settings table is absent.");

// Text forms. Numbers are written in the shortest decimal form that reads back to the
// same value; parsing is strict (no blanks, nothing after the number), so that text a
// user mistyped reads as not a number instead of as part of one.

QString formatBoolean(bool value)
{
    return value ? QString(s_trueText) : QString(s_falseText);
}

template<typename Number>
QString formatFloating(Number value)
{
    std::array<char, 64> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

std::optional<qint64> parseLong(const QString& text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+'))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<int> parseInt(const QString& text)
{
    const auto value = parseLong(text);
    if (!value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

template<typename Number>
std::optional<Number> parseFloating(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    // from_chars refuses a leading plus sign that the written form never has but a person
    // may type.
    if (bytes.startsWith('+') && !bytes.startsWith("+-"))
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    Number value {};
    const char* end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

QString entryText(const Entry& entry)
{
    return std::visit(
        [](const auto& value) -> QString {
            using Type = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Type, QString>)
                return value;
            else if constexpr (std::is_same_v<Type, bool>)
                return formatBoolean(value);
            else if constexpr (std::is_floating_point_v<Type>)
                return formatFloating(value);
            else
                return QString::number(value);
        },
        entry);
}

/// The text entry of the key in one level; null when the level has none or a typed one.
const QString* textIn(const Level& level, const QString& key)
{
    const auto found = level.constFind(key);
    return found == level.constEnd() ? nullptr : std::get_if<QString>(&found.value());
}

/// The text lookup through both levels: the value, else the default.
const QString* lookUp(const SettingsTables& tables, const QString& key)
{
    if (const QString* text = textIn(tables.values, key))
        return text;
    return textIn(tables.defaults, key);
}

// The typed gets of one text found by a lookup: an absent text or one that does not
// parse reads as the kind's zero.

bool readBoolean(const QString* text)
{
    return text && *text == s_trueText;
}

int readInt(const QString* text)
{
    return text ? parseInt(*text).value_or(0) : 0;
}

qint64 readLong(const QString* text)
{
    return text ? parseLong(*text).value_or(0) : 0;
}

template<typename Number>
Number readFloating(const QString* text)
{
    return text ? parseFloating<Number>(*text).value_or(Number(0)) : Number(0);
}

QString readString(const QString* text)
{
    return text ? *text : QString(QLatin1String(""));
}

/// The typed put: the text form into the level, replacing an earlier entry.
void put(Level& level, const QString& key, const QString& text)
{
    Core::Preconditions::checkNotNull(text, s_absentText);
    level.insert(key, text);
}

void putChangedValue(SettingsTables& tables, const QString& key, const QString& text)
{
    put(tables.values, key, text);
    tables.changed = true;
}

/// Converts the value text of a file record of the given type; none when it does not
/// parse as that type.
std::optional<Entry> entryOfRecord(std::size_t typeIndex, const QString& text)
{
    switch (typeIndex) {
    case 0:
        return Entry(text);
    case 1:
        // A file is forgiving where a hand edit changed the letter case.
        return Entry(text.compare(s_trueText, Qt::CaseInsensitive) == 0);
    case 2:
        if (const auto value = parseInt(text))
            return Entry(*value);
        return std::nullopt;
    case 3:
        if (const auto value = parseLong(text))
            return Entry(*value);
        return std::nullopt;
    case 4:
        if (const auto value = parseFloating<float>(text))
            return Entry(*value);
        return std::nullopt;
    case 5:
        if (const auto value = parseFloating<double>(text))
            return Entry(*value);
        return std::nullopt;
    default:
        break;
    }
    throw Core::Checks::badIndex(static_cast<int>(typeIndex));
}

/// Reads the records of one section into a level, each replacing an earlier entry.
void readValues(Level& level, Core::StructuredReader& reader)
{
    while (reader.nextIsStart()) {
        const QString name = reader.peekStartName();
        reader.readStart(name);
        std::size_t typeIndex = 0;
        while (typeIndex < s_typeNames.size() && name != s_typeNames[typeIndex])
            ++typeIndex;
        if (typeIndex == s_typeNames.size())
            throw reader.problem(s_unknownTypeLeadIn + name + s_close);
        const QString text = reader.attribute(s_valueAttribute);
        const auto entry = entryOfRecord(typeIndex, text);
        if (!entry)
            throw reader.problem(s_badValueLeadIn + text + s_badValueOfType + name + s_close);
        level.insert(reader.attribute(s_keyAttribute), *entry);
        reader.readEnd(name);
    }
}

/// Writes one record per entry of the level (its own entries only), in key order.
void writeValues(const Level& level, Core::StructuredWriter& writer)
{
    for (auto entry = level.constBegin(); entry != level.constEnd(); ++entry) {
        const QLatin1String typeName = s_typeNames[entry.value().index()];
        writer.startElement(typeName);
        writer.setAttribute(s_keyAttribute, entry.key());
        writer.setAttribute(s_valueAttribute, entryText(entry.value()));
        writer.endElement(typeName);
    }
}

} // namespace

SettingsAccessor::SettingsAccessor()
    : m_tables(std::make_unique<SettingsTables>())
{ }

SettingsAccessor::SettingsAccessor(const QString& name)
    : SettingsAccessor()
{
    Core::Preconditions::checkNotNull(name, s_absentName);
}

SettingsAccessor::~SettingsAccessor() = default;

bool SettingsAccessor::contains(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return m_tables->values.contains(key) || m_tables->defaults.contains(key);
}

bool SettingsAccessor::getBoolean(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readBoolean(lookUp(*m_tables, key));
}

bool SettingsAccessor::getDefaultBoolean(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readBoolean(textIn(m_tables->defaults, key));
}

double SettingsAccessor::getDefaultDouble(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readFloating<double>(textIn(m_tables->defaults, key));
}

float SettingsAccessor::getDefaultFloat(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readFloating<float>(textIn(m_tables->defaults, key));
}

int SettingsAccessor::getDefaultInt(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readInt(textIn(m_tables->defaults, key));
}

qint64 SettingsAccessor::getDefaultLong(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readLong(textIn(m_tables->defaults, key));
}

QString SettingsAccessor::getDefaultString(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readString(textIn(m_tables->defaults, key));
}

double SettingsAccessor::getDouble(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readFloating<double>(lookUp(*m_tables, key));
}

float SettingsAccessor::getFloat(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readFloating<float>(lookUp(*m_tables, key));
}

int SettingsAccessor::getInt(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readInt(lookUp(*m_tables, key));
}

qint64 SettingsAccessor::getLong(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readLong(lookUp(*m_tables, key));
}

QString SettingsAccessor::getString(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return readString(lookUp(*m_tables, key));
}

bool SettingsAccessor::isDefault(const QString& key) const
{
    const std::lock_guard lock(m_tables->mutex);
    return !m_tables->values.contains(key) && m_tables->defaults.contains(key);
}

void SettingsAccessor::readTables(Core::StructuredReader& reader)
{
    const std::lock_guard lock(m_tables->mutex);
    // The file holds every value of the table, so values it lacks are edits not stored
    // (reloading is how they are dropped); the defaults are the code's, which the file
    // only overrides.
    m_tables->values.clear();
    reader.readStart(s_rootElement);
    reader.readStart(s_defaultsElement);
    readValues(m_tables->defaults, reader);
    reader.readEnd(s_defaultsElement);
    reader.readStart(s_valuesElement);
    readValues(m_tables->values, reader);
    reader.readEnd(s_valuesElement);
    reader.readEnd(s_rootElement);
    m_tables->changed = false;
}

bool SettingsAccessor::isDirty() const
{
    const std::lock_guard lock(m_tables->mutex);
    return m_tables->changed;
}

QStringList SettingsAccessor::keys() const
{
    const std::lock_guard lock(m_tables->mutex);
    QStringList keys;
    keys.reserve(m_tables->defaults.size() + m_tables->values.size());
    // Both levels are sorted: merge them, taking a key present in both once.
    auto fromDefaults = m_tables->defaults.keyBegin();
    auto fromValues = m_tables->values.keyBegin();
    const auto defaultsEnd = m_tables->defaults.keyEnd();
    const auto valuesEnd = m_tables->values.keyEnd();
    while (fromDefaults != defaultsEnd || fromValues != valuesEnd) {
        if (fromValues == valuesEnd
            || (fromDefaults != defaultsEnd && *fromDefaults < *fromValues)) {
            keys.append(*fromDefaults++);
        } else if (fromDefaults == defaultsEnd || *fromValues < *fromDefaults) {
            keys.append(*fromValues++);
        } else {
            keys.append(*fromDefaults++);
            ++fromValues;
        }
    }
    return keys;
}

void SettingsAccessor::putValue(const QString& key, const QString& text)
{
    setValue(key, text);
}

void SettingsAccessor::writeTables(Core::StructuredWriter& writer)
{
    const std::lock_guard lock(m_tables->mutex);
    writer.startElement(s_rootElement);
    writer.startElement(s_defaultsElement);
    writeValues(m_tables->defaults, writer);
    writer.endElement(s_defaultsElement);
    writer.startElement(s_valuesElement);
    writeValues(m_tables->values, writer);
    writer.endElement(s_valuesElement);
    writer.endElement(s_rootElement);
    m_tables->changed = false;
}

void SettingsAccessor::setDefault(const QString& key, double value)
{
    const std::lock_guard lock(m_tables->mutex);
    put(m_tables->defaults, key, formatFloating(value));
}

void SettingsAccessor::setDefault(const QString& key, float value)
{
    const std::lock_guard lock(m_tables->mutex);
    put(m_tables->defaults, key, formatFloating(value));
}

void SettingsAccessor::setDefault(const QString& key, int value)
{
    const std::lock_guard lock(m_tables->mutex);
    put(m_tables->defaults, key, QString::number(value));
}

void SettingsAccessor::setDefault(const QString& key, qint64 value)
{
    const std::lock_guard lock(m_tables->mutex);
    put(m_tables->defaults, key, QString::number(value));
}

void SettingsAccessor::setDefault(const QString& key, const QString& value)
{
    const std::lock_guard lock(m_tables->mutex);
    put(m_tables->defaults, key, value);
}

void SettingsAccessor::setDefault(const QString& key, bool value)
{
    const std::lock_guard lock(m_tables->mutex);
    put(m_tables->defaults, key, formatBoolean(value));
}

void SettingsAccessor::setToDefault(const QString& key)
{
    const std::lock_guard lock(m_tables->mutex);
    const auto value = m_tables->values.find(key);
    if (value == m_tables->values.end())
        return;
    m_tables->values.erase(value);
    m_tables->changed = true;
    // A key without a default is left without a value of its own: it reads as absent.
    const auto fallback = m_tables->defaults.constFind(key);
    if (fallback != m_tables->defaults.constEnd())
        m_tables->values.insert(key, fallback.value());
}

// Each setter compares with what the key reads as through both levels, so setting the
// value a key already shows (its default included) stores nothing.

void SettingsAccessor::setValue(const QString& key, double value)
{
    const std::lock_guard lock(m_tables->mutex);
    if (readFloating<double>(lookUp(*m_tables, key)) != value)
        putChangedValue(*m_tables, key, formatFloating(value));
}

void SettingsAccessor::setValue(const QString& key, float value)
{
    const std::lock_guard lock(m_tables->mutex);
    if (readFloating<float>(lookUp(*m_tables, key)) != value)
        putChangedValue(*m_tables, key, formatFloating(value));
}

void SettingsAccessor::setValue(const QString& key, int value)
{
    const std::lock_guard lock(m_tables->mutex);
    if (readInt(lookUp(*m_tables, key)) != value)
        putChangedValue(*m_tables, key, QString::number(value));
}

void SettingsAccessor::setValue(const QString& key, qint64 value)
{
    const std::lock_guard lock(m_tables->mutex);
    if (readLong(lookUp(*m_tables, key)) != value)
        putChangedValue(*m_tables, key, QString::number(value));
}

void SettingsAccessor::setValue(const QString& key, const QString& value)
{
    // Checked before comparing: Qt finds a null text equal to the empty one.
    Core::Preconditions::checkNotNull(value, s_absentText);
    const std::lock_guard lock(m_tables->mutex);
    if (readString(lookUp(*m_tables, key)) != value)
        putChangedValue(*m_tables, key, value);
}

void SettingsAccessor::setValue(const QString& key, bool value)
{
    const std::lock_guard lock(m_tables->mutex);
    if (readBoolean(lookUp(*m_tables, key)) != value)
        putChangedValue(*m_tables, key, formatBoolean(value));
}

void SettingsAccessor::layOver(const SettingsAccessor& other)
{
    const std::scoped_lock lock(m_tables->mutex, other.m_tables->mutex);
    m_tables->defaults.insert(other.m_tables->defaults);
    m_tables->values.insert(other.m_tables->values);
    m_tables->changed = other.m_tables->changed;
}

} // namespace Kelvane::Settings
