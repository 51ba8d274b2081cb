/*
 * Takes markup text through a reader, a list of tag records and a writer, and checks that nothing
 * changes on the way and that damaged input ends in a ParseProblem. The recording tests share one
 * text: its first element is recorded, then written, replayed, copied or broken. RenamingEditor
 * changes such a recording during an edit of a real file, whose text is compared before and after.
 * Sample writes and reads itself, so that the loader can copy it through the same format or meet
 * an element that is never closed.
 */
#include <core/services/text/elementrecording.h>
#include <core/services/text/settingsfileeditor.h>
#include <core/services/text/structuredfileloader.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <core/services/failures/problemhook.h>

#include "textsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kelvane::Core {
namespace {

// The attribute q decodes to a quote followed by the literal text &quot;, so unescaping twice, or
// writing the ampersand back unescaped, would change it. The element d marks where recording has
// to stop.
const QString s_recorded = QStringLiteral("h\n"
                                          "<a>\n"
                                          "  <b x=\"1\" q=\"&quot;&amp;quot;\"/>\n"
                                          "  <c/>\n"
                                          "</a>\n"
                                          "<d/>\n");

ElementRecording recordingOf(const QString& text)
{
    StructuredReader reader = StructuredReader::fromText(text, QStringLiteral("recorded"));
    ElementRecording recording;
    recording.recordElement(reader);
    return recording;
}

TEST(ElementRecordingTest, RecordsOneWholeElementAndWritesItBackAsItWas)
{
    // Recording consumes everything up to the end tag of a and nothing beyond, so the next start
    // tag is d.
    StructuredReader reader = StructuredReader::fromText(s_recorded, QStringLiteral("recorded"));
    ElementRecording recording;
    recording.recordElement(reader);
    EXPECT_EQ(reader.peekStartName(), QStringLiteral("d"));

    const TagAttributes bAttributes
        = attributesOf({{QStringLiteral("x"), QStringLiteral("1")},
                        {QStringLiteral("q"), QStringLiteral("\"&quot;")}});
    // A self-closing tag gives an OPEN and a CLOSE record, so a with its children b and c makes
    // six. Index 1 is therefore the start tag of b, which the tests below change by that index.
    EXPECT_EQ(recording.records(),
              QList<TagRecord>({
                  TagRecord(QStringLiteral("a"), TagKind::OPEN),
                  TagRecord(QStringLiteral("b"), TagKind::OPEN, bAttributes),
                  TagRecord(QStringLiteral("b"), TagKind::CLOSE, std::nullopt),
                  TagRecord(QStringLiteral("c"), TagKind::OPEN),
                  TagRecord(QStringLiteral("c"), TagKind::CLOSE, std::nullopt),
                  TagRecord(QStringLiteral("a"), TagKind::CLOSE),
              }));

    const QString written
        = writtenText([&recording](StructuredWriter& writer) { recording.writeElement(writer); });
    // The body has five lines; the first four are those of a, as d was never recorded.
    EXPECT_EQ(bodyLines(written), bodyLines(s_recorded).mid(0, 4));
}

TEST(ElementRecordingTest, ReplayGivesAReaderBeforeTheElement)
{
    // The recording is a temporary that dies with this statement, so the reader must not depend on
    // it afterwards.
    StructuredReader reader = recordingOf(s_recorded).replayElement(QStringLiteral("replay"));
    EXPECT_EQ(reader.sourceName(), QStringLiteral("replay"));
    reader.readStart(QStringLiteral("a"));
    reader.readStart(QStringLiteral("b"));
    EXPECT_EQ(reader.attribute(QStringLiteral("q")), QStringLiteral("\"&quot;"));
    reader.readEnd(QStringLiteral("b"));
    reader.readStart(QStringLiteral("c"));
    reader.readEnd(QStringLiteral("c"));
    reader.readEnd(QStringLiteral("a"));
    reader.close();
}

TEST(ElementRecordingTest, CopiesAreIndependent)
{
    const ElementRecording original = recordingOf(s_recorded);
    ElementRecording copy = original.copyRecording();
    // If the copy shared its attribute sets with the original, this change of b would show up in
    // both.
    copy.records()[1].attributes()->insert(QStringLiteral("x"), QStringLiteral("changed"));
    EXPECT_EQ(original.records()[1].attributes()->value(QStringLiteral("x")), QStringLiteral("1"));
}

TEST(ElementRecordingTest, RecordingMustStartAtAStartTagAndWritingMustClose)
{
    // The first tag is an end tag, so there is no element to record.
    StructuredReader reader
        = StructuredReader::fromText(QStringLiteral("h\n</a>\n"), QStringLiteral("recorded"));
    ElementRecording recording;
    EXPECT_THROW(recording.recordElement(reader), ParseProblem);

    // Without its last record the element a never closes, and replay must throw instead of handing
    // out a reader.
    ElementRecording unclosed = recordingOf(s_recorded);
    unclosed.records().removeLast();
    EXPECT_THROW(unclosed.replayElement(QStringLiteral("replay")), ParseProblem);
}

// Sets x of the second record or refuses. The fixed index needs a root whose first child has
// attributes, as in the texts of the next test.
class RenamingEditor : public SettingsFileEditor
{
public:
    void edit(ElementRecording& recording) override
    {
        if (m_failure)
            throw ParseProblem(QStringLiteral("edit refused"));
        recording.records()[1].attributes()->insert(QStringLiteral("x"), QStringLiteral("2"));
    }
    bool m_failure = false;
};

TEST(SettingsFileEditorTest, EditsTheFileInPlaceOrLeavesItAsItWas)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.txt"));
    // A failed ASSERT_TRUE leaves just this lambda, not the test. The file is closed when the
    // lambda returns, before the editor opens it.
    const auto write = [&path](const QString& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    const auto read = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    write(QStringLiteral("h\n<a>\n  <b x=\"1\"/>\n</a>\n"));
    RenamingEditor editor;
    editor.editFile(path);
    EXPECT_EQ(bodyLines(read()),
              QStringList({QStringLiteral("<a>"), QStringLiteral("  <b x=\"2\"/>"),
                           QStringLiteral("</a>")}));

    // The two rounds fail at different steps: first the text is sound and edit throws, then edit
    // is willing but the spaces around the equals sign make the text unreadable.
    for (const bool failingEdit : {true, false}) {
        SCOPED_TRACE(failingEdit ? "edit fails" : "file is damaged");
        const QString before = failingEdit ? QStringLiteral("h\n<a>\n  <b x=\"1\"/>\n</a>\n")
                                           : QStringLiteral("h\n<a>\n  <b x = \"1\"/>\n</a>\n");
        write(before);
        editor.m_failure = failingEdit;
        EXPECT_THROW(editor.editFile(path), ParseProblem);
        EXPECT_EQ(read(), before);
    }
}

struct Sample
{
    QString name;
    QStringList values;
    // Makes write omit the end tag, to produce a broken text on request.
    bool leaveOpen = false;

