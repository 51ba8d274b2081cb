/*
 * Turns the counts and list texts of block parameters into bounded values, so that no parameter
 * can ask for an unlimited amount of ports or labels. Counts end in checkedCount, while long texts
 * are refused earlier, before their size costs anything. Refusals are thrown as IllegalArgument,
 * with the limit or the text quoted.
 */
#include "handlersupport.h"

#include "modelformat.h"

#include <core/services/util/textsplit.h>

namespace Kelvane::BlockDiagram::Internal {

namespace {

const QLatin1String s_badCount("A count outside 0 to %1: %2");
const QLatin1String s_notCount("Not a whole number: \"%1\"");
const QLatin1String s_longList("A list of more than %1 entries");

} // namespace

QString formatName(const QString& text, QLatin1StringView suffix)
{
    QString name = lettersOf(text);
    name.append(suffix);
    return name;
}

// Takes 64 bits so that a count too large for int is still seen as too large; the narrowing comes
// after the range check.
int checkedCount(qint64 count)
{
    if (count < 0 || count > MAX_COUNT)
        throw Core::IllegalArgument(QString(s_badCount).arg(MAX_COUNT).arg(count));
    return int(count);
}

QStringList unlabelled(qint64 count)
{
    QStringList labels;
    const int n = checkedCount(count);
    labels.reserve(n);
    for (int i = 0; i < n; ++i)
        labels.append(QString(QLatin1String("")));
    return labels;
}

int parseCount(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        throw Core::IllegalArgument(QString(s_notCount).arg(text));
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        // isDigit admits decimal digits alone; digitValue by itself would also give a number for
        // characters such as a superscript two.
        const int digit = text[i].isDigit() ? text[i].digitValue() : -1;
        if (digit < 0)
            throw Core::IllegalArgument(QString(s_notCount).arg(text.left(64)));
        value = value * 10 + digit;
        // Stops at the first digit that makes the count too large: no text overflows.
        if (value > MAX_COUNT)
            throw Core::IllegalArgument(QString(s_badCount).arg(MAX_COUNT).arg(text.left(64)));
    }
    // The loop bounds only the size, so the sign is judged here: "-0" gives 0, while "-5" is
    // refused as a count below 0.
    return checkedCount(negative ? -value : value);
}

QStringList splitList(const QString& text)
{
    thread_local const QRegularExpression separator {
        QString(ModelFormat::LIST_ENTRY_SEPARATOR_PATTERN)};
    // Counted before anything is split, so that a huge list makes no huge array.
    qsizetype separators = 0;
    auto matches = separator.globalMatch(text);
    while (matches.hasNext()) {
        matches.next();
        // n separators make n + 1 pieces, so reaching MAX_COUNT separators is already one piece
        // too many. Trailing empty pieces count here, although the split drops them.
        if (++separators >= MAX_COUNT)
            throw Core::IllegalArgument(QString(s_longList).arg(MAX_COUNT));
    }
    return Core::splitDroppingTrailingEmpty(text, separator);
}

} // namespace Kelvane::BlockDiagram::Internal
