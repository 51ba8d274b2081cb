#pragma once

#include <platform/platform_export.h>

#include <QString>

#include <compare>

namespace Kelvane::Platform {

/// A bundle or program version: major, minor and micro numbers and a qualifier text,
/// written "major.minor.micro" or "major.minor.micro.qualifier". A value type.
class KELVANE_PLATFORM_EXPORT Version
{
public:
    /// The version 0.0.0.
    Version() = default;
    /// Throws InvalidArgument for a negative number or a qualifier with a character other
    /// than an ASCII letter, digit, '_' or '-'.
    Version(int majorVersion, int minorVersion, int microVersion,
            const QString& qualifier = QString());

    /// Parses the dotted text form. Surrounding white space is ignored, an empty text is
    /// 0.0.0 and missing minor and micro numbers are 0. Throws InvalidArgument quoting a text
    /// that is not a version.
    static Version parse(const QString& text);

    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }
    int microVersion() const { return m_micro; }
    /// The qualifier; empty when there is none.
    QString qualifier() const { return m_qualifier; }

    /// "1.2.3", or "1.2.3.beta" when there is a qualifier; parse() reads it back.
    QString toString() const;

    /// Numbers first, then the qualifiers compared as text (code unit by code unit), so
    /// that a version without a qualifier comes before the same numbers with one.
    friend KELVANE_PLATFORM_EXPORT std::strong_ordering operator<=>(const Version& left,
                                                                    const Version& right);
    friend bool operator==(const Version& left, const Version& right)
    {
        return (left <=> right) == std::strong_ordering::equal;
    }

private:
    int m_major = 0;
    int m_minor = 0;
    int m_micro = 0;
    QString m_qualifier;
};

} // namespace Kelvane::Platform
