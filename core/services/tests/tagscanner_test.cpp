/*
 * Checks how TagScanner turns one line into a TagRecord, and how it refuses lines it cannot turn
 * into one. Bad characters and misused end tags raise TagSyntaxError, with a column where a
 * character is to blame, while lines without a complete tag name raise IllegalArgument. Each test
 * sends its lines through one scanner, so nothing from a line, failed or not, may carry over to
 * the next.
 */
#include <core/services/text/tagscanner.h>

#include <core/services/failures/failures.h>

#include "textsupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace Kelvane::Core {
namespace {

TEST(TagScannerTest, ScansTagsIntoRecords)
{
    struct Case
    {
        const char* name;
        QString line;
        TagRecord expected;
    };
    // A line that ends early still gives a record once its name is complete, with kind EMPTY and
    // the attributes finished so far. In the unfinished case the quote of y never closes, so ">"
    // counts as part of the value and y is lost while x stays. Only "=" ends an attribute name,
    // which is why a blank before it is kept.
    const Case cases[] = {
        {"start tag", QStringLiteral("<a>"), TagRecord(QStringLiteral("a"), TagKind::OPEN)},
        {"empty-element tag", QStringLiteral("<a/>"),
         TagRecord(QStringLiteral("a"), TagKind::EMPTY)},
        {"end tag", QStringLiteral("</a>"), TagRecord(QStringLiteral("a"), TagKind::CLOSE)},
        {"attributes without a blank between them", QStringLiteral("<a x=\"1\"y=\"2\">"),
         TagRecord(QStringLiteral("a"), TagKind::OPEN,
                   attributesOf({{QStringLiteral("x"), QStringLiteral("1")},
                                 {QStringLiteral("y"), QStringLiteral("2")}}))},
        {"blank before equals belongs to the attribute name", QStringLiteral("<a x =\"1\">"),
         TagRecord(QStringLiteral("a"), TagKind::OPEN,
                   attributesOf({{QStringLiteral("x "), QStringLiteral("1")}}))},
        {"blanks and tabs around the tag", QStringLiteral(" \t<a>\t "),
         TagRecord(QStringLiteral("a"), TagKind::OPEN)},
        {"end tag with attributes", QStringLiteral("</a x=\"1\">"),
         TagRecord(QStringLiteral("a"), TagKind::CLOSE,
                   attributesOf({{QStringLiteral("x"), QStringLiteral("1")}}))},
        {"line ends after the name", QStringLiteral("<a "),
         TagRecord(QStringLiteral("a"), TagKind::EMPTY)},
        {"line ends after an attribute", QStringLiteral("<a x=\"1\""),
         TagRecord(QStringLiteral("a"), TagKind::EMPTY,
                   attributesOf({{QStringLiteral("x"), QStringLiteral("1")}}))},
        {"unfinished value is dropped", QStringLiteral("<a x=\"1\" y=\"2>"),
         TagRecord(QStringLiteral("a"), TagKind::EMPTY,
                   attributesOf({{QStringLiteral("x"), QStringLiteral("1")}}))},
        {"name begins with a blank", QStringLiteral("< a>"),
         TagRecord(QStringLiteral(" a"), TagKind::OPEN)},
        {"repeated attribute keeps its first position",
         QStringLiteral("<a x=\"1\" y=\"2\" x=\"3\">"),
         TagRecord(QStringLiteral("a"), TagKind::OPEN,
                   attributesOf({{QStringLiteral("x"), QStringLiteral("3")},
                                 {QStringLiteral("y"), QStringLiteral("2")}}))},
        {"escaped double quotes", QStringLiteral("<a v=\"say &quot;hi&quot;\"/>"),
         TagRecord(QStringLiteral("a"), TagKind::EMPTY,
                   attributesOf({{QStringLiteral("v"), QStringLiteral("say \"hi\"")}}))},
        {"empty value and blanks before the slash", QStringLiteral("<a v=\"\"  />"),
         TagRecord(QStringLiteral("a"), TagKind::EMPTY,
                   attributesOf({{QStringLiteral("v"), QString()}}))},
        {"non-ASCII name and value", QStringLiteral("<\u00e4 v=\"\u20ac \U0001F600\">"),
         TagRecord(QStringLiteral("\u00e4"), TagKind::OPEN,
                   attributesOf({{QStringLiteral("v"), QStringLiteral("\u20ac \U0001F600")}}))},
    };
    // Reused for all rows, so attributes left over from one line would show up in the next record.
    TagScanner scanner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanner.scanLine(c.line), c.expected);
    }
}

TEST(TagScannerTest, SyntaxErrorsGiveTheColumnOfTheOffendingCharacter)
{
    struct Case
    {
        const char* name;
        // No line at all stands for the end of the text, which differs from an empty line.
        std::optional<QString> line;
        // Counted from 1, or -1 when the error belongs to no single character.
        int column;
        // The scanner state the message must name, or null where no state is looked for.
        const char* state;
    };
    // In "<a x = "1">" the equals sign is column 6 and the blank after it column 7. In "<a>  x"
    // the tag fills columns 1 to 3 and two blanks follow, which are allowed, so x at 6 is the
    // first fault. An end tag cannot be EMPTY: "</a " is refused where "<a " is accepted.
    const Case cases[] = {
        {"text before the tag", QStringLiteral("x<a>"), 1, "BEFORE_TAG"},
        {"blank after equals", QStringLiteral("<a x = \"1\">"), 7, "AFTER_EQUALS"},
        {"text after the tag", QStringLiteral("<a>  x"), 6, "AFTER_TAG"},
        {"slash not followed by >", QStringLiteral("<a/ >"), 4, "AFTER_SLASH"},
        {"end tag marked empty", QStringLiteral("</a/>"), -1, nullptr},
        {"end tag ending after its name", QStringLiteral("</a "), -1, nullptr},
        {"end of text", std::nullopt, -1, nullptr},
    };
    TagScanner scanner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            scanner.scanLine(c.line);
            ADD_FAILURE() << "no TagSyntaxError";
        } catch (const TagSyntaxError& error) {
            EXPECT_EQ(error.column(), c.column);
            if (c.state) {
                EXPECT_TRUE(error.message().contains(QLatin1String(c.state))) << error.what();
            }
        }
    }
    // The first row above establishes that this line is refused; here the message must also quote
    // the character itself.
    try {
        scanner.scanLine(QStringLiteral("x<a>"));
    } catch (const TagSyntaxError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("'x'"))) << error.what();
    }
}

TEST(TagScannerTest, LinesWithoutACompleteNameAreIllegalArgumentsNotSyntaxErrors)
{
    TagScanner scanner;
    // The name must be ended by something: "<ab" stops inside it, whereas "<a " is accepted
    // because the blank ends the name. "<>" ends a name that has no characters.
    for (const char* line : {"", " \t ", "<", "<ab", "</ab", "<>"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(scanner.scanLine(QString::fromLatin1(line)), IllegalArgument);
    }
    // The scanner starts afresh on every line after a failure.
    EXPECT_EQ(scanner.scanLine(QStringLiteral("<a>")).kind(), TagKind::OPEN);
}

} // namespace
} // namespace Kelvane::Core
