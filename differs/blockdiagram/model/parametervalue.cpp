/*
 * Turns the stored text of a model parameter into a typed value when it is first asked for. A
 * value is bound to an entry of the tree or given a default entry of its own; the getters then
 * call ensureParsed, which runs the subclass's parseEntry once and keeps the result until reset.
 * The helpers at the top do the parsing: strict whole numbers, finite reals cut to whole numbers,
 * and lists split into pieces. Malformed text therefore throws from the getter, not while binding.
 */
#include "parametervalue.h"

#include "modelformat.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>
#include <core/services/util/textsplit.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_unbound("The parameter is not set in the model file");
const QLatin1String s_unboundNamed("The parameter \"%1\" is not set in the model file");
const QLatin1String s_boundTwice("The parameter \"%1\" is given twice");
const QLatin1String s_notInteger("Not a whole number: \"%1\"");
const QLatin1String s_notReal("Not a finite number: \"%1\"");
const QLatin1String s_outOfRange("Not a whole number in range: \"%1\"");
const QLatin1String s_unclosedQuote("A quoted number lacks its closing quote: \"%1\"");
const QLatin1String s_tooFewPieces("Expected %1 numbers in \"%2\"");
const QLatin1String s_unknownWord("Neither \"%1\" nor \"%2\": \"%3\"");
const QLatin1String s_unknownConstant("%1 has no constant \"%2\"");
const QChar s_quote(QLatin1Char('"'));

// Patterns are compiled once per thread: values of two documents are parsed on two threads.
#define KELVANE_PATTERN(name, text)                                                                \
    const QRegularExpression& name()                                                               \
    {                                                                                              \
        thread_local const QRegularExpression pattern(QStringLiteral(text));                       \
        return pattern;                                                                            \
    }

// Texts: a label's name ends at "/"; a function label's name follows "=".
KELVANE_PATTERN(labelEndPattern, "/")
KELVANE_PATTERN(assignmentPattern, "\\s*=\\s*")
// Number lists: brackets around, numbers separated by commas, semicolons or blanks.
KELVANE_PATTERN(numberSeparatorPattern, "\\s*[,;]\\s*|\\s+")
// Text lists: as number lists, and often quoted as a whole ("[1 2 1]").
KELVANE_PATTERN(listEnclosingPattern, "[\\[\\]{}\"]")
KELVANE_PATTERN(groupSeparatorPattern, "\\s*;\\s*")
KELVANE_PATTERN(coordinateSeparatorPattern, "\\s*,\\s*|\\s+")

#undef KELVANE_PATTERN

const QChar s_lineBreak(QLatin1Char('\n'));
const QChar s_lineBreakReplacement(QLatin1Char(' '));
const QChar s_escape(QLatin1Char('\\'));

// The length test keeps a lone quote from counting as both the opening and the closing one.
bool isQuoted(const QString& text)
{
    return text.size() >= 2 && text.startsWith(s_quote) && text.endsWith(s_quote);
}

// The text form writes a text between double quotes, with a backslash before a quote, a
// backslash, a line break ("\n") or a tab ("\t") inside; one pass undoes it, so that every
// text reads back as written. A backslash before anything else stays. A text without the
// quotes (all of the archive form) has only its line breaks written so.
QString decodedText(const QString& text)
{
    if (!isQuoted(text)) {
        if (!text.contains(s_escape))
            return text;
        return QString(text).replace(QLatin1String("\\n"), QString(s_lineBreak));
    }
    // From here on the outer quotes are gone, so a quote found in the body belongs to the text.
    const QStringView body = QStringView(text).mid(1, text.size() - 2);
    if (!body.contains(s_escape))
        return body.toString();
    QString result;
    result.reserve(body.size());
    // One pass matters where escapes touch: in a\\nb the two backslashes become one and the n
    // stays a letter, while replacing escape by escape could turn the second backslash and the n
    // into a line break.
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != s_escape || i + 1 == body.size()) {
            result.append(c);
            continue;
        }
        const QChar next = body[i + 1];
        if (next == QLatin1Char('n'))
            result.append(s_lineBreak);
        else if (next == QLatin1Char('t'))
            result.append(QLatin1Char('\t'));
        else if (next == s_quote || next == s_escape)
            result.append(next);
        else {
            // Keeps the backslash and consumes nothing more, so the character after it is handled
            // on the next turn.
            result.append(c);
            continue;
        }
        // Steps over the character that the escape used up.
        ++i;
    }
    return result;
}

