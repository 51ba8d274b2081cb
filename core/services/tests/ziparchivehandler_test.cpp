/*
 * Builds small zip archives and checks what ZipArchiveHandler answers about them through stat,
 * listing and content. An archive is written into a temporary file and wrapped in a LinkEntry,
 * which stands for the container; the handler is then asked about paths inside it. Damaged
 * archives are made by patching the bytes of a valid one and storing the result as a new file. The
 * fixture holds the temporary folder, the handler and a monitor, and gtest makes a new fixture for
 * each test, so no handler state passes from one test to the next.
 */
#include "ziptesting.h"

#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/linkentry.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>
#include <core/services/vfs/ziparchivehandler.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;
using Testing::Member;
using Testing::writeZip;

class ZipArchiveHandlerTest : public testing::Test
{
protected:
    // The archive as a container's content: a temporary file.
    std::shared_ptr<StreamEntry> archive(const std::vector<Member>& members)
    {
        auto file = m_folder.newTempFile();
        writeZip(file->path(), members);
        // 42'000 is the time of the container itself. The root of the archive has no entry to take
        // a time from, so the tests expect this value there.
        return std::make_shared<LinkEntry>(42'000, file);
    }
    // Takes the bytes as they are, for archives that writeZip would not produce. The output is
    // committed before the entry is made, so the handler is given a finished file.
    std::shared_ptr<StreamEntry> archiveOfBytes(const QByteArray& bytes)
    {
        auto file = m_folder.newTempFile();
        auto output = file->openOutput();
        output->write(bytes);
        output->commit();
        return std::make_shared<LinkEntry>(42'000, file);
    }
    QByteArray bytesOf(StreamEntry& entry) { return entry.openInput()->readAll(); }

    // Declared before m_folder, whose path is built from it. Members are destroyed in reverse
    // order, so the directory outlives the folder inside it.
    QTemporaryDir m_scratch;
    TempFolder m_folder {m_scratch.filePath(u"temp"_s)};
    ZipArchiveHandler m_handler;
    ProgressMonitor& m_monitor = NoProgress::instance();
};

TEST_F(ZipArchiveHandlerTest, AFolderImpliedByItsEntries)
{
    // The one stored name is "a/b": the root and "a" exist merely as its prefixes, so what is said
    // about them has to be derived.
    const auto content = archive({{"a/b", "bee"}});
    const auto root = m_handler.stat(*content, u""_s, m_monitor);
    EXPECT_TRUE(root->isFolder());
    EXPECT_EQ(root->time(), 42'000);
    const auto a = m_handler.stat(*content, u"a"_s, m_monitor);
    EXPECT_TRUE(a->isFolder());
    // A folder has no size, which is reported as -1 rather than 0, the size of an empty file.
    EXPECT_EQ(a->size(), -1);
    EXPECT_EQ(m_handler.listing(*content, u""_s, m_monitor)->folderNames(), QStringList {u"a"_s});
    const auto inA = m_handler.listing(*content, u"a"_s, m_monitor);
    EXPECT_EQ(inA->fileNames(), QStringList {u"b"_s});
    // No entry "a/" is stored, so there is no time to report. The container's time is used for the
    // root, not for folders below it.
    EXPECT_EQ(inA->time(), 0);
    const auto b = m_handler.stat(*content, u"a/b"_s, m_monitor);
    EXPECT_TRUE(b->isFile());
    EXPECT_EQ(b->size(), 3);
    EXPECT_EQ(b->time(), 1'600'000'000'000);
    EXPECT_EQ(bytesOf(*m_handler.content(*content, u"a/b"_s, m_monitor)), "bee");
}

TEST_F(ZipArchiveHandlerTest, AFolderWithAnEntryOfItsOwn)
{
    // The third value is the time in seconds. The handler reports milliseconds, so 1'500'000'000
    // is expected back as 1'500'000'000'000. The folder "c" is again implied, this time below a
    // folder that has an entry.
    const auto content = archive({{"a/", {}, 1'500'000'000}, {"a/b", "bee"}, {"a/c/d", "x"}});
    const auto a = m_handler.stat(*content, u"a"_s, m_monitor);
    EXPECT_TRUE(a->isFolder());
    EXPECT_EQ(a->time(), 1'500'000'000'000);
    const auto inA = m_handler.listing(*content, u"a"_s, m_monitor);
    EXPECT_EQ(inA->fileNames(), QStringList {u"b"_s});
    EXPECT_EQ(inA->folderNames(), QStringList {u"c"_s});
    EXPECT_EQ(inA->time(), 1'500'000'000'000);
}

TEST_F(ZipArchiveHandlerTest, ANameThatIsBothAFileAndAPrefix)
{
    // Without an entry "x/" the file wins over the folder that "x/y" implies. With one, as in the
    // second archive, the folder wins although the file is stored before it.
    const auto fileFirst = archive({{"x", "file"}, {"x/y", "below"}});
    EXPECT_TRUE(m_handler.stat(*fileFirst, u"x"_s, m_monitor)->isFile());
    const auto withFolder = archive({{"x", "file"}, {"x/", {}}, {"x/y", "below"}});
    EXPECT_TRUE(m_handler.stat(*withFolder, u"x"_s, m_monitor)->isFolder());
}

TEST_F(ZipArchiveHandlerTest, RootListingMissingEntriesAndAnEmptyArchive)
{
    const auto content = archive({{"top.txt", "2"}, {"d/e.txt", "3"}});
    const auto root = m_handler.listing(*content, u""_s, m_monitor);
    EXPECT_EQ(root->fileNames(), (QStringList {u"top.txt"_s}));
    EXPECT_EQ(root->folderNames(), QStringList {u"d"_s});
    // A name the archive does not hold is said to be missing, not unreadable.
    for (const QString& missing : {u"nope"_s, u"d/nope"_s, u"doc"_s}) {
        // The names miss in different ways: "nope" has no likeness in the archive, "d/nope" lies
        // in a folder that exists, and "doc" merely begins with the name of that folder, which a
        // careless prefix search would take for a match.
        SCOPED_TRACE(missing.toStdString());
        for (const bool bytes : {false, true}) {
            try {
                if (bytes)
                    m_handler.content(*content, missing, m_monitor);
                else
                    m_handler.stat(*content, missing, m_monitor);
                ADD_FAILURE() << "found";
            } catch (const CoreFailure& failure) {
                EXPECT_TRUE(failure.message().contains(u"holds no entry '"_s + missing + u"'"_s))
                    << failure.what();
                EXPECT_FALSE(failure.message().contains(u"could not be read"_s)) << failure.what();
            }
        }
    }
    // The folder exists, but it has no bytes to give, so asking for its content fails as well.
    EXPECT_THROW(m_handler.content(*content, u"d"_s, m_monitor), CoreFailure);

    // The end-of-archive record alone: an archive without entries.
    const auto empty = archiveOfBytes(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    // Four signature bytes and 18 zeros make the 22 bytes of a record without a comment. Not even
    // the root can be asked for in such an archive; it fails just as a file that is no archive
    // does.
    EXPECT_THROW(m_handler.stat(*empty, u""_s, m_monitor), CoreFailure);
    EXPECT_THROW(m_handler.stat(*archiveOfBytes("not an archive"), u""_s, m_monitor), CoreFailure);
}

TEST_F(ZipArchiveHandlerTest, LargeEntriesGoToTemporaryFiles)
{
    // One byte over the limit is the smallest size that goes to disk. The single 'q' among the
    // equal bytes lets the comparison below notice a block that is lost or misplaced.
    QByteArray big(ZipArchiveHandler::MEMORY_LIMIT + 1, 'z');
    big[12345] = 'q';
    const auto content = archive({{"big.bin", big}, {"small.bin", "s"}});
    const auto large = m_handler.content(*content, u"big.bin"_s, m_monitor);
    // Weight stands for memory: an entry kept on disk weighs nothing, while the one-byte entry
    // below weighs 17, more than its bytes alone.
    EXPECT_EQ(large->weight(), 0);
    EXPECT_EQ(large->length(), big.size());
    EXPECT_EQ(bytesOf(*large), big);
    EXPECT_EQ(m_handler.content(*content, u"small.bin"_s, m_monitor)->weight(), 17);
}

// Rewrites the uncompressed size that the archive declares for its one entry.
QByteArray withDeclaredSize(QByteArray bytes, quint32 actual, quint32 declared)
{
    // Overwrites a four-byte field at an offset from the first occurrence of a signature. A
    // missing signature, or a field that does not hold the actual size, leaves the bytes as they
    // were. memcpy is used because the field may lie at an unaligned address.
    auto patch = [&](const char* signature, int offset) {
        const qsizetype at = bytes.indexOf(QByteArray(signature, 4));
        if (at < 0)
            return;
        quint32 value = 0;
        std::memcpy(&value, bytes.constData() + at + offset, 4);
        if (value == actual)
            std::memcpy(bytes.data() + at + offset, &declared, 4);
    };
    // The uncompressed size lies 24 bytes into a central directory header and 22 bytes into a
    // local one. Both are patched so that the two headers agree on the false size.
    patch("PK\x01\x02", 24);
    patch("PK\x03\x04", 22);
    return bytes;
}

TEST_F(ZipArchiveHandlerTest, DeclaredSizesThatLieAreRefused)
{
    const QByteArray data(100'000, 'a');
    auto file = m_folder.newTempFile();
    writeZip(file->path(), {{"lie.txt", data}});
    QFile zipFile(file->path());
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    const QByteArray honest = zipFile.readAll();

    // One size is far below the real 100'000 bytes and one far above it, so both an entry that
    // runs on and one that ends early are covered.
    for (const quint32 declared : {quint32(10), quint32(2'000'000)}) {
        SCOPED_TRACE(declared);
        const auto content = archiveOfBytes(withDeclaredSize(honest, data.size(), declared));
        // stat repeats what the directory declares; the lie comes out when the data is unpacked.
        EXPECT_EQ(m_handler.stat(*content, u"lie.txt"_s, m_monitor)->size(), declared);
        EXPECT_THROW(m_handler.content(*content, u"lie.txt"_s, m_monitor), CoreFailure);
    }
}

// A name stored with a leading "/" or a doubled one, and the one form it is listed and read in.
struct StoredNameCase
{
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters, digits or underscores.
    const char* label;
    const char* stored;
    QString folder; // where it is listed
    QString name; // as listed there
    QString path; // as read
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoredNameCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const StoredNameCase& row, std::ostream* out)
{
    *out << row.label << " (" << row.stored << ")";
}

class StoredNameTest : public ZipArchiveHandlerTest,
                       public testing::WithParamInterface<StoredNameCase>
{
};

TEST_P(StoredNameTest, IsListedAndReadInOneForm)
{
    const StoredNameCase& row = GetParam();
    const auto content = archive({{row.stored, "bytes"}, {"other.txt", "o"}});
    // contains, not equality: a name listed at the root stands beside "other.txt".
    EXPECT_TRUE(m_handler.listing(*content, row.folder, m_monitor)->fileNames().contains(row.name));
    EXPECT_TRUE(m_handler.stat(*content, row.path, m_monitor)->isFile());
    EXPECT_EQ(bytesOf(*m_handler.content(*content, row.path, m_monitor)), "bytes");
}

INSTANTIATE_TEST_SUITE_P(
    ZipStoredNames, StoredNameTest,
    testing::Values(
        StoredNameCase {"LeadingSlash", "/abs.txt", u""_s, u"abs.txt"_s, u"abs.txt"_s},
        StoredNameCase {"TwoLeadingSlashes", "//c/d.txt", u"c"_s, u"d.txt"_s, u"c/d.txt"_s},
        StoredNameCase {"DoubledInside", "a//b.txt", u"a"_s, u"b.txt"_s, u"a/b.txt"_s},
        StoredNameCase {"LeadingAndDoubled", "/x//y//z.txt", u"x/y"_s, u"z.txt"_s, u"x/y/z.txt"_s}),
    [](const testing::TestParamInfo<StoredNameCase>& row) { return row.param.label; });

// A name that cannot be decoded must not make the whole archive unreadable, and the name shown in
// its place has to work for stat and content too.
TEST_F(ZipArchiveHandlerTest, ANameFlaggedUtf8ThatIsNotOpensAndShowsReplacementCharacters)
{
    // libzip writes only valid UTF-8 names: the two bytes of the accented letter become two
    // bytes that are no UTF-8, in the central directory and in the local header.
    auto file = m_folder.newTempFile();
    writeZip(file->path(), {{"bad-\xc3\xa9.txt", "bad"}, {"good.txt", "good"}});
    QFile zipFile(file->path());
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    QByteArray bytes = zipFile.readAll();
    const QByteArray valid("bad-\xc3\xa9.txt");
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(central, 0);
    // The flags take bytes 8 and 9 of the central header. Bit 11, which marks the name as UTF-8,
    // is 0x08 in the second of them.
    ASSERT_TRUE(bytes[central + 9] & 0x08) << "the name is not flagged UTF-8";
    EXPECT_EQ(bytes.count(valid), 2);
    // Two bytes replace two bytes, so the name lengths and offsets recorded in the archive still
    // hold.
    bytes.replace(valid, QByteArray("bad-\xff\xfe.txt"));
    const auto content = archiveOfBytes(bytes);

    // Each invalid byte turns into one replacement character, hence two of them.
    const QString shown = u"bad-\ufffd\ufffd.txt"_s;
    const auto root = m_handler.listing(*content, u""_s, m_monitor);
    EXPECT_TRUE(root->fileNames().contains(shown)) << root->fileNames().join(u", "_s).toStdString();
    EXPECT_TRUE(root->fileNames().contains(u"good.txt"_s));
    EXPECT_EQ(m_handler.stat(*content, shown, m_monitor)->size(), 3);
    EXPECT_EQ(bytesOf(*m_handler.content(*content, shown, m_monitor)), "bad");
    EXPECT_EQ(bytesOf(*m_handler.content(*content, u"good.txt"_s, m_monitor)), "good");
}

TEST_F(ZipArchiveHandlerTest, NameAndTypesDescribeTheHandler)
{
    EXPECT_EQ(m_handler.types(), (QStringList {u"zip"_s, u"jar"_s}));
    const QStringList lines = m_handler.describe();
    // An ASSERT, since the lines below index into the list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(m_handler.name()));
    EXPECT_TRUE(lines[1].endsWith(u" zip jar"_s));
}

} // namespace
} // namespace Kelvane::Core
