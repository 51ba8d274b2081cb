/*
 * Exercises StructuredWriter, which turns nested startElement, setAttribute and endElement calls
 * into one tag per line after a header line. Output goes to a buffer or to a file, and the text is
 * compared line by line, read back with StructuredReader, or compared with what a file held
 * before. Elements must be ended innermost first, and close has to succeed before a file takes on
 * the new text. The file tests share a fixture that gives each its own temporary folder.
 */
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include "textsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kelvane::Core {
namespace {

// An unreadable file and an empty one both give an empty array, so a comparison tells them apart
// only when content is expected.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shared by the buffer and file tests, so that their outputs can be compared with each other; each
// call leaves all its elements ended.
void writeSample(StructuredWriter& writer)
{
    writer.startElement(QStringLiteral("root"));
    writer.setAttribute(QStringLiteral("v"), QStringLiteral("1"));
    writer.startElement(QStringLiteral("child"));
    writer.setAttribute(QStringLiteral("x"), QStringLiteral("a"));
    writer.setAttribute(QStringLiteral("y"), QStringLiteral("b"));
    // Setting x again replaces its value but keeps its place: the tag reads x="c" y="b".
    writer.setAttribute(QStringLiteral("x"), QStringLiteral("c"));
    writer.startElement(QStringLiteral("leaf"));
    writer.endElement(QStringLiteral("leaf"));
    // The start tag of child was written once leaf began inside it, so this attribute comes too
    // late and is dropped without an error.
    writer.setAttribute(QStringLiteral("late"), QStringLiteral("never written"));
    writer.endElement(QStringLiteral("child"));
    writer.startElement(QStringLiteral("bare"));
    writer.endElement(QStringLiteral("bare"));
    writer.startElement(QStringLiteral("valued"));
    // A raw line break would split the tag over two lines. CR and LF are therefore written as
    // &#13; and &#10;, and the reader must restore both.
    writer.setAttribute(QStringLiteral("text"), QStringLiteral("say \"hi\"\r\nbye"));
    writer.endElement(QStringLiteral("valued"));
    writer.endElement(QStringLiteral("root"));
}

TEST(StructuredWriterTest, WritesOneTagPerLineIndentedByDepth)
{
    const QString text = writtenText(writeSample);
    EXPECT_FALSE(text.contains(u'\r'));
    // The reader skips the first line whatever it holds, so without a header the root tag would be
    // lost.
    EXPECT_FALSE(text.section(u'\n', 0, 0).isEmpty());
    EXPECT_EQ(bodyLines(text),
              QStringList({
                  QStringLiteral("<root v=\"1\">"),
                  QStringLiteral("  <child x=\"c\" y=\"b\">"),
                  QStringLiteral("    <leaf/>"),
                  QStringLiteral("  </child>"),
                  QStringLiteral("  <bare/>"),
                  QStringLiteral("  <valued text=\"say &quot;hi&quot;&#13;&#10;bye\"/>"),
                  QStringLiteral("</root>"),
              }));

    // Reading back shows that the escaped value is restored exactly, not just written as expected.
    StructuredReader reader = StructuredReader::fromText(text, QStringLiteral("written"));
    reader.readStart(QStringLiteral("root"));
    reader.readStart(QStringLiteral("child"));
    reader.readStart(QStringLiteral("leaf"));
    reader.readEnd(QStringLiteral("leaf"));
    reader.readEnd(QStringLiteral("child"));
    reader.readStart(QStringLiteral("bare"));
    reader.readEnd(QStringLiteral("bare"));
    reader.readStart(QStringLiteral("valued"));
    EXPECT_EQ(reader.attribute(QStringLiteral("text")), QStringLiteral("say \"hi\"\r\nbye"));
}

TEST(StructuredWriterTest, MisplacedEndsAndUnclosedElementsFailAndWriteNothing)
{
    // Destruction runs in reverse order: the writer goes before the buffer it refers to, and the
    // buffer before its array.
    QByteArray bytes;
    QBuffer output(&bytes);
    StructuredWriter writer(output, QStringLiteral("out"));
    try {
        writer.endElement(QStringLiteral("a"));
        ADD_FAILURE() << "ending with nothing open succeeded";
    } catch (const ParseProblem& problem) {
        EXPECT_EQ(problem.message(),
                  QStringLiteral("out:1: Cannot end element 'a': no element is open"));
    }
    writer.startElement(QStringLiteral("a"));
    writer.startElement(QStringLiteral("b"));
    try {
        writer.endElement(QStringLiteral("a"));
        ADD_FAILURE() << "ending the outer element succeeded";
    } catch (const ParseProblem& problem) {
        EXPECT_EQ(
            problem.message(),
            QStringLiteral("out:2: Cannot end element 'a': the innermost open element is 'b'"));
    }
    // Two starts, yet only the header and "<a>" are counted. The tag of b is held back until it is
    // known whether b gets content, since that decides between "<b>" and "<b/>".
    EXPECT_EQ(writer.lineCount(), 2);
    try {
        writer.close();
        ADD_FAILURE() << "closing with open elements succeeded";
    } catch (const ParseProblem& problem) {
        // Both a and b are open; the innermost one is named.
        EXPECT_EQ(problem.message(), QStringLiteral("out:2: Unclosed element 'b'"));
    }
    // The refused calls changed nothing: the elements still end in order.
    writer.endElement(QStringLiteral("b"));
    writer.endElement(QStringLiteral("a"));
    // The earlier refusal did not finish the writer: close succeeds once both elements have ended.
    writer.close();
    EXPECT_EQ(
        bodyLines(QString::fromUtf8(bytes)),
        QStringList({QStringLiteral("<a>"), QStringLiteral("  <b/>"), QStringLiteral("</a>")}));
}

TEST(StructuredWriterTest, HeaderOnlyTextReadsAsEmpty)
{
    const QString text = writtenText([](StructuredWriter&) {});
    EXPECT_EQ(text.count(u'\n'), 1);
    StructuredReader reader = StructuredReader::fromText(text, QStringLiteral("empty"));
    // With the header skipped nothing is left, so asking for a start fails at the end of the text.
    EXPECT_THROW(reader.readStart(QStringLiteral("a")), ParseProblem);
}

// GoogleTest builds a fresh fixture for each test, so each gets an empty folder, which
// QTemporaryDir removes afterwards.
class StructuredWriterFileTest : public ::testing::Test
{
protected:
    QString pathOf(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
};

TEST_F(StructuredWriterFileTest, NewFileIsOwnerOnlyAndHoldsTheText)
{
    const QString path = pathOf("new.txt");
    {
        StructuredWriter writer(path);
        EXPECT_EQ(writer.sourceName(), QFileInfo(path).absoluteFilePath());
        writeSample(writer);
        writer.close();
    }
    // Qt keeps one hexadecimal digit each for owner, user, group and other. The mask drops the
    // owner digit, and the rest must be 0x0600, with no bits for group or other.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0777,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QString::fromUtf8(contentOf(path)), writtenText(writeSample));
}

TEST_F(StructuredWriterFileTest, AbandonedWriterLeavesTheOldFile)
{
    const QString path = pathOf("old.txt");
    {
        StructuredWriter writer(path);
        writeSample(writer);
        writer.close();
    }
    const QByteArray before = contentOf(path);
    {
        StructuredWriter writer(path);
        writer.startElement(QStringLiteral("other"));
        writer.startElement(QStringLiteral("child"));
        // Two elements are open, so close throws, and the writer is then destroyed without having
        // replaced the file.
        EXPECT_THROW(writer.close(), ParseProblem);
    }
    EXPECT_EQ(contentOf(path), before);
}

TEST_F(StructuredWriterFileTest, OpenAndCommitFailuresAreReported)
{
    const QString missingFolder = pathOf("missing/file.txt");
    try {
        StructuredWriter writer(missingFolder);
        ADD_FAILURE() << "opening in a missing folder succeeded";
    } catch (const ParseProblem& problem) {
        EXPECT_EQ(problem.lineNumber(), 0);
        EXPECT_TRUE(problem.message().startsWith(missingFolder + QStringLiteral(":0: ")))
            << problem.what();
    }

    // The folder vanishes while the file is written: the save cannot be committed.
    const QString folder = pathOf("vanishing");
    ASSERT_TRUE(QDir().mkpath(folder));
    StructuredWriter writer(folder + QStringLiteral("/file.txt"));
    writeSample(writer);
    // The writer still has its output open here; only close finds that there is no folder left to
    // put the file in.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_THROW(writer.close(), ParseProblem);
    // The failed save must not bring the folder back.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
} // namespace Kelvane::Core
