#include <core/services/text/structuredreader.h>

#include <core/services/failures/failures.h>

#include "textsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kelvane::Core {
namespace {

// Becomes the prefix of expected messages, as in "sample:2: ".
const QString s_source = QStringLiteral("sample");

StructuredReader readerOf(const char* text)
{
    return StructuredReader::fromText(QString::fromUtf8(text), s_source);
}

// Returns a copy of the caught problem, so callers can inspect it after the handler has ended.
// Exceptions of other types pass through to GoogleTest and fail the test.
template<typename Operation>
ParseProblem problemOf(Operation operation)
{
    try {
        operation();
    } catch (const ParseProblem& problem) {
        return problem;
    }
    // A non-fatal failure, because the fatal macros need a function returning void. The empty
    // problem returned next lets the caller's comparisons run.
    ADD_FAILURE() << "no ParseProblem";
    return ParseProblem(QString());
}

TEST(StructuredReaderTest, ReadsNestedElementsWithAnyLineEnd)
{
    const QStringList lines = {
        QStringLiteral("<header-is-never-read/>"),
        QStringLiteral("<root version=\"2\">"),
        QStringLiteral("  <item name=\"first\" note=\"a &quot;b&quot;\"/>"),
        QStringLiteral("  <item name=\"second\">"),
        QStringLiteral("    <detail/>"),
        QStringLiteral("  </item>"),
        QStringLiteral("</root>"),
    };
    struct Case
    {
        const char* name;
        QString text;
    };
    // The mixed text has two CR, one LF and three CR LF between its seven lines. Only the third
    // case has a line end after the last tag.
    const Case cases[] = {
        {"LF", lines.join(u'\n')},
        {"CR", lines.join(u'\r')},
        {"CR LF with a final line end",
         lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")},
        {"mixed", lines.mid(0, 3).join(u'\r') + u'\n' + lines.mid(3).join(QStringLiteral("\r\n"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StructuredReader reader = StructuredReader::fromText(c.text, s_source);
        reader.readStart(QStringLiteral("root"));
        EXPECT_EQ(reader.attribute(QStringLiteral("version")), QStringLiteral("2"));
        QStringList seen;
        // Stops at the CLOSE of root, which is still unread and is taken by readEnd after the
        // loop.
        while (reader.nextIsStart()) {
            const QString name = reader.peekStartName();
            reader.readStart(name);
            seen << reader.attribute(QStringLiteral("name"));
            if (const auto note = reader.optionalAttribute(QStringLiteral("note")))
                seen << *note;
            // The first item is an empty-element tag, so its CLOSE comes next and the body is
            // skipped. The second item runs it once for its detail.
            while (reader.nextIsStart()) {
                reader.readStart(QStringLiteral("detail"));
                reader.readEnd(QStringLiteral("detail"));
            }
            // Serves both forms: the end implied by "/>" and the one written as a tag of its own.
            reader.readEnd(name);
        }
        reader.readEnd(QStringLiteral("root"));
        reader.close();
        EXPECT_EQ(seen,
                  QStringList({QStringLiteral("first"), QStringLiteral("a \"b\""),
                               QStringLiteral("second")}));
    }
}

// A CR LF split between two reads of the input must still be one line end.
TEST(StructuredReaderTest, CrLfAcrossReadBoundariesIsOneLineEnd)
{
    // A header of 4095 bytes puts CR at offset 4095 and LF at 4096, so blocks of 4096 bytes split
    // the pair; a header of 4096 puts both in the second block. The larger lengths do the same for
    // larger powers of two.
    for (const int headerLength : {4095, 4096, 8191, 16383, 32767, 65535, 65536}) {
        SCOPED_TRACE(headerLength);
        const QByteArray text = QByteArray(headerLength, 'h') + "\r\n<a>\r\n<b/>\r\n</a>\r\n";
        StructuredReader reader = StructuredReader::fromBytes(text, s_source);
        reader.readStart(QStringLiteral("a"));
        reader.readStart(QStringLiteral("b"));
        reader.readEnd(QStringLiteral("b"));
        reader.readEnd(QStringLiteral("a"));
        EXPECT_EQ(problemOf([&] { reader.nextTag(); }).lineNumber(), 5);
    }
}

TEST(StructuredReaderTest, SyntaxErrorsNameFileLineAndColumn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("header\n<root>\n  <a/>\n  <b x = \"1\"/>\n</root>\n");
    // Closing flushes the buffered bytes, which the reader needs to find on disk.
    file.close();

    StructuredReader reader(path);
    reader.readStart(QStringLiteral("root"));
    reader.readStart(QStringLiteral("a"));
    reader.readEnd(QStringLiteral("a"));
    // The bad line is reported only when its record is asked for; the reads before it succeed.
    // Column 9 is the blank after the equals sign: two blanks, then "<b x =" fills columns 3 to 8.
    const ParseProblem problem = problemOf([&] { reader.readStart(QStringLiteral("b")); });
    EXPECT_EQ(problem.sourceName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(problem.lineNumber(), 4);
    EXPECT_EQ(problem.column(), 9);
    EXPECT_TRUE(
        problem.message().startsWith(QFileInfo(path).absoluteFilePath() + QStringLiteral(":4:9: ")))
        << problem.what();
}

TEST(StructuredReaderTest, EndOfTextIsReportedAtTheLineAfterTheLast)
{
    // The one line is the header, however much it looks like a tag.
    StructuredReader reader = readerOf("<a/>\n");
    const ParseProblem problem = problemOf([&] { reader.readStart(QStringLiteral("a")); });
    EXPECT_EQ(problem.lineNumber(), 2);
    // No character is at fault at the end of the text, so the column is -1 and the message goes
    // straight from line to text.
    EXPECT_EQ(problem.column(), -1);
    EXPECT_TRUE(problem.message().startsWith(QStringLiteral("sample:2: "))) << problem.what();
}

TEST(StructuredReaderTest, MissingFileFailsWithoutPosition)
{
    const QString path = QDir::home().filePath(QStringLiteral("no-such-file.txt"));
    // The constructor itself opens the file and throws, before any line is counted, hence line -1.
    const ParseProblem problem = problemOf([&] { StructuredReader reader(path); });
    EXPECT_EQ(problem.lineNumber(), -1);
    EXPECT_TRUE(problem.message().contains(path)) << problem.what();
}

TEST(StructuredReaderTest, UnexpectedRecordsNameWhatWasExpectedAndFound)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::function<void(StructuredReader&)> operation;
        QString message;
    };
    const Case cases[] = {
        {"wrong start name", "h\n<a>\n",
         [](StructuredReader& r) { r.readStart(QStringLiteral("b")); },
         QStringLiteral("sample:2: Expected OPEN 'b' but found OPEN 'a'")},
        {"start where an end is", "h\n</a>\n",
         [](StructuredReader& r) { r.readStart(QStringLiteral("a")); },
         QStringLiteral("sample:2: Expected OPEN 'a' but found CLOSE 'a'")},
        {"end of another element", "h\n<a/>\n",
         [](StructuredReader& r) {
             r.readStart(QStringLiteral("a"));
             r.readEnd(QStringLiteral("A"));
         },
         QStringLiteral("sample:2: Expected CLOSE 'A' but found CLOSE 'a'")},
        {"peek at an end", "h\n</a>\n", [](StructuredReader& r) { r.peekStartName(); },
         QStringLiteral("sample:2: A start tag was expected")},
        {"missing attribute", "h\n<a x=\"1\">\n",
         [](StructuredReader& r) {
             r.readStart(QStringLiteral("a"));
             r.attribute(QStringLiteral("y"));
         },
         QStringLiteral("sample:2: Element 'a' has no attribute 'y'")},
        {"close with a peeked record", "h\n<a x=\"&quot;\">\n",
         [](StructuredReader& r) {
             // Looking ahead fetches a record and holds it, and close refuses to drop it. The
             // message shows the value in escaped form.
             r.nextIsStart();
             r.close();
         },
         QStringLiteral("sample:2: A record was left unread at close: 'OPEN 'a' x=\"&quot;\"'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StructuredReader reader = readerOf(c.text);
        EXPECT_EQ(problemOf([&] { c.operation(reader); }).message(), c.message);
    }
}

TEST(StructuredReaderTest, PeekingLeavesTheRecordForTheNextRead)
{
    StructuredReader reader = readerOf("h\n<a/>\n");
    EXPECT_TRUE(reader.nextIsStart());
    EXPECT_EQ(reader.peekStartName(), QStringLiteral("a"));
    reader.readStart(QStringLiteral("a"));
    // The record now held is the CLOSE of the same tag. The attributes of a can still be asked for
    // while it waits, and a missing one gives an empty optional where attribute would throw.
    EXPECT_FALSE(reader.nextIsStart());
    EXPECT_FALSE(reader.optionalAttribute(QStringLiteral("x")).has_value());
    reader.readEnd(QStringLiteral("a"));
    reader.close();
}

TEST(StructuredReaderTest, EmptyLineBetweenTagsIsAnIllegalArgument)
{
    StructuredReader reader = readerOf("h\n<a>\n\n</a>\n");
    reader.readStart(QStringLiteral("a"));
    EXPECT_THROW(reader.readEnd(QStringLiteral("a")), IllegalArgument);
}

TEST(ParseProblemTest, MessageFormsKeepTheOrderOfTheirParts)
{
    const auto cause = std::make_exception_ptr(ParseProblem(QStringLiteral("inner")));
    struct Case
    {
        const char* name;
        ParseProblem problem;
        QString message;
    };
    // A column of -1 falls back to the form with a line only, a null source gets a placeholder,
    // and forValue puts the value before the text with "@" between.
    const Case cases[] = {
        {"line", ParseProblem::atLine(QStringLiteral("f"), 3, QStringLiteral("text")),
         QStringLiteral("f:3: text")},
        {"column", ParseProblem::atColumn(QStringLiteral("f"), 3, 7, QStringLiteral("text")),
         QStringLiteral("f:3:7: text")},
        {"no column", ParseProblem::atColumn(QStringLiteral("f"), 3, -1, QStringLiteral("text")),
         QStringLiteral("f:3: text")},
        {"no source", ParseProblem::atLine(QString(), 3, QStringLiteral("text")),
         QStringLiteral("(no source):3: text")},
        {"value", ParseProblem::forValue(QStringLiteral("v"), QStringLiteral("text"), cause),
         QStringLiteral("v@text")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.problem.message(), c.message);
    }
    // Index 4 is the "value" row, so a row inserted before it would shift this check. Equality of
    // exception pointers means the same exception object, not an equal one.
    EXPECT_EQ(cases[4].problem.cause(), cause);
}

} // namespace
} // namespace Kelvane::Core
