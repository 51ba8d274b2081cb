/*
 * Turns setting texts into patterns over an ordered list of files and folders, and tests such
 * lists against them. Parsing first cuts the text at unescaped separators, then resolves the
 * escapes and counts of each part into three parallel lists of names, minimums and maximums.
 * Formatting goes the other way, from actual entries to a setting text. Matching first reduces the
 * entries to plain texts, in which a folder carries a marker, and then walks parts and texts side
 * by side.
 */
#include "inputpattern.h"

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_opening("{");
const QLatin1String s_middle("..");
const QLatin1String s_closing("}");
const QLatin1String s_noLimitWord("*");
// The same character as the no-limit word, told apart by place: this one counts only at the start
// of a name, the other only inside the braces.
const QChar s_ending = u'*';

/// Stands before a separator, a brace or itself in a name, so that any file name can be named.
const QChar s_escape = u'\\';

// The star is not in this set, so the leading star that formatSettingText puts before an extension
// keeps its meaning when the text is parsed again.
bool needsEscape(QChar c)
{
    return c == InputPattern::PART_SEPARATOR || c == s_opening.front() || c == s_closing.front()
        || c == s_escape;
}

// The name "a{1}.txt" becomes "a\{1\}.txt", which readPart turns back into the same name.
QString escapedName(const QString& name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        if (needsEscape(c))
            text += s_escape;
        text += c;
    }
    return text;
}

/// The parts of a pattern text, split at separators that no escape precedes; the escapes stay
/// in the parts. Trailing empty parts are dropped.
QStringList splitParts(const QString& text)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The escaped character is copied along with its escape, so an escaped separator never
        // reaches the branch that splits. An escape at the very end has nothing to protect and
        // stays in the part, which readPart then refuses.
        if (c == s_escape && i + 1 < text.size()) {
            part += c;
            part += text[++i];
        } else if (c == InputPattern::PART_SEPARATOR) {
            parts.append(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.append(part);
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

/// A decimal count; false for anything else (signs, spaces, overflow).
bool parseCount(const QString& text, int& count)
{
    if (text.isEmpty())
        return false;
    // The digits are checked first because toInt alone would also take a sign or surrounding
    // spaces; it is left to catch the overflow.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    count = text.toInt(&ok);
    return ok;
}

/// Reads one part: its name, with the escapes resolved, then either nothing or the counts
/// `{n}` or `{m..n}` (n may be the no-limit word) to its end. False when it is not a part.
bool readPart(const QString& part, QString& name, int& low, int& high)
{
    qsizetype i = 0;
    for (; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c == s_escape) {
            if (++i == part.size())
                return false;
            // Taken literally, so an escaped brace belongs to the name and does not open the
            // counts.
            name += part[i];
        } else if (c == s_opening.front()) {
            break;
        } else if (c == s_closing.front()) {
            return false;
        } else {
            name += c;
        }
    }
    // A part without counts stands for exactly one input.
    low = 1;
    high = 1;
    if (i == part.size())
        return true;
    if (!part.endsWith(s_closing))
        return false;
    // The text between the braces: for "a.txt{1..3}" the brace is at 5 and the size is 11, so 4
    // characters from 6 on give "1..3".
    const QString counts = part.mid(i + 1, part.size() - i - 2);
    const qsizetype middle = counts.indexOf(s_middle);
    if (middle < 0) {
        if (!parseCount(counts, low))
            return false;
        high = low;
        return true;
    }
    if (!parseCount(counts.left(middle), low))
        return false;
    const QString last = counts.mid(middle + s_middle.size());
    if (last == s_noLimitWord) {
        high = InputPattern::NO_LIMIT;
        return true;
    }
    return parseCount(last, high);
}

// "*.txt" accepts each text that ends with ".txt"; a name without the leading star must be equal
// to the text, case included. An empty name accepts nothing, not even the empty text of an absent
// entry.
bool passes(const QString& name, const QString& input)
{
    if (name.startsWith(s_ending))
        return input.endsWith(QStringView(name).mid(1));
    return !name.isEmpty() && input == name;
}

// The marker keeps files and folders apart: the name "src" accepts a file called src but not the
// folder, whose text is "src/".
QString inputText(const Core::FileEntry& entry)
{
    QString text = entry.path() ? entry.path()->name() : QString();
    if (entry.isFolder())
        text += InputPattern::FOLDER_MARKER;
    return text;
}

} // namespace

const QString InputPattern::FOLDER_MARKER = QStringLiteral("/");
// Compared literally like any other name without a leading star; it is no wildcard here.
const QString InputPattern::FALLBACK_NAME = QStringLiteral("?");

InputPattern::InputPattern(const QString& name, int minimum, int maximum)
    : InputPattern(QStringList {name}, QList<int> {minimum}, QList<int> {maximum})
{ }

