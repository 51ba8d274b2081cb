/*
 * Checks how times, numbers and variant values become display text. The date and number tests run
 * on a fixture that remembers the default locale and the TZ variable when it is built and restores
 * them in TearDown, because both are process-wide and would leak into later tests. Within a test
 * the locale and zone have to be set before the formatter under test is made. The label provider
 * tests need neither and stand outside the fixture.
 */
#include <core/services/collections/simplelabelprovider.h>
#include <core/services/util/datetext.h>
#include <core/services/util/textbuffer.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <ctime>
#include <limits>

namespace Kelvane::Core {
namespace {

// Sets the default locale and the local time zone for one test and puts both back after it.
class LocaleFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QLocale::setDefault(m_savedLocale);
        // An unset TZ and an empty one both come back from qgetenv as an empty array, so the flag
        // decides whether to write the old value or to remove the variable.
        if (m_hadZone)
            qputenv("TZ", m_savedZone);
        else
            qunsetenv("TZ");
        // The C library keeps the zone it last read, so a changed TZ takes effect for certain only
        // after tzset().
        tzset();
    }

    // Changes what a default-constructed QLocale yields from here on; QLocale objects made earlier
    // keep their own locale.
    static void useLocale(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }
    // A POSIX zone: "XST5" is five hours west of UTC, "XST-9" nine hours east.
    static void useZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    // The initialisers run when the fixture is built, before the test body, so these three members
    // hold the state from before the test.
    QLocale m_savedLocale;
    bool m_hadZone = qEnvironmentVariableIsSet("TZ");
    QByteArray m_savedZone = qgetenv("TZ");
};

using DateTextTest = LocaleFixture;