// Takes an optional sign and the digits 0 to 9, nothing else: blanks, a decimal point or digits of
// other scripts throw. Callers trim where blanks are allowed.
int parseInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Catches both an empty text and a sign with no digits after it.
    if (i == text.size())
        throw Core::IllegalArgument(QString(s_notInteger).arg(text));
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw Core::IllegalArgument(QString(s_notInteger).arg(text));
        value = value * 10 + (c - u'0');
        // Checked after each digit, so value stays far below the 64-bit limit however long the
        // text is. The extra 1 lets 2147483648 through, which is needed to read -2147483648.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            throw Core::IllegalArgument(QString(s_outOfRange).arg(text));
    }
    if (negative)
        value = -value;
    // The same 2147483648 without a minus is one too large and is refused here.
    if (value > std::numeric_limits<int>::max())
        throw Core::IllegalArgument(QString(s_outOfRange).arg(text));
    return int(value);
}

double parseReal(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw Core::IllegalArgument(QString(s_notReal).arg(text));
    return value;
}

int truncated(double value, const QString& text)
{
    // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The range is tested while still a
    // double, because converting one that does not fit an int is undefined. The text serves the
    // message alone.
    const double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<int>::min())
        || whole > double(std::numeric_limits<int>::max()))
        throw Core::IllegalArgument(QString(s_outOfRange).arg(text));
    return int(whole);
}

int pieceInteger(const QString& piece)
{
    return parseInteger(QStringView(piece).trimmed());
}

int pieceTruncated(const QString& piece)
{
    return truncated(parseReal(piece), piece);
}

// Cleans up with the opening and the closing bracket pattern and splits into numbers.
bool isBracket(QChar c)
{
    return c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('{')
        || c == QLatin1Char('}');
}

bool isNumberSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';');
}

// The pieces of a number list without its brackets: what splitting at the separators of
// numberSeparatorPattern gives, trailing empty pieces dropped, in one pass. Every rectangle
// and point of a file is read here, so the regular expression's cost counts.
QStringList splitNumbers(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (!isBracket(c))
            cleaned.append(c);
    }
    // Trimmed once the brackets are gone, so that "[ 1 2 ]" does not start with an empty piece.
    const QStringView body = QStringView(cleaned).trimmed();
    QStringList pieces;
    qsizetype start = 0;
    bool separated = false;
    for (qsizetype i = 0; i < body.size();) {
        if (!body[i].isSpace() && !isNumberSeparator(body[i])) {
            ++i;
            continue;
        }
        // One separator: blanks, or blanks around one comma or semicolon.
        const qsizetype end = i;
        // "1 , 2" has a single separator here. A second comma starts a new one, so "1,,2" gives
        // "1", an empty piece and "2".
        while (i < body.size() && body[i].isSpace())
            ++i;
        if (i < body.size() && isNumberSeparator(body[i])) {
            ++i;
            while (i < body.size() && body[i].isSpace())
                ++i;
        }
        // The piece ends where the separator began, which leaves the blanks before a comma out of
        // it.
        pieces.append(body.mid(start, end - start).toString());
        start = i;
        separated = true;
    }
    // With no separator the whole body is one piece, even when it is empty: "[]" gives one empty
    // piece, not none.
    if (!separated)
        return {body.toString()};
    pieces.append(body.mid(start).toString());
    // "1,2,," ends up as "1" and "2"; empty pieces at the front or in the middle stay and keep the
    // later positions right.
    while (!pieces.isEmpty() && pieces.constLast().isEmpty())
        pieces.removeLast();
    return pieces;
}

