/*
 * Pins the exact texts and types of the failures that the argument checks produce, along with the
 * enumeration helpers and CoreFailure's handling of a cause. The Checks factories return a failure
 * without throwing it, so the tests can read its text directly, while the Preconditions functions
 * throw by themselves. A small enumeration and a pair of classes serve as sample values.
 */
#include <core/services/failures/checks.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <optional>

namespace Kelvane::Core {
namespace {

KELVANE_ENUM(Fruit, APPLE, PEAR, PLUM)

struct Shape
{
    // The virtual destructor makes Shape polymorphic. Without a virtual function, C++ could not
    // find out through a Shape pointer that the object is a Circle.
    virtual ~Shape() = default;
};
struct Circle : Shape
{
};

QString messageOf(const std::exception& failure)
{
    return failureMessage(failure);
}

TEST(ChecksTest, FactoriesComposeLeadInValueAndApostrophe)
{
    struct Case
    {
        const char* name;
        IllegalArgument failure;
        QString expected;
    };
    // A null QString appears as the word null between the apostrophes, so it reads like a text
    // "null" would. The enumeration row expects the type's full name, including the anonymous
    // namespace.
    const Case cases[] = {
        {"negative index", Checks::badIndex(-1), QStringLiteral("Bad index '-1'")},
        {"zero index", Checks::badIndex(0), QStringLiteral("Bad index '0'")},
        {"character", Checks::badChar(QChar(u'x')), QStringLiteral("Bad character 'x'")},
        {"text", Checks::badText(QStringLiteral("abc")), QStringLiteral("Bad text 'abc'")},
        {"absent text", Checks::badText(QString()), QStringLiteral("Bad text 'null'")},
        {"absent object", Checks::badObject(QString()), QStringLiteral("Bad object 'null'")},
        {"constant", Checks::unhandledValue(Fruit::PEAR),
         QStringLiteral("Unhandled value 'PEAR' of enumeration "
                        "'Kelvane::Core::(anonymous namespace)::Fruit'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf(c.failure), c.expected);
    }
}

TEST(ChecksTest, AbsentValuesGiveFixedTextsWithoutComposition)
{
    const QString unhandled = messageOf(Checks::unhandledValue(std::optional<Fruit>()));
    // The cast gives the null pointer a static type; there is no object whose run-time type could
    // be named, so the text has no quoted part.
    const QString argument = messageOf(Checks::badArgument(static_cast<const Shape*>(nullptr)));
    for (const QString& text : {unhandled, argument}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(u'\''));
        EXPECT_FALSE(text.contains(QLatin1String("null")));
    }
}

TEST(ChecksTest, BadArgumentNamesTheRunTimeType)
{
    const Circle circle;
    const Shape* shape = &circle;
    EXPECT_TRUE(messageOf(Checks::badArgument(shape)).endsWith(QLatin1String("Circle'")));
}

// A null string passes because it has no character that could fail. The last case uses
// Arabic-Indic digits, which a test for '0' to '9' would reject.
TEST(ChecksTest, AllCharsMatchFollowsUnicodeDigits)
{
    EXPECT_TRUE(Checks::allCharsMatch(QString()));
    EXPECT_TRUE(Checks::allCharsMatch(QStringLiteral("0123")));
    EXPECT_FALSE(Checks::allCharsMatch(QStringLiteral("12a")));
    EXPECT_TRUE(Checks::allCharsMatch(QStringLiteral("\u0661\u0662\u0663")));
}

TEST(ChecksTest, SleepQuietly)
{
    EXPECT_NO_THROW(Checks::sleepQuietly(0));
    EXPECT_NO_THROW(Checks::sleepQuietly(1));
    EXPECT_THROW(Checks::sleepQuietly(-1), IllegalArgument);
    EXPECT_NO_THROW(Checks::doNothing()());
}

TEST(PreconditionsTest, ThrowUncheckedFailureWithLeadIn)
{
    EXPECT_NO_THROW(Preconditions::checkArgument(true));
    try {
        Preconditions::checkArgument(false, QString());
        FAIL();
    } catch (const IllegalArgument&) {
        // This handler stands before the one for UncheckedFailure so that an IllegalArgument is
        // caught here even if it is also an UncheckedFailure.
        FAIL() << "Preconditions must not throw the illegal-argument failure";
    } catch (const UncheckedFailure& failure) {
        EXPECT_EQ(messageOf(failure), QStringLiteral("Illegal argument: null"));
    }
    const int* absent = nullptr;
    const int present = 1;
    EXPECT_THROW(Preconditions::checkNotNull(absent), UncheckedFailure);
    EXPECT_NO_THROW(Preconditions::checkNotNull(&present));
    EXPECT_THROW(Preconditions::checkNull(&present, QStringLiteral("x")), UncheckedFailure);
    EXPECT_THROW(Preconditions::checkNotNull(std::optional<int>()), UncheckedFailure);
}

TEST(EnumsTest, NamesOrdinalsAndLookup)
{
    EXPECT_EQ(enumName(Fruit::PLUM), "PLUM");
    EXPECT_EQ(enumValues<Fruit>().size(), 3u);
    EXPECT_EQ(enumFromName<Fruit>("APPLE"), Fruit::APPLE);
    EXPECT_FALSE(enumFromName<Fruit>("KIWI").has_value());
}

TEST(CoreFailureTest, MessageOrCause)
{
    const CoreFailure plain(QStringLiteral("disk full"));
    EXPECT_EQ(plain.message(), QStringLiteral("disk full"));
    EXPECT_FALSE(plain.cause());

    // Without a text of its own, the failure builds its message from the cause: type name, colon,
    // inner message.
    const CoreFailure wrapped(std::make_exception_ptr(CoreFailure(QStringLiteral("inner"))));
    EXPECT_EQ(wrapped.message(), QStringLiteral("Kelvane::Core::CoreFailure: inner"));
    EXPECT_TRUE(wrapped.cause());

    // The braces matter: with parentheses this line would declare a function instead of an object.
    const CoreFailure none {std::exception_ptr()};
    EXPECT_TRUE(none.message().isEmpty());
    EXPECT_EQ(plain.category(), none.category());
}

} // namespace
} // namespace Kelvane::Core