// Time zero is 19:00 of the day before in a zone five hours west, so the year reads 69.
// 1700000000000 is 22:13 UTC on 14 November 2023, which nine hours east is 07:13 on the 15th. A
// negative count works too: one day before the epoch is 09:00 on 31 December there.
TEST_F(DateTextTest, ShortDateAndTimeOfTheLocaleInTheLocalZone)
{
    struct Case
    {
        const char* name;
        QLocale::Language language;
        QLocale::Territory territory;
        const char* zone;
        qint64 millis;
        const char* expected;
    };
    const Case cases[] = {
        {"epoch west of UTC", QLocale::English, QLocale::UnitedStates, "XST5", 0,
         "12/31/69 7:00 PM"},
        {"epoch east of UTC", QLocale::English, QLocale::UnitedStates, "XST-9", 0,
         "1/1/70 9:00 AM"},
        {"German", QLocale::German, QLocale::Germany, "XST5", 0, "31.12.69 19:00"},
        {"later time", QLocale::German, QLocale::Germany, "XST-9", 1700000000000, "15.11.23 07:13"},
        {"before 1970", QLocale::German, QLocale::Germany, "XST-9", -86400000, "31.12.69 09:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLocale(c.language, c.territory);
        useZone(c.zone);
        // A fresh object for each row, made after the row's locale and zone are in place.
        EXPECT_EQ(DateText().formatTime(c.millis), QString::fromUtf8(c.expected));
    }
}

TEST_F(DateTextTest, SharedInstanceIsMadeOnceAndGivesStableTexts)
{
    useZone("XST5");
    const DateText& shared = DateText::sharedDateText();
    EXPECT_EQ(&shared, &DateText::sharedDateText());
    EXPECT_EQ(DateText::timeText(0), DateText::timeText(0));
    EXPECT_EQ(DateText::timeText(0), shared.formatTime(0));
    EXPECT_FALSE(DateText::timeText(0).isEmpty());
}

using TextBufferTest = LocaleFixture;

// The rounding looks at the exact binary value. 2.5, 3.5, 0.125 and 0.375 are real ties and go to
// the even digit, giving 2, 4, 0.12 and 0.38, while 1.005 and 0.05 are no ties once stored as
// doubles. A result that rounds to zero loses its minus sign, and infinities and NaN take no
// decimals.
TEST_F(TextBufferTest, FixedDecimalsRoundedHalfToEven)
{
    useLocale(QLocale::English, QLocale::UnitedStates);
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        int decimals;
        double number;
        const char* expected;
    };
    const Case cases[] = {
        {2, 1.005, "1.00"}, // the double is just below 1.005
        {2, 2.5, "2.50"},
        {0, 2.5, "2"},
        {0, 3.5, "4"},
        {0, -2.5, "-2"},
        {2, 0.125, "0.12"},
        {2, 0.375, "0.38"},
        {1, 0.05, "0.1"}, // the double is just above 0.05
        {3, 1234567.5, "1234567.500"},
        {2, 1e20, "100000000000000000000.00"},
        {1, -2.25, "-2.2"},
        {2, -0.001, "0.00"},
        {0, -0.0, "0"},
        {0, 0.0, "0"},
        {2, std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {2, infinity, "\u221E"},
        {0, -infinity, "-\u221E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " decimals of " << c.number);
        EXPECT_EQ(TextBuffer(c.decimals).format(c.number), QString::fromUtf8(c.expected));
    }
}

TEST_F(TextBufferTest, UsesTheSymbolsOfTheLocaleAtConstruction)
{
    useLocale(QLocale::German, QLocale::Germany);
    const TextBuffer german(2);
    // No group separator is written: the text is -1234,50 and not -1.234,50.
    EXPECT_EQ(german.format(-1234.5), QStringLiteral("-1234,50"));

    useLocale(QLocale::Arabic, QLocale::Egypt);
    const TextBuffer arabic(1);
    const QLocale locale;
    // -12.25 is a tie at one decimal and goes to the even 2. The digits are spelled out, while the
    // sign and the separator are asked of the locale.
    EXPECT_EQ(arabic.format(-12.25),
              locale.negativeSign() + QString::fromUtf8("\u0661\u0662") + locale.decimalPoint()
                  + QString::fromUtf8("\u0662"));
    EXPECT_EQ(german.format(0.5), QStringLiteral("0,50")); // made before the change
}

// MaxDecimals itself is still accepted; the first refused values are -1 and one above it.
TEST_F(TextBufferTest, DecimalsOutsideTheRangeAreRefused)
{
    for (const int decimals : {-1, TextBuffer::MaxDecimals + 1}) {
        SCOPED_TRACE(decimals);
        EXPECT_THROW(TextBuffer {decimals}, IllegalArgument);
    }
    // 5e-324 is the smallest positive double. Its first non-zero digit stands at decimal place
    // 324, so the 17 digits expected at the end run to place 340 and show that the places hold
    // real digits instead of zero padding.
    const QString smallest = TextBuffer(TextBuffer::MaxDecimals).format(5e-324);
    // The two extra characters are the leading zero and the decimal separator.
    EXPECT_EQ(smallest.size(), 2 + TextBuffer::MaxDecimals);
    EXPECT_TRUE(smallest.endsWith(QLatin1String("0049406564584124654")));
}

TEST(SimpleLabelProviderTest, TextIsTheElementsTextForm)
{
    const SimpleLabelProvider provider;
    EXPECT_EQ(provider.text(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(provider.text(QVariant(-3.25)), QStringLiteral("-3.25"));
    EXPECT_EQ(provider.text(QVariant(QStringLiteral("name"))), QStringLiteral("name"));
    // A null string inside a valid variant has the text "null", whereas an invalid variant, as in
    // the next line, is refused with an exception.
    EXPECT_EQ(provider.text(QVariant(QString())), QStringLiteral("null"));
    EXPECT_THROW(provider.text(QVariant()), UncheckedFailure);

    // The value given to the constructor has no influence on the text.
    const SimpleLabelProvider ignoring(QVariant(QStringLiteral("anything")));
    EXPECT_EQ(ignoring.text(QVariant(7)), QStringLiteral("7"));
    // The call through the base class must reach the same text as the direct one.
    const LabelProvider& base = provider;
    EXPECT_EQ(base.text(QVariant(true)), QStringLiteral("true"));
}

} // namespace
} // namespace Kelvane::Core
