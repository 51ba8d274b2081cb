#include "itempath.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <cstdio>

namespace Kelvane::Core {

namespace {

const QLatin1String s_parseLeadIn("Not an item path (no '|' after the file-system id): '");
const QLatin1String
    s_unclosedTypeLeadIn("Not an item path (a container type is not closed with '>'): '");
const QLatin1String s_close("'");
const QLatin1String s_emptyText("");
const QLatin1String s_dumpHeading("Item path:");
const QLatin1String s_dumpSegment("  segment ");
const QLatin1String s_dumpType(": type '");
const QLatin1String s_dumpText("', segment '");
const QLatin1String s_dumpName("', name '");

constexpr QChar SEPARATOR_CHAR = ItemPath::SEPARATOR;
constexpr QChar s_slash = u'/';
constexpr QChar s_backslash = u'\\';
constexpr QChar s_nul = u'\0';
constexpr QChar s_typeOpen = u'<';
constexpr QChar s_typeClose = u'>';
constexpr QChar s_dot = u'.';
constexpr QChar s_escape = u'%';

// The text form escapes what would otherwise end a part: "|" in any part, and ">" in a
// written container type, as "%7C" and "%3E". Texts written before the escape existed
// hold none, so that only these codes are read back, and a "%" is written as "%25" only
// where it would otherwise read as an escape (before a code, or before "25" itself): every
// other "%" (as in "a%20b.txt") stays as it is, and older texts read as they always did.
enum class PartKind { SEGMENT, TYPE };

// The character that the two characters at `at` stand for after a "%", or a null char.
QChar escapedChar(const QString& text, qsizetype at, PartKind kind)
{
    if (at + 1 >= text.size())
        return QChar();
    const QChar high = text[at];
    const QChar low = text[at + 1].toUpper();
    if (high == u'7' && low == u'C')
        return SEPARATOR_CHAR;
    if (kind == PartKind::TYPE && high == u'3' && low == u'E')
        return s_typeClose;
    return QChar();
}

// Whether a "%" followed by the characters at `at` must be written as "%25".
bool isEscapeLike(const QString& text, qsizetype at, PartKind kind)
{
    if (!escapedChar(text, at, kind).isNull())
        return true;
    return at + 1 < text.size() && text[at] == u'2' && text[at + 1] == u'5';
}

void appendEscaped(QString& out, const QString& part, PartKind kind)
{
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c == SEPARATOR_CHAR)
            out += QLatin1String("%7C");
        else if (kind == PartKind::TYPE && c == s_typeClose)
            out += QLatin1String("%3E");
        else if (c == s_escape && isEscapeLike(part, i + 1, kind))
            out += QLatin1String("%25");
        else
            out += c;
    }
}

