/*
 * Feeds bytes to the text reader and the archive reader and compares the tree they build, mostly
 * as a one-line shape. A read that breaks off gives back both a failure and the nodes made so far,
 * so many tests check the two together; an archive that cannot be opened, or that lacks the model
 * entry, makes the reader throw instead. Text goes in through memory buffers. Archives are zipped
 * by the builder, or put together byte by byte where the entry has to be huge. The limits on
 * depth, nodes and content are taken from ReadLimits, so those tests follow a change of the
 * limits.
 */
#include "modelbuilder.h"
#include "modeltesting.h"

#include <differs/blockdiagram/model/archivemodelreader.h>
#include <differs/blockdiagram/model/modelformat.h>
#include <differs/blockdiagram/model/textmodelreader.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>
#include <core/services/text/parseproblem.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QStringEncoder>

#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::ModelBuilder;
using Testing::ModelFiles;

// The shape of a tree in one line: a section as name{children}, a leaf as key=value, the
// root as its children alone.
QString shapeOf(const Core::TreeNode& node)
{
    // Recurses into sections and tells a leaf by its class, not by its lack of children: an empty
    // section prints as B{}, a leaf as K=v. Names and values go in as they are, so quotes kept in
    // a value show up in the shape.
    QStringList parts;
    for (const auto& child : node.children()) {
        if (const auto* leaf = dynamic_cast<const Core::KeyValueLeaf*>(child.get()))
            parts.append(leaf->name() + QLatin1Char('=') + leaf->value());
        else
            parts.append(child->name() + QLatin1Char('{') + shapeOf(*child) + QLatin1Char('}'));
    }
    return parts.join(QLatin1Char(','));
}

ModelRead readText(const QByteArray& bytes)
{
    // The reader takes a function that opens the input, not an open device. Each call makes a
    // fresh buffer at its start, and the lambda holds its own copy of the bytes. The path serves
    // as the name in messages, as in "/models/test.mdl:7:".
    return TextModelReader::read(
        [bytes] {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(buffer));
        },
        QStringLiteral("/models/test.mdl"));
}

// Unlike the text reader, this one is given an open device, which has to outlive the call.
ModelRead readArchive(const QByteArray& archiveBytes)
{
    QBuffer buffer;
    buffer.setData(archiveBytes);
    buffer.open(QIODevice::ReadOnly);
    return ArchiveModelReader::read(buffer, QStringLiteral("/models/test.slx"));
}

