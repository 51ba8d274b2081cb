/*
 * Checks how a text input turns bytes into lines and back: the charset and byte order mark it
 * settles on, the line endings it keeps, its byte limit, and what stays in place when a read or
 * save fails. The bytes come from memory, from a real file in a temporary folder or from a source
 * that fails on request, and are compared with what saving gives back. The later tests edit
 * through the input's document and check that its text, the lines and the QTextDocument mirror
 * stay in step.
 */
#include <differs/text/charsetsniffer.h>
#include <differs/text/lineendingdetector.h>
#include <differs/text/singleinputdocument.h>
#include <differs/text/textinput.h>

#include <core/compare/fileitemcontent.h>
#include <core/compare/memorycontent.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include "texttestsupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <random>

namespace Kelvane::Text {
namespace {

using Compare::MemoryContent;

// The byte limit of the inputs read here; each test text is far below it.
constexpr qint64 s_limit = 1 << 20;

// Reads each literal as Latin-1, one character per byte, which suits the ASCII case tables; an
// empty literal gives an empty line, not a missing one.
QStringList texts(const std::vector<const char*>& lines)
{
    QStringList result;
    for (const char* line : lines)
        result.append(QString::fromLatin1(line));
    return result;
}

// Saves into a buffer instead of the source, so the bytes can be compared without a file.
QByteArray saved(TextInput& input)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    input.save(buffer);
    return buffer.data();
}

// The limit test looks for this fixed name in the error message.
std::shared_ptr<MemoryContent> content(const QByteArray& bytes)
{
    return std::make_shared<MemoryContent>(QStringLiteral("test.txt"), bytes);
}

// Writes no byte order mark, since the encoder does that only with the WriteBom flag; a test that
// wants one puts it in front itself.
QByteArray encoded(const char* charset, const QString& text)
{
    QStringEncoder encoder(charset);
    return encoder(text);
}

// Local files read and saved through their items, as the text comparison reads them.
class LocalTextFiles
{
public:
    Core::FileItem write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
        return Testing::LocalFileSystemScope::item(path(name));
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        // A file that can't be opened gives a marker text, so it can't pass for an empty file in a
        // comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList files() const
    {
        // Hidden and system files are listed too, so a leftover temporary file would show. The
        // names come sorted, which the comparison with a fixed list relies on.
        return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Declared before the folder, so it is destroyed after the folder.
    Testing::LocalFileSystemScope m_local;
    QTemporaryDir m_folder;
};

// In these cases the first terminator decides the ending, and the ending decides how the rest is
// split. In a CR LF file a lone CR or LF also ends a line, and sets the mixed flag. In a LF file
// "a\nb\r\nc" gives "a", "b", "" and "c": the CR ends "b", the LF after it ends an empty line, and
// the flag stays false.
TEST(TextInputTest, ReadsLinesEndingsAndMixedTerminators)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::vector<const char*> lines;
        LineEnding ending;
        bool mixed;
    };
    // A final terminator adds an empty last line, so "a\r\nb\r\n" has three lines, and even the
    // empty file has one.
    const Case cases[] = {
        {"empty file", "", {""}, LineEnding::LF, false},
        {"CR LF throughout", "a\r\nb\r\n", {"a", "b", ""}, LineEnding::CRLF, false},
        {"CR LF file with a lone CR", "a\r\nb\rc", {"a", "b", "c"}, LineEnding::CRLF, true},
        {"CR LF file with a LF", "a\r\nb\nc", {"a", "b", "c"}, LineEnding::CRLF, true},
        {"CR LF file with CR CR", "a\r\nb\r\rc", {"a", "b", "", "c"}, LineEnding::CRLF, true},
        {"CR LF file ending with a lone CR", "a\r\nb\r", {"a", "b", ""}, LineEnding::CRLF, true},
        {"LF file with a CR LF pair", "a\nb\r\nc", {"a", "b", "", "c"}, LineEnding::LF, false},
        {"CR file", "a\rb\r", {"a", "b", ""}, LineEnding::CR, false},
        {"CR followed by another character", "a\rb\nc", {"a", "b", "c"}, LineEnding::CR, false},
        {"no terminator", "abc", {"abc"}, LineEnding::LF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput input(content(c.bytes), s_limit);
        EXPECT_EQ(textsOf(input), texts(c.lines));
        EXPECT_EQ(input.lineEnding(), c.ending);
        EXPECT_EQ(input.hasMixedLineEndings(), c.mixed);
        EXPECT_EQ(input.charset(), QStringLiteral("UTF-8"));
        EXPECT_FALSE(input.hasByteOrderMark());
        // Every line is written back with its own terminator.
        EXPECT_EQ(saved(input), c.bytes);
        EXPECT_EQ(input.hasMixedLineEndings(), c.mixed) << "the saved file is as mixed as before";
    }
}

// Runs five charsets by three endings, 15 combinations. The lines hold non-ASCII letters, a
// character that needs a surrogate pair in UTF-16, nothing at all, and U+FEFF at a line start,
// which must survive as text.
TEST(TextInputTest, EveryMarkAndLineEndingWritesBackTheSameBytes)
{
    const char* charsets[] = {"UTF-32BE", "UTF-32LE", "UTF-16BE", "UTF-16LE", "UTF-8"};
    const char* separators[] = {"\r\n", "\r", "\n"};
    // Kept in the order of the separators, since one index picks from both.
    const LineEnding endings[] = {LineEnding::CRLF, LineEnding::CR, LineEnding::LF};
    const QStringList lines = {QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("\U0001F600 x"),
                               QString(), QStringLiteral("\uFEFFlast")};
    const LocalTextFiles files;
    for (const char* charset : charsets) {
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(std::string(charset) + " " + Core::enumName(endings[e]).data());
            const QString text = lines.join(QLatin1String(separators[e]));
            const QByteArray bytes
                = CharsetSniffer::byteOrderMark(QLatin1String(charset)) + encoded(charset, text);
            TextInput input(content(bytes), s_limit);
            EXPECT_EQ(input.charset(), QLatin1String(charset));
            EXPECT_TRUE(input.hasByteOrderMark());
            EXPECT_EQ(input.lineEnding(), endings[e]);
            EXPECT_EQ(textsOf(input), lines) << "the mark is skipped, a second one is text";
            EXPECT_EQ(saved(input), bytes);

            // The same through a file on disk, saved back to it.
            const QString name = QString::fromLatin1(charset) + QString::number(e);
            TextInput fromFile(files.write(name, bytes), s_limit);
            EXPECT_EQ(textsOf(fromFile), lines);
            EXPECT_EQ(fromFile.lineEnding(), endings[e]);
            fromFile.save();
            EXPECT_EQ(files.read(name), bytes);
        }
    }
}

