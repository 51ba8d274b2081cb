// Texts built to make the reader or the rewriting of a file do far more work than their size
// calls for: each is refused at its line, and what stays within the limits reads whole.

#include "textsupport.h"

#include <core/services/text/elementrecording.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/settingsfileeditor.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/tagscanner.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kelvane::Core {
namespace {

const QByteArray s_header = "header\n";

// Builds one line holding a self-closing tag with the distinct attributes a0 to a(count - 1), each
// preceded by one blank. The column check below depends on this exact layout.
QByteArray tagWithAttributes(qsizetype count)
{
    QByteArray line = "<many";
    for (qsizetype i = 0; i < count; ++i)
        line += " a" + QByteArray::number(i) + "=\"v\"";
    return line + "/>\n";
}

// Writes one element per line, all opening tags before all closing ones, so the depth equals the
// number of opening lines and a depth of 0 leaves the header alone.
QByteArray nested(int depth)
{
    QByteArray text = s_header;
    for (int i = 0; i < depth; ++i)
        text += "<e>\n";
    for (int i = 0; i < depth; ++i)
        text += "</e>\n";
    return text;
}

// Reads the whole text through the reader, as a recording does.
void readAll(const QByteArray& text)
{
    StructuredReader reader = StructuredReader::fromBytes(text, QStringLiteral("hostile"));
    ElementRecording recording;
    // A ParseProblem passes straight to the caller, so close() is reached only when the element
    // was read whole.
    recording.recordElement(reader);
    reader.close();
}

// Changes nothing in the recording, so a failure of editFile() comes from reading or rewriting the
// file and not from an edit.
class KeepingEditor : public SettingsFileEditor
{
public:
    void edit(ElementRecording& /*recording*/) override { }
};

TEST(HostileTextTest, ATagWithTooManyAttributesIsRefusedAtItsLineAndColumn)
{
    // 80,000 attributes on one line: once quadratic work, now refused after the limit.
    const QByteArray text = s_header + "<root>\n" + tagWithAttributes(80000) + "</root>\n";
    try {
        readAll(text);
        ADD_FAILURE() << "read";
    } catch (const ParseProblem& problem) {
        EXPECT_EQ(problem.lineNumber(), 3);
        // Columns count from 1. With a limit of 1 the tag text is <many a0="v"/> plus a newline,
        // 15 characters; the attribute ends at column 12, a blank follows, and the next name
        // starts at 14, which is 15 - 1.
        EXPECT_EQ(problem.column(), tagWithAttributes(TagScanner::maxAttributes).size() - 1)
            << "at the name of the first attribute too many";
    }

    // A tag exactly at the limit must still read; finding a1023 requires the limit to be at least
    // 1024.
    StructuredReader reader = StructuredReader::fromBytes(
        s_header + tagWithAttributes(TagScanner::maxAttributes), QStringLiteral("limit"));
    reader.readStart(QStringLiteral("many"));
    EXPECT_EQ(reader.attribute(QStringLiteral("a0")), QStringLiteral("v"));
    EXPECT_EQ(reader.attribute(QStringLiteral("a1023")), QStringLiteral("v"));
    reader.readEnd(QStringLiteral("many"));
    reader.close();
}

TEST(HostileTextTest, ManyAttributesKeepTheirOrderAndTheLastValueOfARepeatedName)
{
    TagAttributes attributes;
    for (int i = 0; i < 1000; ++i)
        attributes.insert(QString::number(i), QStringLiteral("first"));
    // Name "500" already exists, so its value is replaced where it stands, at index 500. Only
    // "new" adds an entry, which makes 1001.
    attributes.insert(QStringLiteral("500"), QStringLiteral("again"));
    attributes.insert(QStringLiteral("new"), QStringLiteral("last"));
    ASSERT_EQ(attributes.size(), 1001);
    EXPECT_EQ(attributes.entries()[500],
              TagAttributes::Entry(QStringLiteral("500"), QStringLiteral("again")));
    EXPECT_EQ(attributes.entries().back().first, QStringLiteral("new"));
    EXPECT_EQ(attributes.value(QStringLiteral("999")), QStringLiteral("first"));
    EXPECT_EQ(attributes.value(QStringLiteral("1000")), std::nullopt);

    TagAttributes copy = attributes;
    EXPECT_EQ(copy, attributes);
    copy.insert(QStringLiteral("0"), QStringLiteral("changed"));
    EXPECT_NE(copy, attributes);
    // After clear() no earlier name may linger: the copy has to equal a set that held nothing but
    // this one attribute.
    copy.clear();
    copy.insert(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(copy, attributesOf({{QStringLiteral("a"), QStringLiteral("b")}}));
}

TEST(HostileTextTest, NestingDeeperThanTheLimitIsRefusedAtTheLineOfTheFirstElementTooDeep)
{
    // The limit itself is allowed; the first element refused is number maxDepth + 1.
    EXPECT_NO_THROW(readAll(nested(StructuredReader::maxDepth)));
    try {
        readAll(nested(40000));
        ADD_FAILURE() << "read";
    } catch (const ParseProblem& problem) {
        // Line 1 is the header, so element number n is on line n + 1.
        EXPECT_EQ(problem.lineNumber(), StructuredReader::maxDepth + 2)
            << problem.message().toStdString();
    }
}

TEST(HostileTextTest, RewritingADeeplyNestedFileFailsAndLeavesItAsItWas)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deep.settings"));
    // Each level takes 4 bytes to open and 5 to close, so 40,000 levels come to 360,000 bytes plus
    // the header.
    const QByteArray deep = nested(40000); // 360 KB, whose rewriting once took 3.2 GB
    {
        // The inner scope closes the file, which writes out buffered data, before the editor opens
        // the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(deep);
    }
    KeepingEditor editor;
    EXPECT_THROW(editor.editFile(path), ParseProblem);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with what was written, so a truncated or partly rewritten file fails
    // too.
    EXPECT_EQ(file.readAll(), deep);
}

} // namespace
} // namespace Kelvane::Core