QStringList numberPieces(const QString& text, int needed)
{
    const QStringList pieces = splitNumbers(text);
    // Further pieces are accepted and left to the caller. Empty ones count here, and fail later
    // when parsed as a number.
    if (pieces.size() < needed)
        throw Core::IllegalArgument(QString(s_tooFewPieces).arg(needed).arg(text));
    return pieces;
}

// The text between the first and the last character (the brackets).
QString inner(const QString& text)
{
    // Takes off both ends without looking at them, so the text must have its brackets on: a bare
    // "10,20" would become "0,2".
    return text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
}

} // namespace

namespace Internal {

QString lettersOf(const QString& text)
{
    QString letters;
    letters.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetter())
            letters.append(c);
    }
    return letters;
}

// Returned rather than thrown, so the throw statement stands at the caller.
Core::IllegalArgument unknownConstant(const std::type_info& type, const QString& name)
{
    return Core::IllegalArgument(
        QString(s_unknownConstant).arg(QString::fromStdString(Core::typeName(type)), name));
}

} // namespace Internal

// --- ParameterValue -------------------------------------------------------------------------

ParameterValue::ParameterValue() = default;
ParameterValue::~ParameterValue() = default;

void ParameterValue::requireBound(QLatin1StringView key) const
{
    if (!isUnbound())
        return;
    // The key passed in goes before the stored one; with neither, the message names no parameter.
    const QLatin1StringView named = key.isEmpty() ? m_key : key;
    if (named.isEmpty())
        throw Core::UncheckedFailure(s_unbound);
    throw Core::UncheckedFailure(QString(s_unboundNamed).arg(named));
}

void ParameterValue::reset()
{
    // Cleared before the default entry is freed, as it may point to it.
    m_entry = nullptr;
    m_defaultEntry.reset();
    m_parsePending = true;
    m_defaultAllowed = true;
}

void ParameterValue::ensureParsed() const
{
    requireBound();
    if (!m_parsePending)
        return;
    // The flag falls after parseEntry has returned, so a text that cannot be parsed throws again
    // on the next read instead of giving a half-set value.
    parseEntry(valueText());
    m_parsePending = false;
}

// Does nothing once an entry of the file is bound. It leaves the pending flag alone, so the
// default has to be set before the first read.
void ParameterValue::setDefault(const QString& text)
{
    if (!m_defaultAllowed)
        return;
    // The leaf has no parent and belongs to this object; a second default replaces the first.
    m_defaultEntry = std::make_unique<Core::KeyValueLeaf>(nullptr, QString(), text);
    m_entry = m_defaultEntry.get();
}

void ParameterValue::bindEntry(Core::KeyValueLeaf* entry)
{
    // This test comes before the one for null, hence the empty name when entry is null.
    if (!isUnbound())
        throw Core::UncheckedFailure(QString(s_boundTwice).arg(entry ? entry->name() : QString()));
    if (!entry)
        throw Core::Checks::badNullArgument();
    // Borrowed from the tree, which must outlive this binding. From now on setDefault is refused
    // until reset.
    m_entry = entry;
    m_defaultAllowed = false;
}

QString ParameterValue::valueText() const
{
    // Reads through m_entry unchecked; callers make sure of a binding first, as ensureParsed does.
    return m_entry->value();
}

// --- Texts ------------------------------------------------------------------------------------

void TextValue::parseEntry(const QString& text) const
{
    m_text = decodedText(text);
}

QString TextValue::decoded(const QString& stored)
{
    return decodedText(stored);
}

QString TextValue::value() const
{
    ensureParsed();
    return m_text;
}

QString TextValue::firstPart() const
{
    ensureParsed();
    // Searches the decoded text, so a line break written as an escape ends the first part too.
    const qsizetype end = m_text.indexOf(s_lineBreak);
    return end < 0 ? m_text : m_text.left(end);
}

QString TextValue::cleanedText() const
{
    ensureParsed();
    return QString(m_text).replace(s_lineBreak, s_lineBreakReplacement);
}