// Latin-1 maps each byte to one character, so the round trip at the end holds for the invalid
// UTF-8 inputs too.
TEST(TextInputTest, BytesWithoutMarkAreUtf8WhenValidElseLatin1)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString charset;
        bool mark;
        QString firstLine;
    };
    // FF FE 00 00 starts with the UTF-16LE mark but is also the whole UTF-32LE mark, so the longer
    // one has to win; the size 4 is passed because a literal alone would end at its first zero
    // byte. ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids. EF BB BF counts as a
    // mark only if the rest is valid UTF-8, else it is three characters of text. It has a literal
    // of its own because the hex escape would take in the "caf" after it.
    const Case cases[] = {
        {"valid UTF-8", "caf\xc3\xa9\n", QStringLiteral("UTF-8"), false,
         QStringLiteral("caf\u00e9")},
        {"Latin-1 bytes", "caf\xe9\r\nna\xefve", QStringLiteral("ISO-8859-1"), false,
         QStringLiteral("caf\u00e9")},
        {"UTF-8 mark over bytes that are not UTF-8",
         "\xef\xbb\xbf"
         "caf\xe9",
         QStringLiteral("ISO-8859-1"), false,
         QStringLiteral("\u00ef\u00bb\u00bf"
                        "caf\u00e9")},
        {"UTF-8 cut off inside its last character", "caf\xc3", QStringLiteral("ISO-8859-1"), false,
         QStringLiteral("caf\u00c3")},
        {"an encoded surrogate", "a\xed\xa0\x80", QStringLiteral("ISO-8859-1"), false,
         QStringLiteral("a\u00ed\u00a0\u0080")},
        {"marks in the order of the table", QByteArray("\xff\xfe\x00\x00", 4),
         QStringLiteral("UTF-32LE"), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput input(content(c.bytes), s_limit);
        EXPECT_EQ(input.charset(), c.charset);
        EXPECT_EQ(input.hasByteOrderMark(), c.mark);
        EXPECT_EQ(input.lines().front().text(), c.firstLine);
        EXPECT_EQ(saved(input), c.bytes);
    }
}

