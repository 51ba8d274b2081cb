#pragma once

#include <core/services/failures/enums.h>
#include <core/services/services_export.h>

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace Kelvane::Core {

/// The kind of a tag: a start tag, an end tag or an empty-element tag.
KELVANE_ENUM(TagKind, OPEN, CLOSE, EMPTY)

/// The attributes of one tag: names with their values, in the order in which each name first
/// appeared. Setting a name again replaces its value and keeps its position. Finding a name
/// takes constant time also in a tag with very many attributes.
class KELVANE_CORE_SERVICES_EXPORT TagAttributes
{
public:
    using Entry = std::pair<QString, QString>;

    /// Stores the value under the name; an existing name keeps its position.
    void insert(const QString& name, const QString& value);
    /// The value stored under the name, none when the name is absent.
    std::optional<QString> value(const QString& name) const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }
    /// The entries in order.
    const QList<Entry>& entries() const { return m_entries; }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const TagAttributes& other) const { return m_entries == other.m_entries; }

private:
    qsizetype find(const QString& name) const;

    QList<Entry> m_entries;
    // Positions by name, kept only once a tag has more attributes than a scan finds fast.
    QHash<QString, qsizetype> m_index;
};

/// One scanned tag: its name, its kind and its attributes with unescaped values. The end
/// record that the reader makes up for an empty-element tag has no attributes at all.
class KELVANE_CORE_SERVICES_EXPORT TagRecord
{
public:
    /// A record with an empty attribute map.
    TagRecord(const QString& name, TagKind kind);
    /// A record with the given attributes; none gives a record without an attribute map.
    TagRecord(const QString& name, TagKind kind, std::optional<TagAttributes> attributes);

    const QString& name() const { return m_name; }
    TagKind kind() const { return m_kind; }
    /// The attribute map, none for a made-up end record.
    const std::optional<TagAttributes>& attributes() const { return m_attributes; }
    /// The attribute map for editing a recorded element in place.
    std::optional<TagAttributes>& attributes() { return m_attributes; }

    /// A record with the same name and kind and its own copy of the attributes.
    TagRecord copyRecord() const;
    /// A readable form for messages: kind, name in single quotes, then the attributes.
    QString toText() const;

    /// The value as stored between double quotes: it holds no double quote and no line break.
    static QString escapeValue(const QString& value);
    /// The exact inverse of escapeValue, decoding in one left-to-right pass.
    static QString unescapeValue(const QString& escaped);

    bool operator==(const TagRecord& other) const = default;

private:
    QString m_name;
    TagKind m_kind;
    std::optional<TagAttributes> m_attributes;
};

} // namespace Kelvane::Core