    void write(StructuredWriter& writer) const
    {
        writer.startElement(QStringLiteral("sample"));
        writer.setAttribute(QStringLiteral("name"), name);
        for (const QString& value : values) {
            writer.startElement(QStringLiteral("value"));
            writer.setAttribute(QStringLiteral("text"), value);
            writer.endElement(QStringLiteral("value"));
        }
        if (!leaveOpen)
            writer.endElement(QStringLiteral("sample"));
    }

    // The flag leaveOpen is not in the text, so it is taken from given; the defaulted comparison
    // would otherwise see a difference.
    static Sample read(StructuredReader& reader, const Sample& given)
    {
        Sample sample;
        sample.leaveOpen = given.leaveOpen;
        reader.readStart(QStringLiteral("sample"));
        sample.name = reader.attribute(QStringLiteral("name"));
        while (reader.nextIsStart()) {
            reader.readStart(QStringLiteral("value"));
            sample.values << reader.attribute(QStringLiteral("text"));
            reader.readEnd(QStringLiteral("value"));
        }
        reader.readEnd(QStringLiteral("sample"));
        return sample;
    }

    bool operator==(const Sample& other) const = default;
};

TEST(StructuredFileLoaderTest, CopiesAValueThroughTheFormat)
{
    // Quotes, a line break, a tab, a non-ASCII character and text that already looks escaped must
    // all survive. The null string may come back empty, since QString compares the two as equal.
    const Sample sample {
        QStringLiteral("a \"name\"\r\n"),
        {QString(), QStringLiteral("&quot;&lt;<>"), QStringLiteral("\u20ac\ttab")}};
    const std::optional<Sample> copy = StructuredFileLoader::loadFile(sample, &Sample::read);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, sample);
}

TEST(StructuredFileLoaderTest, ElementLeftOpenIsReportedAndGivesNone)
{
    std::exception_ptr reported;
    // The hook refers to a local variable, so it has to be taken out again before the test ends.
    ProblemHook::install([&reported](std::exception_ptr failure) { reported = failure; });
    Sample sample {QStringLiteral("open"), {QStringLiteral("1")}};
    sample.leaveOpen = true;
    const std::optional<Sample> copy = StructuredFileLoader::loadFile(sample, &Sample::read);
    ProblemHook::install({});

    EXPECT_FALSE(copy.has_value());
    // Rethrowing a null exception pointer is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_TRUE(reported);
    try {
        std::rethrow_exception(reported);
    } catch (const ParseProblem& problem) {
        EXPECT_TRUE(problem.message().endsWith(QStringLiteral("Unclosed element 'sample'")))
            << problem.what();
    } catch (...) {
        ADD_FAILURE() << "the reported failure is not a ParseProblem";
    }
}

} // namespace
} // namespace Kelvane::Core
