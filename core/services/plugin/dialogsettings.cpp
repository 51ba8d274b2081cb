/*
 * Keeps named options in a tree of sections and moves that tree to and from one tagged file.
 * DialogSettings owns the root and the file path: root builds the tree on demand, callers change
 * it in memory, and save writes it out. A section's write and read mirror each other and recurse
 * into child sections, while the element around a section is handled by whoever calls them.
 */
#include "dialogsettings.h"

#include <core/services/failures/problemhook.h>
#include <core/services/text/datafile.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QMutexLocker>

#include <exception>

namespace Kelvane::Core {

namespace {

// Writing and reading share these names, so changing one leaves settings already on disk
// unmatched.
const QLatin1String s_root("dialogSettings");
const QLatin1String s_section("section");
const QLatin1String s_item("item");
const QLatin1String s_list("list");
const QLatin1String s_entry("entry");
const QLatin1String s_name("name");
const QLatin1String s_key("key");
const QLatin1String s_value("value");
const QLatin1String s_true("true");
const QLatin1String s_false("false");

} // namespace

DialogSettingsSection::DialogSettingsSection(QString name)
    : m_name(std::move(name))
{ }

DialogSettingsSection::~DialogSettingsSection() = default;

std::optional<QString> DialogSettingsSection::get(const QString& key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

bool DialogSettingsSection::getBoolean(const QString& key) const
{
    // An absent key becomes an empty text, which differs from "true"; a stored "TRUE" or "1" gives
    // false too.
    return get(key).value_or(QString()) == s_true;
}

std::optional<QStringList> DialogSettingsSection::getArray(const QString& key) const
{
    const auto found = m_arrays.find(key);
    if (found == m_arrays.end())
        return std::nullopt;
    return found->second;
}

void DialogSettingsSection::put(const QString& key, const QString& value)
{
    m_values[key] = value;
}

void DialogSettingsSection::put(const QString& key, bool value)
{
    // Stored as text, so get returns "true" or "false" for it.
    m_values[key] = value ? s_true : s_false;
}

void DialogSettingsSection::putArray(const QString& key, const QStringList& values)
{
    // Lists live in their own map, so a text and a list may share a key without replacing each
    // other.
    m_arrays[key] = values;
}

DialogSettingsSection* DialogSettingsSection::section(const QString& name) const
{
    const auto found = m_sections.find(name);
    return found == m_sections.end() ? nullptr : found->second.get();
}

DialogSettingsSection& DialogSettingsSection::addSection(const QString& name)
{
    // Looking up a new name inserts a null slot, which is filled below.
    auto& slot = m_sections[name];
    if (!slot)
        slot = std::make_unique<DialogSettingsSection>(name);
    return *slot;
}

void DialogSettingsSection::write(StructuredWriter& writer) const
{
    for (const auto& [key, value] : m_values) {
        writer.startElement(s_item);
        writer.setAttribute(s_key, key);
        writer.setAttribute(s_value, value);
        writer.endElement(s_item);
    }
    for (const auto& [key, values] : m_arrays) {
        // An empty list still gets its element, so it reads back as an empty list and not as none.
        writer.startElement(s_list);
        writer.setAttribute(s_key, key);
        for (const QString& value : values) {
            writer.startElement(s_entry);
            writer.setAttribute(s_value, value);
            writer.endElement(s_entry);
        }
        writer.endElement(s_list);
    }
    for (const auto& [name, section] : m_sections) {
        writer.startElement(s_section);
        writer.setAttribute(s_name, name);
        section->write(writer);
        writer.endElement(s_section);
    }
}

void DialogSettingsSection::read(StructuredReader& reader)
{
    // Stops at the end of the enclosing element, which is left for the caller to read.
    while (reader.nextIsStart()) {
        const QString kind = reader.peekStartName();
        if (kind == s_item) {
            reader.readStart(s_item);
            // When a key occurs twice, the later item wins.
            put(reader.attribute(s_key), reader.attribute(s_value));
            reader.readEnd(s_item);
        } else if (kind == s_list) {
            reader.readStart(s_list);
            const QString key = reader.attribute(s_key);
            QStringList values;
            while (reader.nextIsStart()) {
                reader.readStart(s_entry);
                values.append(reader.attribute(s_value));
                reader.readEnd(s_entry);
            }
            reader.readEnd(s_list);
            putArray(key, values);
        } else {
            reader.readStart(s_section);
            // Two sections of one name merge, as addSection returns the first one again.
            addSection(reader.attribute(s_name)).read(reader);
            reader.readEnd(s_section);
        }
    }
}

DialogSettings::DialogSettings(QString filePath)
    : m_filePath(std::move(filePath))
{ }

DialogSettings::~DialogSettings() = default;

DialogSettingsSection& DialogSettings::root()
{
    // Held while the file is read, so a second caller waits and then gets the finished tree.
    QMutexLocker lock(&m_mutex);
    if (m_root)
        return *m_root;
    auto root = std::make_unique<DialogSettingsSection>(s_root);
    if (DataFile::exists(m_filePath)) {
        try {
            StructuredReader reader(m_filePath);
            reader.readStart(s_root);
            root->read(reader);
            reader.readEnd(s_root);
            reader.close();
        } catch (const std::exception&) {
            // Losing remembered dialog options must not keep a dialog from opening: the
            // user learns once, and the dialog starts from its defaults.
            root = std::make_unique<DialogSettingsSection>(s_root);
            ProblemHook::report(std::current_exception());
        }
    }
    // Set after a caught failure too, so a damaged file is not read again and isLoaded then
    // answers true; a later save writes the fresh tree.
    m_root = std::move(root);
    return *m_root;
}

bool DialogSettings::isLoaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_root != nullptr;
}

void DialogSettings::save()
{
    QMutexLocker lock(&m_mutex);
    // Returning before the writer is made leaves the file alone.
    if (!m_root)
        return;
    StructuredWriter writer(m_filePath);
    writer.startElement(s_root);
    m_root->write(writer);
    writer.endElement(s_root);
    writer.close();
}

} // namespace Kelvane::Core