// The three lists run in parallel and need the same length, as canonicalText reads both counts for
// each name. It is given the members because the parameters have been moved from by then.
InputPattern::InputPattern(QStringList names, QList<int> minimum, QList<int> maximum)
    : m_names(std::move(names))
    , m_minimum(std::move(minimum))
    , m_maximum(std::move(maximum))
    , m_text(canonicalText(m_names, m_minimum, m_maximum))
{ }

QString InputPattern::canonicalText(const QStringList& names, const QList<int>& minimum,
                                    const QList<int>& maximum)
{
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += PART_SEPARATOR;
        text += escapedName(names[i]);
        // Counts other than one to one are written in the long form, so "{2}" and "{2..2}" end up
        // as the same text.
        if (minimum[i] != 1 || maximum[i] != 1)
            text += s_opening + QString::number(minimum[i]) + s_middle + QString::number(maximum[i])
                + s_closing;
    }
    return text;
}

InputPattern InputPattern::parseSettingText(const QString& text)
{
    QStringList names;
    QList<int> minimum;
    QList<int> maximum;
    for (const QString& part : splitParts(text)) {
        QString name;
        int low = 1;
        int high = 1;
        // One unreadable part discards the whole text, so no pattern is built from only some of
        // its parts.
        if (!readPart(part, name, low, high))
            return InputPattern(FALLBACK_NAME);
        names.append(name);
        minimum.append(low);
        maximum.append(high);
    }
    if (names.isEmpty())
        return InputPattern(FALLBACK_NAME);
    return InputPattern(std::move(names), std::move(minimum), std::move(maximum));
}

QStringList InputPattern::inputTexts(const QList<std::shared_ptr<Core::FileEntry>>& entries)
{
    QStringList texts;
    texts.reserve(entries.size());
    // An absent entry keeps its place as an empty text, so that the number and order of the inputs
    // stay the same.
    for (const auto& entry : entries)
        texts.append(entry ? inputText(*entry) : QString());
    return texts;
}

QStringList InputPattern::inputTexts(const QList<Core::FileItem>& items)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const Core::FileItem& item : items) {
        const auto entry = item.entry();
        texts.append(item.path().name() + (entry->isFolder() ? FOLDER_MARKER : QString()));
    }
    return texts;
}

QString InputPattern::formatSettingText(const QList<std::shared_ptr<Core::FileEntry>>& entries)
{
    QStringList texts = inputTexts(entries);
    for (QString& text : texts) {
        const qsizetype dot = text.lastIndexOf(u'.');
        // "notes.txt" becomes "*.txt" and the folder "conf.d/" becomes "*.d/". A name with no dot,
        // or with nothing after its last one, is kept whole.
        if (dot >= 0 && dot + 1 < text.size())
            text = s_ending + text.mid(dot);
    }
    QString result;
    for (qsizetype i = 0; i < texts.size();) {
        qsizetype end = i + 1;
        // Only neighbours are joined, since the order of the inputs matters: a.txt, b.txt, c.zip,
        // d.txt give "*.txt{2}", "*.zip" and "*.txt".
        while (end < texts.size() && texts[end] == texts[i])
            ++end;
        if (i > 0)
            result += PART_SEPARATOR;
        result += escapedName(texts[i]);
        if (end - i > 1)
            result += s_opening + QString::number(end - i) + s_closing;
        i = end;
    }
    return result;
}

bool InputPattern::matches(const QList<std::shared_ptr<Core::FileEntry>>& entries) const
{
    return matchesTexts(inputTexts(entries));
}

bool InputPattern::matchesTexts(const QStringList& texts) const
{
    // Without this check a pattern with no parts would accept an empty list, as nothing would be
    // left over at the end.
    if (texts.isEmpty() || m_names.isEmpty())
        return false;
    qsizetype next = 0;
    for (qsizetype part = 0; part < m_names.size(); ++part) {
        int taken = 0;
        while (taken < m_maximum[part] && next < texts.size()) {
            if (!passes(m_names[part], texts[next]))
                return false;
            ++taken;
            ++next;
        }
        if (next == texts.size() && part + 1 < m_names.size())
            return false;
        if (taken < m_minimum[part])
            return false;
    }
    // Inputs left over after the last part refuse the match: "*.txt{2}" takes two of three text
    // files, and the third remains.
    return next == texts.size();
}

// Fewer parts sort first, then the smaller total length of the names, without escapes and counts.
// The canonical text decides the rest, so the result is 0 only when those texts are equal.
int InputPattern::compareTo(const InputPattern& other) const
{
    if (m_names.size() != other.m_names.size())
        return m_names.size() < other.m_names.size() ? -1 : 1;
    qsizetype length = 0;
    qsizetype otherLength = 0;
    for (const QString& name : m_names)
        length += name.size();
    for (const QString& name : other.m_names)
        otherLength += name.size();
    if (length != otherLength)
        return length < otherLength ? -1 : 1;
    return QString::compare(m_text, other.m_text, Qt::CaseSensitive);
}

} // namespace Kelvane::Settings