QString TextValue::lastPart() const
{
    // A label "x = f/en" is cut to "x = f" at the slash and then split at the equals sign, giving
    // "f". Without an equals sign the whole head is the result, and with several the piece after
    // the last one.
    const QString head = Core::splitDroppingTrailingEmpty(firstPart(), labelEndPattern()).value(0);
    const QStringList pieces = Core::splitDroppingTrailingEmpty(head, assignmentPattern());
    return pieces.isEmpty() ? QString() : pieces.constLast();
}

// Nothing to convert: value() returns the entry's text with its quotes and backslashes, and calls
// ensureParsed for its check that an entry is bound.
void RawTextValue::parseEntry(const QString&) const { }

QString RawTextValue::value() const
{
    ensureParsed();
    return valueText();
}

// --- Numbers ----------------------------------------------------------------------------------

void IntegerValue::parseEntry(const QString& text) const
{
    QStringView digits(text);
    if (digits.startsWith(s_quote)) {
        // The length test refuses a lone quote, which would otherwise be its own closing quote.
        if (digits.size() < 2 || !digits.endsWith(s_quote))
            throw Core::IllegalArgument(QString(s_unclosedQuote).arg(text));
        digits = digits.mid(1, digits.size() - 2);
    }
    m_value = parseInteger(digits);
}

int IntegerValue::value() const
{
    ensureParsed();
    return m_value;
}

void RealValue::parseEntry(const QString& text) const
{
    m_value = parseReal(text);
}

double RealValue::value() const
{
    ensureParsed();
    return m_value;
}

void ScaledSizeValue::parseEntry(const QString& text) const
{
    // Adding 0.5 before floor rounds to the nearest whole number, halves upwards: 12 gives 8.57,
    // then 9.07, then 9. The result is already whole, so truncated adds just the range test.
    const double scaled = std::floor(parseReal(text) * 0.7142857142857143 + 0.5);
    m_value = truncated(scaled, text);
}

int ScaledSizeValue::value() const
{
    ensureParsed();
    return m_value;
}

void BooleanValue::parseEntry(const QString& text) const
{
    // Compared exactly, so other letter case or blanks around the word throw.
    if (text == ModelFormat::FALSE_WORD)
        m_value = false;
    else if (text == ModelFormat::TRUE_WORD)
        m_value = true;
    else
        throw Core::IllegalArgument(
            QString(s_unknownWord).arg(ModelFormat::FALSE_WORD, ModelFormat::TRUE_WORD, text));
}

bool BooleanValue::value() const
{
    ensureParsed();
    return m_value;
}

void VersionValue::parseEntry(const QString& text) const
{
    m_value = Platform::Version::parse(text);
}

Platform::Version VersionValue::value() const
{
    ensureParsed();
    return m_value;
}

// --- Lists, points and rectangles -----------------------------------------------------------

void TextListValue::parseEntry(const QString& text) const
{
    QString cleaned = text;
    // Brackets and quotes go wherever they stand, and the pieces stay texts: a quoted "[1 2 1]"
    // gives "1", "2" and "1".
    cleaned.replace(listEnclosingPattern(), QString());
    m_value = Core::splitDroppingTrailingEmpty(cleaned.trimmed(), numberSeparatorPattern());
}

QStringList TextListValue::value() const
{
    ensureParsed();
    return m_value;
}

void IntPointValue::parseEntry(const QString& text) const
{
    const QStringList pieces = numberPieces(text, 2);
    // Strict whole numbers: "[10, 20]" gives (10, 20), while "[10.5, 20]" throws.
    m_value = QPoint(pieceInteger(pieces[0]), pieceInteger(pieces[1]));
}

QPoint IntPointValue::value() const
{
    ensureParsed();
    return m_value;
}

void RealPointValue::parseEntry(const QString& text) const
{
    const QStringList pieces = numberPieces(text, 2);
    // Fractions are allowed here and cut off, so "[10.9, 20]" gives (10, 20).
    m_value = QPoint(pieceTruncated(pieces[0]), pieceTruncated(pieces[1]));
}

QPoint RealPointValue::value() const
{
    ensureParsed();
    return m_value;
}

