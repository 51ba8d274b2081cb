#include "tagrecord.h"

#include <array>

namespace Kelvane::Core {

namespace {

struct EscapePair
{
    QChar plain;
    QLatin1String escaped;
};

// The ampersand comes first and no escaped form contains another plain form, so escaping is
// unambiguous; every escaped form starts with '&' and ends with its only ';', so none is a
// prefix of another and a single left-to-right decoding pass inverts escaping exactly.
constexpr std::array<EscapePair, 5> s_escapes = {{
    {u'&', QLatin1String("&amp;")},
    {u'"', QLatin1String("&quot;")},
    {u'\r', QLatin1String("&#13;")},
    {u'\n', QLatin1String("&#10;")},
    {u'<', QLatin1String("&lt;")},
}};

// Up to this many attributes a scan beats hashing; the usual tag has one to five.
constexpr qsizetype s_scanLimit = 16;

const EscapePair* escapeFor(QChar character)
{
    for (const EscapePair& pair : s_escapes) {
        if (pair.plain == character)
            return &pair;
    }
    return nullptr;
}

} // namespace

void TagAttributes::insert(const QString& name, const QString& value)
{
    const qsizetype position = find(name);
    if (position >= 0) {
        m_entries[position].second = value;
        return;
    }
    m_entries.append({name, value});
    if (!m_index.isEmpty()) {
        m_index.insert(name, m_entries.size() - 1);
    } else if (m_entries.size() > s_scanLimit) {
        m_index.reserve(m_entries.size() * 2);
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
    }
}

std::optional<QString> TagAttributes::value(const QString& name) const
{
    const qsizetype position = find(name);
    if (position < 0)
        return std::nullopt;
    return m_entries[position].second;
}

qsizetype TagAttributes::find(const QString& name) const
{
    if (!m_index.isEmpty())
        return m_index.value(name, -1);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == name)
            return i;
    }
    return -1;
}

TagRecord::TagRecord(const QString& name, TagKind kind)
    : TagRecord(name, kind, TagAttributes())
{ }

TagRecord::TagRecord(const QString& name, TagKind kind, std::optional<TagAttributes> attributes)
    : m_name(name)
    , m_kind(kind)
    , m_attributes(std::move(attributes))
{ }

TagRecord TagRecord::copyRecord() const
{
    return TagRecord(m_name, m_kind, m_attributes);
}

QString TagRecord::toText() const
{
    QString text
        = QString::fromLatin1(enumName(m_kind)) + QLatin1String(" '") + m_name + QLatin1Char('\'');
    if (!m_attributes)
        return text;
    for (const auto& [name, value] : *m_attributes)
        text += QLatin1Char(' ') + name + QLatin1String("=\"") + escapeValue(value)
            + QLatin1Char('"');
    return text;
}

// One pass gives the same text as replacing pair by pair in table order, because the
// ampersand is replaced first and the other escaped forms hold no plain form.
QString TagRecord::escapeValue(const QString& value)
{
    qsizetype first = 0;
    while (first < value.size() && !escapeFor(value[first]))
        ++first;
    if (first == value.size())
        return value;

    QString escaped;
    escaped.reserve(value.size() + 16);
    escaped.append(QStringView(value).left(first));
    for (qsizetype i = first; i < value.size(); ++i) {
        const QChar character = value[i];
        if (const EscapePair* pair = escapeFor(character))
            escaped.append(pair->escaped);
        else
            escaped.append(character);
    }
    return escaped;
}

QString TagRecord::unescapeValue(const QString& escaped)
{
    qsizetype next = escaped.indexOf(u'&');
    if (next < 0)
        return escaped;

    QString value;
    value.reserve(escaped.size());
    qsizetype copiedUpTo = 0;
    while (next >= 0) {
        value.append(QStringView(escaped).mid(copiedUpTo, next - copiedUpTo));
        const QStringView rest = QStringView(escaped).mid(next);
        qsizetype consumed = 1;
        QChar plain = u'&'; // an ampersand that starts no escaped form stays as it is
        for (const EscapePair& pair : s_escapes) {
            if (rest.startsWith(pair.escaped)) {
                plain = pair.plain;
                consumed = pair.escaped.size();
                break;
            }
        }
        value.append(plain);
        copiedUpTo = next + consumed;
        next = escaped.indexOf(u'&', copiedUpTo);
    }
    value.append(QStringView(escaped).mid(copiedUpTo));
    return value;
}

} // namespace Kelvane::Core