// Text without a source reports LF and UTF-8 whatever breaks it holds: "a\r\nb\rc" splits into
// three lines, yet the mixed flag stays false. With nowhere to write to, it refuses a save()
// without a device.
TEST(TextInputTest, TextHeldInMemory)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("a\nb\n"), {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {QStringLiteral("a\r\nb\rc"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const Case& c : cases) {
        TextInput input(c.text);
        EXPECT_EQ(textsOf(input), c.lines);
        EXPECT_EQ(input.lineEnding(), LineEnding::LF);
        EXPECT_EQ(input.charset(), QStringLiteral("UTF-8"));
        EXPECT_FALSE(input.source());
        EXPECT_FALSE(input.hasMixedLineEndings());
    }
    TextInput noSource(QStringLiteral("x"));
    EXPECT_THROW(noSource.save(), Core::IllegalArgument);
}

// Blanks between words stay. The no-break space U+00A0 is kept at the start as well, unlike with
// QString::trimmed(), which would drop it.
TEST(TextInputTest, TrimmedTextDropsControlCharactersAndBlanksAtBothEnds)
{
    EXPECT_TRUE(TextLine(QStringLiteral(" \t \u0001")).trimmedText().isEmpty());
    EXPECT_EQ(TextLine(QStringLiteral("\t a b \r")).trimmedText(), QStringLiteral("a b"));
    EXPECT_EQ(TextLine(QStringLiteral("\u00a0x")).trimmedText(), QStringLiteral("\u00a0x"));
}

// A source whose steps fail on request, to watch what the input does.
class FailingContent : public Compare::ContentSource
{
public:
    // failingOpen counts from 1: 1 fails the first open, 2 the second and 0 none, as the counter
    // is raised before it is compared.
    FailingContent(const QByteArray& bytes, int failingOpen, bool failReplace)
        : m_bytes(bytes)
        , m_failingOpen(failingOpen)
        , m_failReplace(failReplace)
    { }
    QString displayName() const override { return QStringLiteral("failing.txt"); }
    qint64 length() const override { return m_bytes.size(); }
    std::unique_ptr<QIODevice> openInput() const override
    {
        if (++m_opens == m_failingOpen)
            throw Core::CoreFailure(QStringLiteral("Could not open 'failing.txt'"));
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    // The writer fills a separate buffer that m_bytes takes over only at the end, so an exception
    // from the writer or the requested failure leaves the old bytes.
    void replaceContent(const std::function<void(QIODevice&)>& write) override
    {
        QBuffer staging;
        staging.open(QIODevice::WriteOnly);
        write(staging);
        if (m_failReplace)
            throw Core::CoreFailure(QStringLiteral("Could not save 'failing.txt'"));
        m_bytes = staging.data();
    }
    QByteArray m_bytes;

private:
    // Mutable because openInput() is const yet has to count its calls.
    mutable int m_opens = 0;
    int m_failingOpen;
    bool m_failReplace;
};

// A stream whose reads fail, or that never ends (a file that grows while it is read).
class EndlessDevice : public QIODevice
{
public:
    explicit EndlessDevice(bool failing)
        : m_failing(failing)
    {
        open(QIODevice::ReadOnly);
    }
    // A sequential device has no fixed size to ask for, so a reader can find the end only by
    // reading.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        if (m_failing) {
            setErrorString(QStringLiteral("the disk went away"));
            // QIODevice takes -1 as an error; the text set before it is what errorString()
            // returns.
            return -1;
        }
        // Fills the whole request, so no read comes back short and the end is never reached.
        std::fill(data, data + size, 'x');
        data[size - 1] = '\n';
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool m_failing;
};

// The inherited length() reports 0 for the empty byte array while the stream has no end, so only a
// count of the bytes actually read can stop a reader.
class EndlessContent : public FailingContent
{
public:
    EndlessContent()
        : FailingContent(QByteArray(), 0, false)
    { }
    std::unique_ptr<QIODevice> openInput() const override
    {
        return std::make_unique<EndlessDevice>(false);
    }
};

// The first source fails on its second open, so the lines and the line ending must both come from
// one read. The other one fails at once, and that failure has to leave the constructor.
TEST(TextInputTest, ReadsItsSourceOnceAndFailuresPropagate)
{
    const auto once = std::make_shared<FailingContent>("a\r\nb", 2, false);
    const TextInput input(once, s_limit);
    EXPECT_EQ(textsOf(input), texts({"a", "b"})) << "the second open would have failed";
    EXPECT_EQ(input.lineEnding(), LineEnding::CRLF);
    EXPECT_THROW(TextInput(std::make_shared<FailingContent>("a\r\nb", 1, false), s_limit),
                 Core::CoreFailure);

    // The detector over a stream shows a read failure and falls back to the platform's ending.
    int reported = 0;
    Core::ProblemHook::install([&reported](std::exception_ptr) { ++reported; });
    EndlessDevice failing(true);
    const LineEnding ending = LineEndingDetector::detect(failing, QStringLiteral("UTF-8"));
    // Takes the hook out while the counter it refers to still exists; left installed, it would
    // hold a reference to a dead local.
    Core::ProblemHook::install({});
    EXPECT_EQ(reported, 1) << "the failure is shown";
    EXPECT_EQ(ending, LineEndingDetector::platformLineEnding());
}

// The limit is inclusive: 100 bytes pass with 100 and fail with 99 or 0. The 100 line feeds make
// 101 lines, as an empty line follows the last one. A negative limit is a wrong argument, not a
// failed read, hence the other exception type.
TEST(TextInputTest, ReadsAtMostTheByteLimit)
{
    const QByteArray bytes(100, '\n');
    EXPECT_EQ(TextInput(content(bytes), 100).lines().size(), 101) << "exactly the limit";
    EXPECT_EQ(
        TextInput(std::shared_ptr<Compare::ContentSource>(content(bytes)), bytes).lines().size(),
        101)
        << "bytes read by the caller";
    for (const qint64 limit : {qint64(0), qint64(99)}) {
        try {
            TextInput(content(bytes), limit);
            // Reached only if the constructor didn't throw; catching by hand lets the message be
            // checked.
            ADD_FAILURE() << "read beyond " << limit;
        } catch (const Core::CoreFailure& failure) {
            const QString message = failure.message();
            EXPECT_TRUE(message.contains(QLatin1String("test.txt"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::number(limit))) << message.toStdString();
        }
    }
    // A stream that never ends stops at the limit instead of filling the memory.
    EXPECT_THROW(TextInput(std::make_shared<EndlessContent>(), 1 << 22), Core::CoreFailure);
    EXPECT_THROW(TextInput(content(bytes), -1), Core::IllegalArgument);
}

// The source fails after the writer has finished, so the input has already handed over its whole
// text and must still stay dirty.
TEST(TextInputTest, AFailedSaveKeepsTheOldContentAndTheInputDirty)
{
    auto source = std::make_shared<FailingContent>("a\nb", 0, true);
    TextInput input(source, s_limit);
    input.markDirty();
    EXPECT_THROW(input.save(), Core::CoreFailure);
    EXPECT_TRUE(input.isDirty());
    EXPECT_EQ(source->m_bytes, QByteArray("a\nb"));

    // A character the file's charset cannot hold is refused, not written as '?'.
    auto latin1 = std::make_shared<MemoryContent>(QStringLiteral("l.txt"), "caf\xe9\n");
    TextInput narrow(latin1, s_limit);
    // The byte E9 before a line feed isn't valid UTF-8, so the input is ISO-8859-1, which has no
    // U+20AC.
    narrow.document().replace(0, 0, QStringLiteral("\u20ac"));
    EXPECT_THROW(narrow.save(), Core::CoreFailure);
    EXPECT_TRUE(narrow.isDirty());
    EXPECT_EQ(latin1->bytes(), QByteArray("caf\xe9\n"));
}

// Document offsets leave out the mark: replace(0, 3, "1") turns "one" into "1", and the saved file
// still starts with EF BB BF and keeps its CR LF endings.
TEST(TextInputTest, SavesAtomicallyToAFileThroughItsItem)
{
    const LocalTextFiles files;
    const Core::FileItem item = files.write(QStringLiteral("t.txt"), "\xef\xbb\xbfone\r\ntwo\r\n");
    TextInput input(item, s_limit);
    const auto* source = dynamic_cast<const Compare::FileItemContent*>(input.source().get());
    // Ends the test if the source is of another type, since the next line dereferences the
    // pointer.
    ASSERT_TRUE(source);
    EXPECT_EQ(source->item(), item);
    input.document().replace(0, 3, QStringLiteral("1"));
    EXPECT_TRUE(input.isDirty());
    input.save();
    EXPECT_FALSE(input.isDirty());
    EXPECT_EQ(files.read(QStringLiteral("t.txt")),
              QByteArray("\xef\xbb\xbf"
                         "1\r\ntwo\r\n"));
    EXPECT_EQ(TextInput(item, s_limit).lines().front().text(), QStringLiteral("1"))
        << "read afresh";

    // A save that fails after part of the text went out leaves the file whole: a long
    // ISO-8859-1 text whose last line gains a character that the charset can't hold.
    QByteArray latin1;
    // Each line is 10 bytes, so the text has 200000, below s_limit of 1048576. The final line feed
    // leaves an empty last line, the one that gains the character, so everything before it can be
    // encoded.
    for (int i = 0; i < 20000; ++i)
        latin1 += "caf\xe9 line\n";
    TextInput narrow(files.write(QStringLiteral("l.txt"), latin1), s_limit);
    ASSERT_EQ(narrow.charset(), QStringLiteral("ISO-8859-1"));
    SingleInputDocument& document = narrow.document();
    document.replace(document.length(), 0, QStringLiteral("\u20ac"));
    EXPECT_THROW(narrow.save(), Core::CoreFailure);
    EXPECT_TRUE(narrow.isDirty());
    EXPECT_EQ(files.read(QStringLiteral("l.txt")), latin1);
    EXPECT_EQ(files.files(), (QStringList {QStringLiteral("l.txt"), QStringLiteral("t.txt")}))
        << "no temporary file left behind";
}

// Makes 400 random edits to the document and to a plain QString and compares the two after each.
// The seed is fixed, so a failure can be repeated. A break counts as one character whatever its
// terminator: "ab\r\ncd\r\nef" has 10 bytes but a document length of 8.
TEST(SingleInputDocumentTest, EditsAnywhereChangeTheLinesAsTheTextShows)
{
    TextInput input(content("ab\r\ncd\r\nef"), s_limit);
    SingleInputDocument& document = input.document();
    EXPECT_EQ(&document, &input.document()) << "made once";
    EXPECT_EQ(document.text(), QStringLiteral("ab\ncd\nef"));
    // Fetched before the first edit, so the checks show that this same object follows the edits.
    QTextDocument* mirror = document.textDocument();

    QString expected = document.text();
    std::mt19937 random(5);
    // With both break characters in it, an insert can hold "\r\n", "\r\r" or a lone CR.
    const QString alphabet = QStringLiteral("xy\n\r");
    for (int step = 0; step < 400; ++step) {
        const int length = int(expected.size());
        const int offset = std::uniform_int_distribution<int>(0, length)(random);
        // Takes at most 4 characters and stays within the text: at offset 6 of 8 the most is 2.
        const int count
            = std::uniform_int_distribution<int>(0, std::min(4, length - offset))(random);
        QString insert;
        for (int i = std::uniform_int_distribution<int>(0, 3)(random); i > 0; --i)
            insert += alphabet[std::uniform_int_distribution<int>(0, 3)(random)];
        document.replace(offset, count, insert);
        // The document turns the breaks of an insert into "\n", so the plain copy needs the
        // normalized text to stay equal.
        expected.replace(offset, count, TextDocument::normalizeLineBreaks(insert));
        ASSERT_EQ(document.text(), expected);
        for (int at = 0; at < int(expected.size()); ++at)
            ASSERT_EQ(document.charAt(at), expected[at]) << at;
        ASSERT_EQ(QStringList(textsOf(input)).join(u'\n'), expected);
        ASSERT_EQ(mirror->toPlainText(), expected);
        ASSERT_EQ(document.numberOfLines(), int(input.lines().size()));
        // The mirror's line breaks hold the endings the lines have.
        QTextBlock line = mirror->firstBlock();
        for (const TextLine& held : input.lines()) {
            ASSERT_EQ(document.endingOf(line), held.ending());
            line = line.next();
        }
    }
    EXPECT_TRUE(input.isDirty());
    // Breaks added by the edits take the input's own ending, so every "\n" comes out as CR LF.
    EXPECT_EQ(saved(input), expected.toUtf8().replace("\n", "\r\n"));
    EXPECT_THROW(document.store().setText(QString()), Core::IllegalArgument);
    EXPECT_THROW(document.replace(0, document.length() + 1, QString()), Core::IllegalArgument);
}

// Four breaks give five lines; the last has no break after it and so no ending, hence the nullopt.
// The input's own ending is CR LF, the first one found.
TEST(SingleInputDocumentTest, TheMirrorsLineBreaksHoldTheLinesEndings)
{
    TextInput input(content("a\r\nb\nc\rd\r\n"), s_limit);
    SingleInputDocument& document = input.document();
    QTextDocument* mirror = document.textDocument();
    EXPECT_EQ(mirror->toPlainText(), QStringLiteral("a\nb\nc\nd\n"));
    std::vector<std::optional<LineEnding>> endings;
    for (QTextBlock line = mirror->firstBlock(); line.isValid(); line = line.next())
        endings.push_back(document.endingOf(line));
    EXPECT_EQ(
        endings,
        (std::vector<std::optional<LineEnding>> {LineEnding::CRLF, LineEnding::LF, LineEnding::CR,
                                                 LineEnding::CRLF, std::nullopt}));
    // A break of the input's own ending carries nothing.
    EXPECT_FALSE(mirror->findBlockByNumber(1).charFormat().hasProperty(
        SingleInputDocument::ENDING_PROPERTY));
    // An ending put into a format can be read back from it, while a format made without one stands
    // for the input's CR LF.
    EXPECT_EQ(document.endingOfBreak(document.breakFormat(LineEnding::CR)), LineEnding::CR);
    EXPECT_EQ(document.endingOfBreak(document.breakFormat(std::nullopt)), LineEnding::CRLF);
    EXPECT_EQ(saved(input), QByteArray("a\r\nb\nc\rd\r\n"));
}

// Names that don't fit throw instead of giving a default: windows-1252 has no byte order mark to
// return, and NEL names none of the endings.
TEST(TextInputTest, CharsetNamesAndEnumerations)
{
    EXPECT_THROW(CharsetSniffer::byteOrderMark(QStringLiteral("windows-1252")),
                 Core::IllegalArgument);
    EXPECT_EQ(lineEndingNamed(QStringLiteral("CR")), LineEnding::CR);
    EXPECT_THROW(lineEndingNamed(QStringLiteral("NEL")), Core::IllegalArgument);
    EXPECT_EQ(separator(LineEnding::CRLF), QStringLiteral("\r\n"));
    EXPECT_FALSE(label(LineEnding::LF).isEmpty());
}

} // namespace
} // namespace Kelvane::Text