void IntTripleValue::parseEntry(const QString& text) const
{
    const QStringList pieces = numberPieces(text, 3);
    for (int i = 0; i < 3; ++i)
        m_values[i] = pieceInteger(pieces[i]);
}

int IntTripleValue::first() const
{
    ensureParsed();
    return m_values[0];
}

int IntTripleValue::second() const
{
    ensureParsed();
    return m_values[1];
}

int IntTripleValue::third() const
{
    ensureParsed();
    return m_values[2];
}

void RealBoundsValue::parseEntry(const QString& text) const
{
    const QStringList pieces = numberPieces(text, 4);
    // The third and fourth numbers are taken as width and height as they stand, unlike in
    // BoundsValue.
    m_value = QRect(pieceTruncated(pieces[0]), pieceTruncated(pieces[1]), pieceTruncated(pieces[2]),
                    pieceTruncated(pieces[3]));
}

QRect RealBoundsValue::value() const
{
    ensureParsed();
    return m_value;
}

void BoundsValue::parseEntry(const QString& text) const
{
    const QStringList pieces
        = Core::splitDroppingTrailingEmpty(inner(text).trimmed(), numberSeparatorPattern());
    if (pieces.size() < 4)
        throw Core::IllegalArgument(QString(s_tooFewPieces).arg(4).arg(text));
    // The four numbers are two corners, and the size is their difference: "[10, 20, 110, 70]"
    // gives a width of 100 and a height of 50. In 64 bits, as two int corners can lie further
    // apart than an int holds.
    const qint64 left = pieceInteger(pieces[0]);
    const qint64 top = pieceInteger(pieces[1]);
    const qint64 width = pieceInteger(pieces[2]) - left;
    const qint64 height = pieceInteger(pieces[3]) - top;
    if (width < std::numeric_limits<int>::min() || width > std::numeric_limits<int>::max()
        || height < std::numeric_limits<int>::min() || height > std::numeric_limits<int>::max())
        throw Core::IllegalArgument(QString(s_outOfRange).arg(text));
    // Corners in reverse order give a negative size, which is kept.
    m_value = QRect(int(left), int(top), int(width), int(height));
}

QRect BoundsValue::value() const
{
    ensureParsed();
    return m_value;
}

void PointListValue::parseEntry(const QString& text) const
{
    std::vector<QPoint> points;
    const QString body = inner(text).trimmed();
    // "[]" gives an empty list and no failure.
    if (!body.isEmpty()) {
        for (const QString& group :
             Core::splitDroppingTrailingEmpty(body, groupSeparatorPattern())) {
            const QStringList pieces
                = Core::splitDroppingTrailingEmpty(group.trimmed(), coordinateSeparatorPattern());
            // "[10, 20; 30, 40]" gives two groups of two. A short group is named in the message by
            // itself; further numbers in a group are ignored.
            if (pieces.size() < 2)
                throw Core::IllegalArgument(QString(s_tooFewPieces).arg(2).arg(group));
            points.emplace_back(pieceInteger(pieces[0]), pieceInteger(pieces[1]));
        }
    }
    // Stored once the whole list has parsed, so a failure leaves m_value untouched.
    m_value = std::move(points);
}

std::vector<QPoint> PointListValue::value() const
{
    ensureParsed();
    return m_value;
}

void SixNumberValue::parseEntry(const QString& text) const
{
    const QStringList pieces = numberPieces(text, 6);
    // The pieces at 0 and 3 must be present but are not parsed. "[1, 0.5, 2, 0, 7.9, 8]" gives
    // 0.5, 2 and the point (7, 8).
    m_first = parseReal(pieces[1]);
    m_second = parseReal(pieces[2]);
    m_point = QPoint(pieceTruncated(pieces[4]), pieceTruncated(pieces[5]));
}

double SixNumberValue::firstReal() const
{
    ensureParsed();
    return m_first;
}

double SixNumberValue::secondReal() const
{
    ensureParsed();
    return m_second;
}

QPoint SixNumberValue::point() const
{
    ensureParsed();
    return m_point;
}

} // namespace Kelvane::BlockDiagram
