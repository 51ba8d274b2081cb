#include "inputpattern.h"

#include <core/services/util/textsplit.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>

#include <QRegularExpression>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_opening("{");
const QLatin1String s_middle("..");
const QLatin1String s_closing("}");
const QLatin1String s_noLimitWord("*");
const QChar s_ending = u'*';

const QRegularExpression& partSeparator()
{
    static const QRegularExpression separator(
        QRegularExpression::escape(QString(InputPattern::PART_SEPARATOR)));
    return separator;
}

const QRegularExpression& countSeparator()
{
    static const QRegularExpression separator(QRegularExpression::escape(s_opening) + u'|'
                                              + QRegularExpression::escape(s_middle) + u'|'
                                              + QRegularExpression::escape(s_closing));
    return separator;
}

/// A decimal count; false for anything else (signs, spaces, overflow).
bool parseCount(const QString& text, int& count)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    count = text.toInt(&ok);
    return ok;
}

bool passes(const QString& name, const QString& input)
{
    if (name.startsWith(s_ending))
        return input.endsWith(QStringView(name).mid(1));
    return !name.isEmpty() && input == name;
}

QString inputText(const Core::FileEntry& entry)
{
    QString text = entry.path() ? entry.path()->name() : QString();
    if (entry.isFolder())
        text += InputPattern::FOLDER_MARKER;
    return text;
}

} // namespace

const QString InputPattern::FOLDER_MARKER = QStringLiteral("/");
const QString InputPattern::FALLBACK_NAME = QStringLiteral("?");

InputPattern::InputPattern(const QString& name, int minimum, int maximum)
    : InputPattern(QStringList {name}, QList<int> {minimum}, QList<int> {maximum})
{ }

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
        text += names[i];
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
    for (const QString& part : Core::splitDroppingTrailingEmpty(text, partSeparator())) {
        const QStringList pieces = Core::splitDroppingTrailingEmpty(part, countSeparator());
        int low = 1;
        int high = 1;
        bool valid = true;
        switch (pieces.size()) {
        case 1:
            break;
        case 2:
            valid = parseCount(pieces[1], low);
            high = low;
            break;
        case 3:
            valid = parseCount(pieces[1], low);
            if (pieces[2] == s_noLimitWord)
                high = NO_LIMIT;
            else
                valid = valid && parseCount(pieces[2], high);
            break;
        default:
            valid = false;
        }
        if (!valid)
            return InputPattern(FALLBACK_NAME);
        names.append(pieces[0]);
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
        if (dot >= 0 && dot + 1 < text.size())
            text = s_ending + text.mid(dot);
    }
    QString result;
    for (qsizetype i = 0; i < texts.size();) {
        qsizetype end = i + 1;
        while (end < texts.size() && texts[end] == texts[i])
            ++end;
        if (i > 0)
            result += PART_SEPARATOR;
        result += texts[i];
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
    return next == texts.size();
}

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
