/*
 * Turns what the user typed into a compiled pattern and a parsed replacement. compile() escapes
 * literal text, adds word boundaries and options and rejects a malformed pattern. Replacement then
 * checks its text against that pattern once and splits it into pieces, so that expanding a match
 * only joins literals and captured texts. Errors in either text surface as FindPatternError before
 * any match is expanded.
 */
#include "findpattern.h"

#include "findtarget.h"

namespace Kelvane::Ui {

namespace {

const QLatin1String s_wordBoundary("\\b");

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

} // namespace

// The description is stored as UTF-8, so what() must be read back as UTF-8. The base class differs
// from that of FindStateError, so a handler for std::runtime_error catches this one only.
FindPatternError::FindPatternError(const QString& description)
    : std::runtime_error(description.toStdString())
{ }

FindStateError::FindStateError(const QString& description)
    : std::logic_error(description.toStdString())
{ }

FindTargetScope::~FindTargetScope() = default;
FindTargetEditCheck::~FindTargetEditCheck() = default;
FindTargetRegex::~FindTargetRegex() = default;
FindTargetReplaceAll::~FindTargetReplaceAll() = default;

QRegularExpression FindPattern::compile(const QString& text, bool caseSensitive, bool wholeWord,
                                        bool regularExpression)
{
    QString source = regularExpression ? text : escape(text);
    // Added after escaping, or the boundaries would be matched as text: the literal a.b becomes
    // \ba\.b\b.
    if (wholeWord)
        source = s_wordBoundary + source + s_wordBoundary;
    // The Unicode option makes \b, \w and \d follow Unicode, so an accented letter counts as part
    // of a word. Leaving out the option that lets a dot match everything is what stops it at line
    // ends.
    QRegularExpression::PatternOptions options
        = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression pattern(source, options);
    // Qt does not throw for a malformed pattern, which would simply never match, so it is checked
    // before it is handed out.
    if (!pattern.isValid())
        throw FindPatternError(QStringLiteral("The pattern is not valid at position %1: %2.")
                                   .arg(pattern.patternErrorOffset())
                                   .arg(pattern.errorString()));
    pattern.optimize();
    return pattern;
}

bool FindPattern::isWord(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isWordCharacter(c) && !c.isSurrogate())
            return false;
    }
    return true;
}

QString FindPattern::escape(const QString& text)
{
    return QRegularExpression::escape(text);
}

Replacement::Replacement(const QString& text, bool regularExpression,
                         const QRegularExpression& pattern)
{
    if (!regularExpression) {
        m_pieces.append({text, -1});
        return;
    }
    // The whole match is not counted as a group, so $0 is accepted even when this is 0.
    const int groups = pattern.captureCount();
    QString literal;
    // With one group in the pattern, a\$$1b gives three pieces: the literal "a$", group 1 and the
    // literal "b". Each ++i below steps over the second character of a pair, so it is not read
    // again.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            if (i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'$')) {
                literal += text[++i];
                continue;
            }
            throw FindPatternError(QStringLiteral(
                "In the replacement, a backslash must come before $ or another backslash."));
        }
        if (c == u'$') {
            if (i + 1 >= text.size() || text[i + 1] < u'0' || text[i + 1] > u'9')
                throw FindPatternError(QStringLiteral(
                    "In the replacement, $ must come before a group number 0 to 9 (\\$ for "
                    "a dollar sign)."));
            // Just one digit is taken: $12 is group 1 followed by the literal 2.
            const int group = text[++i].unicode() - u'0';
            if (group > groups)
                throw FindPatternError(
                    QStringLiteral("The replacement refers to group %1, but the pattern has %2.")
                        .arg(group)
                        .arg(groups));
            // The literal collected so far has to go in before the group to keep the order; the
            // exchange also empties it for the next stretch.
            if (!literal.isEmpty())
                m_pieces.append({std::exchange(literal, QString()), -1});
            m_pieces.append({QString(), group});
            continue;
        }
        literal += c;
    }
    if (!literal.isEmpty())
        m_pieces.append({literal, -1});
}

QString Replacement::expand(const QRegularExpressionMatch& match) const
{
    QString out;
    appendTo(out, match);
    return out;
}

void Replacement::appendTo(QString& out, const QRegularExpressionMatch& match) const
{
    for (const Piece& piece : m_pieces) {
        if (piece.group < 0)
            out += piece.text;
        else
            out += match.capturedView(piece.group);
    }
}

} // namespace Kelvane::Ui