QByteArray zipped(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    // The archive goes through a file because the builder writes to a path. The whole content is
    // read back before files and file are destroyed.
    ModelFiles files;
    ModelBuilder::writeArchive(files.path(QStringLiteral("a.slx")), entries);
    QFile file(files.path(QStringLiteral("a.slx")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray modelEntry(const QByteArray& xml)
{
    return zipped({{QString(ModelFormat::MODEL_ENTRY_NAME), xml}});
}

// Opens up the stored failure, which must not be null: rethrowing a null exception_ptr is
// undefined. A failure of another type passes through the catch and fails the test. The problem is
// copied into holder, so the caller can go on using its own variable after the call.
const Core::ParseProblem& problemOf(const ModelRead& read, Core::ParseProblem& holder)
{
    try {
        std::rethrow_exception(read.failure);
    } catch (const Core::ParseProblem& problem) {
        holder = problem;
    }
    return holder;
}

// The peak resident memory since the last forgetPeakMemory, where the system can forget it
// (else since the start). Unused in a build with the address sanitizer, where the figure
// means nothing.
[[maybe_unused]] long peakMemoryKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The line looks like "VmHWM:   1234 kB". mid(6) cuts the label, trimmed the blanks
            // around the rest, and the first piece before a blank is the number, 1234.
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    // Reached where there is no such file or line. On Linux ru_maxrss is in kilobytes too.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Earlier tests of the same process may have used more memory than the one measured.
[[maybe_unused]] void forgetPeakMemory()
{
    // Writing 5 here sets the recorded peak back to the present use. QFile buffers the write, so
    // it takes effect when clear is destroyed at the end of the function. Where the file cannot be
    // opened, the old peak stands.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// --- Text form ---------------------------------------------------------------------------------

struct TextCase
{
    // Shown by SCOPED_TRACE when a case fails, so it should tell the cases apart.
    const char* name;
    const char* text;
    const char* shape;
};

TEST(TextModelReaderTest, ReadsLinesIntoSectionsAndLeaves)
{
    // Quotes stay part of a value, so Name "m" gives Name="m" with the quotes. A line of one word
    // serves as both key and value. The first surplus close ends the read quietly and drops the
    // rest; the failure for a second one has a test of its own. Reaching the end with sections
    // open is no failure either.
    const std::vector<TextCase> cases = {
        {"blank, comment and tab-indented lines", "Model {\n\n  # a note\n\tName\t\"m\"\n\n}\n",
         "Model{Name=\"m\"}"},
        {"quoted name with a blank", "Name  \"a b\"\n", "Name=\"a b\""},
        {"trailing blanks dropped, inner ones kept", "Key a  b \t \n", "Key=a  b"},
        {"continuation lines join the quoted pieces", "Name \"ab\"\n\"cd\"\n  \"ef\"\n",
         "Name=\"abcdef\""},
        {"a one-word line", "Word\n", "W=W"},
        {"unclosed sections keep their nodes", "A {\nB {\nK v\n", "A{B{K=v}}"},
        {"closing and nesting", "A {\nB {\n}\nC {\n}\n}\nD 1\n", "A{B{},C{}},D=1"},
        {"CR, LF and CR LF end lines", "A {\r\nK v\rL w\n}", "A{K=v,L=w}"},
        {"'#' inside a line is text", "K a#b\n", "K=a#b"},
        {"a close at the top level drops what follows", "K v\n}\nL w\nS {\n}\n", "K=v"},
        {"any key opens a section", "=== {\nK v\n}\n", "==={K=v}"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelRead read = readText(QByteArray(c.text));
        // Every case here is a read that ends without a failure, even those with unclosed sections
        // or a surplus close.
        EXPECT_FALSE(read.failure);
        EXPECT_EQ(shapeOf(*read.root), QString::fromUtf8(c.shape));
    }
}

TEST(TextModelReaderTest, ManyContinuationLinesJoinIntoOneValue)
{
    // Read in time linear in the pieces (bench/modelstats_generate.py --continuations); here
    // the value alone is checked, also when the read stops inside a later section.
    QByteArray text = "A {\n  Text \"start\"\n";
    // The opening quote alone: the quotes between two pieces vanish when they are joined, so the
    // expected value gets its closing quote after the loop.
    QString expected = QStringLiteral("\"start");
    for (int i = 0; i < 20000; ++i) {
        text += "  \"" + QByteArray::number(i % 10) + "\"\n";
        // True for i = 0, 5000, 10000 and 15000. A note or an empty line between two pieces must
        // not end the value.
        if (i % 5000 == 0)
            text += "  # a note between the pieces\n\n";
        expected += QString::number(i % 10);
    }
    expected += QLatin1Char('"');
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        // The first brace closes A. In the stopped case the second is a surplus close at the top
        // level, and the third makes the read fail, so a failure is expected in that case alone.
        const ModelRead read = readText(text + (stopped ? "}\n}\n}\n" : "}\n"));
        EXPECT_EQ(bool(read.failure), stopped);
        ASSERT_EQ(read.root->children().size(), 1u);
        // The first child of the root is A and its first child the Text leaf. The cast gives null
        // if that node is no leaf, which the next check catches.
        const auto* leaf = dynamic_cast<const Core::KeyValueLeaf*>(
            read.root->children()[0]->children()[0].get());
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->value(), expected);
    }
}

TEST(TextModelReaderTest, ManyShortLinesStopTheReadAtTheNodeLimit)
{
    // Four bytes a line, far below the content limit, but every line a node of the tree.
    const QByteArray lines = QByteArray("Model {\n")
        + QByteArray("a 1\n").repeated(qsizetype(ReadLimits::MAX_TREE_NODES));
    const ModelRead read = readText(lines);
    ASSERT_TRUE(read.failure);
    Core::ParseProblem problem(QString {});
    EXPECT_TRUE(problemOf(read, problem).message().contains(ReadLimits::tooManyNodesText()))
        << problem.message().toStdString();
    EXPECT_EQ(problem.lineNumber(), ReadLimits::MAX_TREE_NODES + 1);
}

TEST(TextModelReaderTest, AFailureAtLineSevenKeepsTheLinesBefore)
{
    const QByteArray text = "A {\nB {\n}\n}\nC {\n}\n\"orphan\"\nD 4\n";
    const ModelRead read = readText(text);
    EXPECT_EQ(shapeOf(*read.root), QStringLiteral("A{B{}},C{}"));
    ASSERT_TRUE(read.failure);
    Core::ParseProblem problem(QString {});
    // This call also fills problem, which the check below relies on.
    EXPECT_EQ(problemOf(read, problem).lineNumber(), 7);
    EXPECT_TRUE(problem.message().startsWith(QStringLiteral("/models/test.mdl:7:")))
        << problem.message().toStdString();

    // The document keeps the read and says where it stopped, as its first problem (the second:
    // the lines read hold no model).
    ModelFiles files;
    const auto document = files.openText(QStringLiteral("broken.mdl"), text);
    ASSERT_EQ(document->problems().size(), 2u) << Testing::problemText(*document).toStdString();
    EXPECT_TRUE(document->isIncomplete());
    // Looked for anywhere in the message, as the file's directory stands before its name.
    EXPECT_TRUE(document->problems().front().message().contains(QStringLiteral("broken.mdl:7:")));
    EXPECT_EQ(document->problems().front().element(), document.get());
}

TEST(TextModelReaderTest, ASecondCloseAtTheTopLevelFails)
{
    const ModelRead read = readText("K v\n}\n}\n");
    EXPECT_EQ(shapeOf(*read.root), QStringLiteral("K=v"));
    Core::ParseProblem problem(QString {});
    EXPECT_EQ(problemOf(read, problem).lineNumber(), 3);
}

TEST(TextModelReaderTest, ChoosesTheCharset)
{
    struct CharsetCase
    {
        const char* name;
        QByteArray bytes;
        QString value;
    };
    // The encoder keeps state and puts the byte-order mark before its first output, so it is used
    // for one case only.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    // In the two cases of last bytes, the input ends in the middle of a UTF-8 sequence: e9 and e2
    // 82 are valid beginnings of three bytes. A check that waits for more bytes would miss them;
    // the whole text has to fall back to Windows-1252, where e2 82 are two characters.
    const std::vector<CharsetCase> cases = {
        {"UTF-8", "K \"\xc3\xa9\"\n", QStringLiteral("\"\u00e9\"")},
        {"not UTF-8: Windows-1252", "K \"\xe9\x80\"\n", QStringLiteral("\"\u00e9\u20ac\"")},
        {"not UTF-8 in the last byte alone", "K a\xe9", QStringLiteral("a\u00e9")},
        {"not UTF-8 in the last bytes alone", "K a\xe2\x82", QStringLiteral("a\u00e2\u201a")},
        {"a byte-order mark", utf16(QStringLiteral("K \"\u65e5\"\n")),
         QStringLiteral("\"\u65e5\"")},
        {"the charset the model records",
         "SavedCharacterEncoding \"Shift_JIS\"\nK \"\x93\xfa\x96\x7b\"\n",
         QStringLiteral("\"\u65e5\u672c\"")},
    };
    for (const CharsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelRead read = readText(c.bytes);
        EXPECT_FALSE(read.failure);
        // Looked up by name, since in the last case the charset leaf comes before it.
        const Core::TreeNode* leaf = read.root->child(QStringLiteral("K"));
        ASSERT_NE(leaf, nullptr) << shapeOf(*read.root).toStdString();
        // A plain static_cast is enough: K has a value on its line in each of the inputs, and the
        // null check comes before.
        EXPECT_EQ(static_cast<const Core::KeyValueLeaf*>(leaf)->value(), c.value);
    }
}

TEST(TextModelReaderTest, DeepNestingStopsTheRead)
{
    // Each line opens one section inside the one before, so line n asks for depth n and the first
    // refused is on line MAX_SECTION_DEPTH + 1.
    const ModelRead read = readText(QByteArray("A {\n").repeated(300000));
    ASSERT_TRUE(read.failure);
    Core::ParseProblem problem(QString {});
    EXPECT_EQ(problemOf(read, problem).lineNumber(), ReadLimits::MAX_SECTION_DEPTH + 1);
    int depth = 0;
    // Goes down by first children in a loop. Each node has one child at most, so the number of
    // steps is the depth of the tree that was kept.
    for (const Core::TreeNode* node = read.root.get(); !node->children().empty();
         node = node->children().front().get())
        ++depth;
    EXPECT_EQ(depth, ReadLimits::MAX_SECTION_DEPTH);
}

// --- Archive form ------------------------------------------------------------------------------

TEST(ArchiveModelReaderTest, AttributesComeBeforeChildSections)
{
    // Y stands before the P elements in the XML and keeps that place, while the attributes a and b
    // come ahead of it. The P elements become leaves named by their Name attribute.
    const ModelRead read = readArchive(
        modelEntry("<?xml version=\"1.0\"?><ModelInformation Version=\"1.0\">"
                   "<X a=\"1\" b=\"2\"><Y/><P Name=\"k\">v</P><P Name=\"t\">two\nlines</P></X>"
                   "</ModelInformation>"));
    EXPECT_FALSE(read.failure);
    // Neither ModelInformation nor its Version shows up in the tree. The line break inside the
    // last value comes back as a backslash and an n, as shapeOf does no escaping itself.
    EXPECT_EQ(shapeOf(*read.root), QStringLiteral("X{a=1,b=2,Y{},k=v,t=two\\nlines}"));
}

TEST(ArchiveModelReaderTest, AMissingEntryIsRefused)
{
    // A sound zip archive with some other entry, so the refusal can come from the missing name
    // alone.
    const QByteArray archive
        = zipped({{QStringLiteral("simulink/systems/system_root.xml"), QByteArray("<System/>")}});
    try {
        readArchive(archive);
        FAIL() << "read an archive without the model entry";
    } catch (const Core::IllegalArgument& refused) {
        // The message has to end with the entry that was looked for. A refusal is thrown to the
        // caller, not stored in a ModelRead.
        EXPECT_TRUE(Core::failureMessage(refused).endsWith(ModelFormat::MODEL_ENTRY_NAME));
    }
}

TEST(ArchiveModelReaderTest, NotAnArchiveFails)
{
    // Text-form bytes given to the archive reader: with no archive to open there is no partial
    // tree to return, so the failure is thrown.
    EXPECT_THROW(readArchive("Model {\n}\n"), Core::CoreFailure);
}

TEST(ArchiveModelReaderTest, ASyntaxErrorKeepsTheNodesBefore)
{
    // </B> arrives while C is still open. Both B and C were begun before that, so they stay in the
    // tree, empty, next to the complete A.
    const ModelRead read = readArchive(
        modelEntry("<ModelInformation><A><P Name=\"k\">v</P></A><B><C></B></ModelInformation>"));
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(shapeOf(*read.root), QStringLiteral("A{k=v},B{C{}}"));
}

TEST(ArchiveModelReaderTest, ADocumentTypeStopsTheReadBeforeAnyText)
{
    QFile secret(QStringLiteral("/etc/hostname"));
    // One entity refers to a file and one carries its text inline. Had either been expanded, the
    // text would show in the Name leaf.
    const ModelRead read = readArchive(modelEntry(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE m [<!ENTITY secret SYSTEM \"file:///etc/hostname\"><!ENTITY x \"inner\">]>\n"
        "<ModelInformation><Model><P Name=\"Name\">&secret;&x;</P></Model></ModelInformation>"));
    ASSERT_TRUE(read.failure);
    // Not even Model is there: the document type comes ahead of the first element, and the read
    // ends at it.
    EXPECT_TRUE(read.root->children().empty()) << shapeOf(*read.root).toStdString();
}

TEST(ArchiveModelReaderTest, DeepNestingStopsTheRead)
{
    // None of the elements is closed. ModelInformation makes no node, so the depth counted below
    // is that of the S elements.
    const ModelRead read
        = readArchive(modelEntry("<ModelInformation>" + QByteArray("<S>").repeated(300000) + "x"));
    ASSERT_TRUE(read.failure);
    int depth = 0;
    for (const Core::TreeNode* node = read.root.get(); !node->children().empty();
         node = node->children().front().get())
        ++depth;
    EXPECT_EQ(depth, ReadLimits::MAX_SECTION_DEPTH);
}

// A zip archive of one deflated entry that inflates to `repeats` copies of a 1 MiB block
// between a head and a tail, written by hand: every block is deflated once, after a full
// flush, and its bytes repeated, so that a huge entry costs no time to make.
QByteArray inflatingArchive(const QByteArray& head, const QByteArray& block, int repeats,
                            const QByteArray& tail)
{
    z_stream stream {};
    // Negative window bits give a raw deflate stream without the zlib header and trailer, which is
    // the form a zip entry holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The pieces share one stream, so the calls have to be made in the order of the content. The
    // output has room for the worst case and 64 bytes more, so one deflate call takes the whole
    // input, and the unused end is cut off.
    auto deflatePiece = [&stream](const QByteArray& input, int flush) {
        QByteArray output(int(deflateBound(&stream, uLong(input.size())) + 64), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = uInt(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = uInt(output.size());
        deflate(&stream, flush);
        output.truncate(output.size() - qsizetype(stream.avail_out));
        return output;
    };
    // A full flush ends on a byte boundary and forgets the earlier input. The deflated block
    // therefore refers to nothing before it and can be repeated at will. Z_FINISH marks the end of
    // the stream, so the tail must come last.
    const QByteArray deflatedHead = deflatePiece(head, Z_FULL_FLUSH);
    const QByteArray deflatedBlock = deflatePiece(block, Z_FULL_FLUSH);
    const QByteArray deflatedTail = deflatePiece(tail, Z_FINISH);
    deflateEnd(&stream);

    auto crcOf = [](const QByteArray& bytes) {
        return crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    };
    // crc32_combine gives the checksum of two joined pieces from their checksums and the length of
    // the second. Combining head, repeated blocks and tail in that order yields the checksum of
    // the full content without producing it.
    uLong crc = crcOf(head);
    const uLong blockCrc = crcOf(block);
    for (int i = 0; i < repeats; ++i)
        crc = crc32_combine(crc, blockCrc, block.size());
    crc = crc32_combine(crc, crcOf(tail), tail.size());
    // Widened before the product: 2048 blocks of 1 MiB are 2147483648 bytes, one more than an int
    // can hold.
    const quint64 size
        = quint64(head.size()) + quint64(block.size()) * quint64(repeats) + quint64(tail.size());
    const quint64 compressed = quint64(deflatedHead.size())
        + quint64(deflatedBlock.size()) * quint64(repeats) + quint64(deflatedTail.size());

    const QByteArray name
        = QByteArray(ModelFormat::MODEL_ENTRY_NAME.data(), ModelFormat::MODEL_ENTRY_NAME.size());
    QByteArray zip;
    // Low byte first, as zip wants it: 0x0403 is written as 03 04.
    auto put16 = [&zip](quint32 value) {
        zip.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    };
    // Two halves, the low one first. Just the low 32 bits are written, so sizes and offsets have
    // to stay below 4 GiB.
    auto put32 = [&put16](quint64 value) {
        put16(quint32(value & 0xffff));
        put16(quint32((value >> 16) & 0xffff));
    };
    // The header before the entry's data. Checksum and sizes stand ahead of the data here, which
    // is why they are worked out before the first byte is written.
    put32(0x04034b50);
    put16(20);
    put16(0);
    // Method 8 is deflate, matching the raw stream. The directory record below has to name the
    // same method, checksum and sizes.
    put16(8);
    put16(0);
    put16(0x21);
    put32(crc);
    put32(compressed);
    put32(size);
    put16(quint32(name.size()));
    put16(0);
    zip.append(name).append(deflatedHead);
    for (int i = 0; i < repeats; ++i)
        zip.append(deflatedBlock);
    zip.append(deflatedTail);
    // Taken before the first byte of the directory, as the closing record has to say where the
    // directory starts.
    const quint64 directory = quint64(zip.size());
    put32(0x02014b50);
    put16(20);
    put16(20);
    put16(0);
    put16(8);
    put16(0);
    put16(0x21);
    put32(crc);
    put32(compressed);
    put32(size);
    put16(quint32(name.size()));
    put16(0);
    put16(0);
    put16(0);
    put16(0);
    put32(0);
    // Offset of the entry's header: 0, because the entry opens the archive.
    put32(0);
    zip.append(name);
    // Measured after the name and before the closing record, so it covers the directory record
    // alone.
    const quint64 directorySize = quint64(zip.size()) - directory;
    put32(0x06054b50);
    put16(0);
    put16(0);
    // One entry on this disk, and below it one in total. Directory size and offset follow in that
    // order.
    put16(1);
    put16(1);
    put32(directorySize);
    put32(directory);
    put16(0);
    return zip;
}

TEST(ArchiveModelReaderTest, AnEntryInflatingToTwoGigabytesStopsAtTheCap)
{
#if !defined(__SANITIZE_ADDRESS__)
    // Before the archive is made, so that the peak checked at the end belongs to this test. The
    // bound is 200 MiB, about a tenth of the entry's 2 GiB, which a reader that inflated the whole
    // entry first would exceed.
    forgetPeakMemory();
#endif
    // Elements that make no node, with long runs of blanks between them.
    const QByteArray element("<ModelInformation/>" + QByteArray(16 * 1024 - 19, ' '));
    // 1048576 / 16384 = 64 copies fill the block exactly. The padding below keeps it at 1 MiB if
    // the element's size is changed to one that does not divide it.
    QByteArray block = element.repeated(qsizetype(1 << 20) / element.size());
    block.append(QByteArray((1 << 20) - block.size(), ' '));
    // The tail closes what the head opened, so the XML is well formed and just the size can stop
    // the read.
    const QByteArray archive = inflatingArchive("<?xml version=\"1.0\"?><ModelInformation><Model>",
                                                block, 2048, "</Model></ModelInformation>");
    const ModelRead read = readArchive(archive);
    ASSERT_TRUE(read.failure);
    Core::ParseProblem problem(QString {});
    EXPECT_TRUE(
        problemOf(read, problem).message().contains(QString::number(ReadLimits::MAX_CONTENT_BYTES)))
        << problem.message().toStdString();
    // Model was begun before the cap was reached, and the repeated elements left no trace in it.
    EXPECT_EQ(shapeOf(*read.root), QStringLiteral("Model{}"));
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory in quarantine, so the peak says nothing there.
    EXPECT_LT(peakMemoryKilobytes(), 200 * 1024);
#endif
}

TEST(ArchiveModelReaderTest, ManyNodesStopTheReadAtTheNodeLimit)
{
    // Empty elements of four bytes each: far below the content limit, but every one a node.
    const QByteArray element("<X/>");
    const QByteArray block = element.repeated((qsizetype(1) << 20) / element.size());
    // A block holds 1048576 / 4 = 262144 elements. The division rounds down, and the 1 added makes
    // sure the elements outnumber the limit: for a limit of 1000000 it would be 3 + 1 = 4 blocks
    // with 1048576 elements.
    const int repeats = int(ReadLimits::MAX_TREE_NODES / (block.size() / element.size())) + 1;
    const QByteArray archive = inflatingArchive("<?xml version=\"1.0\"?><ModelInformation><Model>",
                                                block, repeats, "</Model></ModelInformation>");
    const ModelRead read = readArchive(archive);
    ASSERT_TRUE(read.failure);
    Core::ParseProblem problem(QString {});
    EXPECT_TRUE(problemOf(read, problem).message().contains(ReadLimits::tooManyNodesText()))
        << problem.message().toStdString();
    const Core::TreeNode* model = read.root->child(QStringLiteral("Model"));
    ASSERT_NE(model, nullptr);
    // Model takes up one node of the limit itself, which leaves one less for its children.
    EXPECT_EQ(qint64(model->children().size()), ReadLimits::MAX_TREE_NODES - 1);
}

TEST(ArchiveModelReaderTest, AValueOverTheLimitStopsTheRead)
{
    // A single value of 80 blocks of 1 MiB, 83886080 bytes, with no markup inside, so it is its
    // length and not the number of nodes that stops the read.
    const QByteArray archive
        = inflatingArchive("<?xml version=\"1.0\"?><ModelInformation><Model><P Name=\"k\">",
                           QByteArray(1 << 20, 'v'), 80, "</P></Model></ModelInformation>");
    const ModelRead read = readArchive(archive);
    ASSERT_TRUE(read.failure);
    // The value is dropped whole: no leaf k with a shortened text stays in Model.
    EXPECT_EQ(shapeOf(*read.root), QStringLiteral("Model{}"));
}

} // namespace
} // namespace Kelvane::BlockDiagram
