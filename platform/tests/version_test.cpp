/*
 * Pins down the Version contract: the texts parse accepts and how toString writes them back, the
 * input that is refused, and the ordering. Accepted texts form a parameterised table, with the
 * expected fields and normalised text in each row. Refused texts are checked down to the message,
 * and the ordering by comparing neighbours in an ascending list.
 */
#include <platform/failures.h>
#include <platform/version.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace Kelvane::Platform {

// GoogleTest finds this by argument-dependent lookup when it reports a failure, which is why it
// stands in Version's own namespace and not in the anonymous one.
void PrintTo(const Version& version, std::ostream* out)
{
    *out << version.toString().toStdString();
}

namespace {

// One accepted text and its result. textForm differs from text where parsing normalises: "4" comes
// back as "4.0.0".
struct ParseCase
{
    // Ends up in the test's name, with blanks replaced by underscores.
    const char* name;
    QString text;
    Version expected;
    QString textForm;
};

class VersionParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(VersionParseTest, ReadsTheDottedFormAndWritesItBack)
{
    const ParseCase& c = GetParam();
    const Version version = Version::parse(c.text);
    // Comparing field by field keeps the check independent of Version's own operators and shows
    // which field is wrong.
    EXPECT_EQ(version.majorVersion(), c.expected.majorVersion());
    EXPECT_EQ(version.minorVersion(), c.expected.minorVersion());
    EXPECT_EQ(version.microVersion(), c.expected.microVersion());
    EXPECT_EQ(version.qualifier(), c.expected.qualifier());
    EXPECT_EQ(version.toString(), c.textForm);
    EXPECT_EQ(Version::parse(version.toString()), version) << "the text form reads back";
}

// The rows cover the edges: missing numbers become 0, outer blanks are dropped, "01.002.0" loses
// its leading zeros, and 2147483647, the largest 32-bit int, is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, VersionParseTest,
    ::testing::Values(
        ParseCase {"full", QStringLiteral("1.2.3"), Version(1, 2, 3), QStringLiteral("1.2.3")},
        ParseCase {"qualifier", QStringLiteral("1.2.3.beta_2-rc"),
                   Version(1, 2, 3, QStringLiteral("beta_2-rc")),
                   QStringLiteral("1.2.3.beta_2-rc")},
        ParseCase {"major only", QStringLiteral("4"), Version(4, 0, 0), QStringLiteral("4.0.0")},
        ParseCase {"no micro", QStringLiteral("4.5"), Version(4, 5, 0), QStringLiteral("4.5.0")},
        ParseCase {"empty", QString(), Version(), QStringLiteral("0.0.0")},
        ParseCase {"blanks only", QStringLiteral("  "), Version(), QStringLiteral("0.0.0")},
        ParseCase {"surrounding blanks", QStringLiteral(" 2.0\n"), Version(2, 0, 0),
                   QStringLiteral("2.0.0")},
        ParseCase {"leading zeros", QStringLiteral("01.002.0"), Version(1, 2, 0),
                   QStringLiteral("1.2.0")},
        ParseCase {"largest number", QStringLiteral("2147483647.0.0"), Version(2147483647, 0, 0),
                   QStringLiteral("2147483647.0.0")}),
    [](const ::testing::TestParamInfo<ParseCase>& parameter) {
        // GoogleTest allows no blanks in parameter names, so "major only" becomes "major_only".
        std::string name = parameter.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(VersionTest, MalformedTextsAreInvalidArgumentsQuotingTheText)
{
    // Beside misplaced dots, signs and blanks, these include 2147483648, one more than the largest
    // int, and U+0661, which Unicode counts as a digit but which is not an ASCII one.
    const QString texts[] = {
        QStringLiteral("1."),         QStringLiteral(".1"),        QStringLiteral("1..2"),
        QStringLiteral("a"),          QStringLiteral("1.x"),       QStringLiteral("1.2.3."),
        QStringLiteral("1.2.3.a.b"),  QStringLiteral("1.2.3.a b"), QStringLiteral("1.2.3.\u00e9"),
        QStringLiteral("-1.0.0"),     QStringLiteral("+1"),        QStringLiteral("1 .2"),
        QStringLiteral("2147483648"), QStringLiteral("1.2.3.4.5"), QStringLiteral("\u0661.0.0"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
        try {
            Version::parse(text);
            // Reached only when parse returned. ADD_FAILURE does not end the test, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "parsed";
        } catch (const InvalidArgument& failure) {
            // Some texts hold non-ASCII characters, so this also requires what() to be UTF-8.
            EXPECT_EQ(QString::fromUtf8(failure.what()),
                      QStringLiteral("Invalid version '%1'").arg(text));
        }
    }
}

TEST(VersionTest, ConstructorRefusesNegativeNumbersAndBadQualifiers)
{
    EXPECT_THROW(Version(-1, 0, 0), InvalidArgument);
    EXPECT_THROW(Version(0, -1, 0), InvalidArgument);
    EXPECT_THROW(Version(0, 0, -1), InvalidArgument);
    EXPECT_THROW(Version(1, 0, 0, QStringLiteral("a.b")), InvalidArgument);
    // A null and an empty qualifier both mean that there is none.
    EXPECT_EQ(Version(1, 0, 0, QString()), Version(1, 0, 0, QStringLiteral("")));
}

TEST(VersionTest, OrdersNumbersFirstThenQualifiersAsText)
{
    // Each is less than the next.
    const QString ascending[] = {
        QStringLiteral("0.0.0"),   QStringLiteral("0.0.1"),   QStringLiteral("0.9.9"),
        QStringLiteral("1.0.0"),   QStringLiteral("1.0.0.B"), QStringLiteral("1.0.0.a"),
        QStringLiteral("1.0.0.b"), QStringLiteral("1.0.1"),   QStringLiteral("1.9.0"),
        QStringLiteral("1.10.0"),  QStringLiteral("2.0.0"),   QStringLiteral("10.0.0"),
    };
    // Twelve texts give eleven neighbouring pairs. "1.9.0" before "1.10.0" shows that numbers are
    // not compared as text, and "B" before "a" that qualifiers go by code unit.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(
            QString(ascending[i] + QStringLiteral(" < ") + ascending[i + 1]).toStdString());
        const Version lower = Version::parse(ascending[i]);
        const Version higher = Version::parse(ascending[i + 1]);
        EXPECT_LT(lower, higher);
        EXPECT_GT(higher, lower);
        EXPECT_NE(lower, higher);
    }
    EXPECT_EQ(Version::parse(QStringLiteral("1")), Version::parse(QStringLiteral("1.0.0")));
    EXPECT_EQ(Version::parse(QStringLiteral("1.0")) <=> Version(1, 0, 0),
              std::strong_ordering::equal);
}

} // namespace
} // namespace Kelvane::Platform