QString unescaped(const QString& part, PartKind kind)
{
    if (!part.contains(s_escape))
        return part;
    QString out;
    out.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c == s_escape) {
            const QChar code = escapedChar(part, i + 1, kind);
            if (!code.isNull()) {
                out += code;
                i += 2;
                continue;
            }
            if (i + 2 < part.size() && part[i + 1] == u'2' && part[i + 2] == u'5'
                && isEscapeLike(part, i + 3, kind)) {
                out += s_escape;
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool isNameSeparator(QChar c)
{
    return c == s_slash || c == s_backslash;
}

// A set text that is empty, never a null one: a null type means "not given".
QString nonNull(const QString& text)
{
    return text.isNull() ? QString(s_emptyText) : text;
}

// Drops the trailing separators, except from a top-level segment that is nothing but a
// separator: on POSIX that segment names the root folder, not the file system's root. All
// of them, not one: a segment left ending with a separator would lose it when its text is
// read back.
void dropTrailingSeparator(QString& segment, bool topLevel)
{
    while (!segment.isEmpty() && isNameSeparator(segment.back())) {
        if (topLevel && segment.size() == 1)
            return;
        segment.chop(1);
    }
}

} // namespace

struct ItemPath::Data
{
    QString text;
    QStringList types;
    QStringList segments;
    QStringList names;
    int hash = 0;

    // Completes the types, trims the inner segments and builds the text; run once, when
    // the path is made.
    void normalise(qsizetype capacityHint)
    {
        text.reserve(capacityHint);
        appendEscaped(text, types[0], PartKind::SEGMENT);
        text += SEPARATOR;
        appendEscaped(text, segments[0], PartKind::SEGMENT);
        for (qsizetype i = 1; i < segments.size(); ++i) {
            text += SEPARATOR;
            const QString implied = nonNull(extension(names[i - 1]));
            QString& segment = segments[i];
            // Every leading "/", for the same reason.
            while (segment.startsWith(s_slash))
                segment.remove(0, 1);
            const bool given = !types[i].isNull();
            if (!given)
                types[i] = implied;
            // A segment that itself starts with "<" keeps its type written out, so that
            // the text reads back to the same path.
            if ((given && types[i] != implied) || segment.startsWith(s_typeOpen)) {
                text += s_typeOpen;
                appendEscaped(text, types[i], PartKind::TYPE);
                text += s_typeClose;
            }
            appendEscaped(text, segment, PartKind::SEGMENT);
        }
        quint32 h = 0;
        for (const QChar c : std::as_const(text))
            h = 31 * h + c.unicode();
        hash = static_cast<int>(h);
    }
};

ItemPath::ItemPath(std::shared_ptr<const Data> data)
    : d(std::move(data))
{ }

ItemPath::ItemPath(const QString& input)
{
    QString text = input;
    text.remove(s_nul);
    const QStringList parts = text.split(SEPARATOR, Qt::KeepEmptyParts);
    if (parts.size() < 2)
        throw IllegalArgument(s_parseLeadIn + text + s_close);

    auto data = std::make_shared<Data>();
    const qsizetype count = parts.size() - 1;
    data->types.reserve(count);
    data->segments.reserve(count);
    data->names.reserve(count);
    data->types.append(nonNull(unescaped(parts[0], PartKind::SEGMENT)));
    data->segments.append(unescaped(parts[1], PartKind::SEGMENT));
    for (qsizetype i = 1; i < count; ++i) {
        const QString& part = parts[i + 1];
        if (!part.startsWith(s_typeOpen)) {
            data->types.append(QString());
            data->segments.append(unescaped(part, PartKind::SEGMENT));
            continue;
        }
        const qsizetype close = part.indexOf(s_typeClose);
        if (close < 0)
            throw IllegalArgument(s_unclosedTypeLeadIn + text + s_close);
        data->types.append(nonNull(unescaped(part.mid(1, close - 1), PartKind::TYPE)));
        data->segments.append(unescaped(part.mid(close + 1), PartKind::SEGMENT));
    }
    for (qsizetype i = 0; i < count; ++i) {
        dropTrailingSeparator(data->segments[i], i == 0);
        data->names.append(lastName(data->segments[i]));
    }
    data->normalise(text.size());
    d = std::move(data);
}

ItemPath::ItemPath(const QStringList& types, const QStringList& segments, const QStringList& names,
                   qsizetype capacityHint)
{
    Preconditions::checkArgument(!types.isEmpty() && types.size() == segments.size()
                                 && types.size() == names.size());
    auto data = std::make_shared<Data>();
    data->types = types;
    data->types[0] = nonNull(data->types[0]);
    data->segments = segments;
    data->names = names;
    data->normalise(capacityHint);
    d = std::move(data);
}

ItemPath ItemPath::topLevel(const QString& fileSystemId, const QString& segment)
{
    QString id = fileSystemId;
    id.remove(s_nul);
    QString clean = segment;
    clean.remove(s_nul);
    dropTrailingSeparator(clean, true);
    return ItemPath(QStringList {id}, QStringList {clean}, QStringList {lastName(clean)},
                    id.size() + clean.size() + 1);
}

QString ItemPath::lastName(const QString& segment)
{
    for (qsizetype i = segment.size() - 1; i >= 0; --i) {
        if (isNameSeparator(segment[i]))
            return segment.mid(i + 1);
    }
    return segment;
}

QString ItemPath::extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(s_dot);
    return dot < 0 ? QString(s_emptyText) : name.mid(dot + 1);
}

bool operator==(const ItemPath& left, const ItemPath& right)
{
    if (left.d == right.d)
        return true;
    return left.d->hash == right.d->hash && left.d->text == right.d->text
        && left.d->segments == right.d->segments;
}

