/*
 * Builds, parses, writes and orders version values. The constructor checks finished numbers while
 * parse checks each part as it reads it, and both share the qualifier check. Either way the
 * numbers end up non-negative and the qualifier free of dots and blanks, which is what lets parse
 * read back the text toString writes.
 */
#include "version.h"

#include "failures.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace Kelvane::Platform {

namespace {

// Compares code units, because QChar's own letter and digit tests would also accept characters
// outside ASCII.
bool isQualifierCharacter(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z')
        || (code >= u'0' && code <= u'9') || code == u'_' || code == u'-';
}

// True for an empty qualifier. The constructor relies on that, while parse has to refuse an empty
// fourth part itself.
bool isValidQualifier(const QString& qualifier)
{
    return std::all_of(qualifier.cbegin(), qualifier.cend(), isQualifierCharacter);
}

InvalidArgument invalidText(const QString& text)
{
    return InvalidArgument(QStringLiteral("Invalid version '%1'").arg(text));
}

// Only ASCII digits: QString::toInt would also take signs and surrounding blanks.
int parseNumber(const QString& part, const QString& wholeText)
{
    // Stray dots give empty parts: "1..2" splits into "1", "" and "2".
    if (part.isEmpty())
        throw invalidText(wholeText);
    qint64 value = 0;
    for (const QChar character : part) {
        if (character < u'0' || character > u'9')
            throw invalidText(wholeText);
        value = value * 10 + (character.unicode() - u'0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the part is.
        // "2147483648" stands at 214748364 after nine digits and exceeds the limit of 2147483647
        // with the tenth.
        if (value > std::numeric_limits<int>::max())
            throw invalidText(wholeText);
    }
    return static_cast<int>(value);
}

} // namespace

Version::Version(int majorVersion, int minorVersion, int microVersion, const QString& qualifier)
    : m_major(majorVersion)
    , m_minor(minorVersion)
    , m_micro(microVersion)
    , m_qualifier(qualifier)
{
    if (majorVersion < 0 || minorVersion < 0 || microVersion < 0) {
        throw InvalidArgument(QStringLiteral("Negative version number in '%1.%2.%3'")
                                  .arg(majorVersion)
                                  .arg(minorVersion)
                                  .arg(microVersion));
    }
    if (!isValidQualifier(qualifier))
        throw InvalidArgument(QStringLiteral("Invalid version qualifier '%1'").arg(qualifier));
}

Version Version::parse(const QString& text)
{
    // Only outer blanks go: in "1 .2" the inner one reaches parseNumber, which refuses it.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Version();
    // split keeps empty parts and returns at least one, so parts[0] exists.
    const QStringList parts = trimmed.split(u'.');
    if (parts.size() > 4)
        throw invalidText(text);
    // Starts as 0.0.0, so "4.5" leaves the micro number at 0. The fields are set past the
    // constructor's checks, so each part must be validated here.
    Version version;
    version.m_major = parseNumber(parts[0], text);
    if (parts.size() > 1)
        version.m_minor = parseNumber(parts[1], text);
    if (parts.size() > 2)
        version.m_micro = parseNumber(parts[2], text);
    if (parts.size() > 3) {
        // "1.0.0." has an empty qualifier: a trailing dot is a typo, not a version.
        if (parts[3].isEmpty() || !isValidQualifier(parts[3]))
            throw invalidText(text);
        version.m_qualifier = parts[3];
    }
    return version;
}

QString Version::toString() const
{
    QString text = QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_micro);
    if (!m_qualifier.isEmpty())
        text += u'.' + m_qualifier;
    return text;
}

std::strong_ordering operator<=>(const Version& left, const Version& right)
{
    if (const auto order = left.m_major <=> right.m_major; std::is_neq(order))
        return order;
    if (const auto order = left.m_minor <=> right.m_minor; std::is_neq(order))
        return order;
    if (const auto order = left.m_micro <=> right.m_micro; std::is_neq(order))
        return order;
    // Reached only when all three numbers are equal. The comparison ignores the locale, so the
    // order is the same on every system.
    return QString::compare(left.m_qualifier, right.m_qualifier, Qt::CaseSensitive) <=> 0;
}

} // namespace Kelvane::Platform