int ItemPath::hashCode() const
{
    return d->hash;
}

void ItemPath::dump() const
{
    QString out = s_dumpHeading + u' ' + d->text + u'\n';
    for (qsizetype i = 0; i < d->segments.size(); ++i) {
        out += s_dumpSegment + QString::number(i) + s_dumpType + d->types[i] + s_dumpText
            + d->segments[i] + s_dumpName + d->names[i] + s_close + u'\n';
    }
    std::fputs(out.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

ItemPath ItemPath::child(const QString& name) const
{
    QString clean = name;
    clean.remove(s_nul);
    const qsizetype last = d->segments.size() - 1;
    const QString& segment = d->segments[last];
    QString grown;
    if (segment.isEmpty()) {
        grown = clean;
    } else if (isNameSeparator(segment.back())) {
        grown = segment
            + (clean.startsWith(s_slash) || clean.startsWith(s_backslash) ? clean.mid(1) : clean);
    } else {
        grown = segment;
        if (!clean.startsWith(s_slash) && !clean.startsWith(s_backslash))
            grown += s_slash;
        grown += clean;
    }
    dropTrailingSeparator(grown, last == 0);
    QStringList segments = d->segments;
    QStringList names = d->names;
    segments[last] = grown;
    names[last] = lastName(grown);
    return ItemPath(d->types, segments, names, d->text.size() + clean.size() + 1);
}

QString ItemPath::innerText() const
{
    return d->text.mid(d->text.indexOf(SEPARATOR) + 1);
}

QString ItemPath::name() const
{
    return d->names.back();
}

QString ItemPath::lastSegment() const
{
    return d->segments.back();
}

QString ItemPath::lastType() const
{
    return d->types.back();
}

QString ItemPath::nameAt(int index) const
{
    if (index < 0 || index >= d->names.size())
        throw Checks::badIndex(index);
    return d->names[index];
}

QString ItemPath::segmentAt(int index) const
{
    if (index < 0 || index >= d->segments.size())
        throw Checks::badIndex(index);
    return d->segments[index];
}

QString ItemPath::typeAt(int index) const
{
    if (index < 0 || index >= d->types.size())
        throw Checks::badIndex(index);
    return d->types[index];
}

int ItemPath::segmentCount() const
{
    return static_cast<int>(d->segments.size());
}

std::optional<ItemPath> ItemPath::parent() const
{
    const qsizetype last = d->segments.size() - 1;
    const QString& segment = d->segments[last];
    const QString& name = d->names[last];
    const bool loneSeparator = segment.size() == 1 && isNameSeparator(segment[0]);
    if (!loneSeparator && name.size() < segment.size()) {
        QString cut = segment.left(segment.size() - name.size() - 1);
        while (cut.size() > 1 && isNameSeparator(cut.back()))
            cut.chop(1);
        // "/a" loses its name but keeps the leading separator: its parent is "/".
        if (cut.isEmpty())
            cut = segment.left(1);
        QStringList segments = d->segments;
        QStringList names = d->names;
        segments[last] = cut;
        names[last] = lastName(cut);
        return ItemPath(d->types, segments, names, d->text.size());
    }
    if (last == 0) {
        if (segment.isEmpty())
            return std::nullopt;
        return ItemPath(QStringList {d->types[0]}, QStringList {QString(s_emptyText)},
                        QStringList {QString(s_emptyText)}, d->types[0].size() + 1);
    }
    return prefix(static_cast<int>(last) - 1);
}

ItemPath ItemPath::container() const
{
    return prefix(segmentCount() - 2);
}

QString ItemPath::text() const
{
    return d->text;
}

ItemPath ItemPath::prefix(int index) const
{
    if (index < 0 || index >= d->segments.size())
        throw Checks::badIndex(index);
    if (index == d->segments.size() - 1)
        return *this;
    const qsizetype count = index + 1;
    return ItemPath(d->types.first(count), d->segments.first(count), d->names.first(count),
                    d->text.size());
}

bool ItemPath::isTopLevel() const
{
    return d->segments.size() == 1;
}

size_t qHash(const ItemPath& path, size_t seed)
{
    return qHash(path.text(), seed);
}

} // namespace Kelvane::Core
