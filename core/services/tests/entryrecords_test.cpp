/*
 * Checks the records that describe items of a file system: entries, folder contents, byte contents
 * and links to local files. The tests build them directly, without a resolver, and look at kind,
 * weight, equality and failures. Byte contents are filled from in-memory buffers, and the last
 * test turns one into a temporary file that a link entry then shares. Paths are set after
 * construction and stay out of equality.
 */
#include <core/services/vfs/bytecontent.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/linkentry.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;

// The buffer refers to the caller's array, which must outlive it. Reading starts at position 0.
std::unique_ptr<QBuffer> streamOf(QByteArray* bytes)
{
    auto buffer = std::make_unique<QBuffer>(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

TEST(EntryRecordsTest, FileEntryKindsSizesAndEqualityWithoutPaths)
{
    EXPECT_EQ(FileEntry::folder(5, true)->size(), -1);
    EXPECT_FALSE(FileEntry::folder(5, true)->isFile());
    EXPECT_TRUE(FileEntry::file(5, true, 0)->isFile());
    EXPECT_TRUE(FileEntry::file(5, false, 0)->isMissing());
    EXPECT_EQ(FileEntry::file(5, true, 0)->weight(), 18);

    const auto missing = FileEntry::forPath(ItemPath(u"fs|a"_s), true);
    EXPECT_EQ(missing->path(), ItemPath(u"fs|a"_s));
    EXPECT_FALSE(missing->exists());
    EXPECT_EQ(missing->time(), 0);

    auto left = FileEntry::file(7, true, 3);
    auto right = FileEntry::file(7, true, 3);
    // Time, size and flags agree and the paths alone differ, so the entries must still be equal.
    left->setPath(ItemPath(u"fs|left"_s));
    right->setPath(ItemPath(u"fs|right"_s));
    EXPECT_EQ(*left, *right);
    EXPECT_NE(*left, *FileEntry::file(7, true, 4));
    EXPECT_NE(*left, *FileEntry::file(8, true, 3));
    // Time, kind, existence and size match left, so the last flag alone must make these unequal.
    EXPECT_NE(*left, (FileEntry(7, false, true, 3, false)));
}

TEST(EntryRecordsTest, SpecialItemsAreNeitherFilesNorFoldersAndLinksAreMarked)
{
    // Being a link is a mark on top of the kind: a linked folder is still a folder and a linked
    // file still a file, while a link leading nowhere counts as special.
    const struct
    {
        const char* label;
        std::shared_ptr<FileEntry> entry;
        bool file;
        bool folder;
        bool special;
        bool link;
    } cases[] = {
        {"file", FileEntry::file(1, true, 3), true, false, false, false},
        {"folder", FileEntry::folder(1, true), false, true, false, false},
        {"device", FileEntry::special(1, true, false), false, false, true, false},
        {"link leading nowhere", FileEntry::special(1, true, true), false, false, true, true},
        {"linked folder",
         std::make_shared<FileEntry>(1, true, true, -1, true, FileEntry::Attribute::LINK), false,
         true, false, true},
        {"linked file",
         std::make_shared<FileEntry>(1, false, true, 3, true, FileEntry::Attribute::LINK), true,
         false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.entry->isFile(), c.file);
        EXPECT_EQ(c.entry->isFolder(), c.folder);
        EXPECT_EQ(c.entry->isSpecial(), c.special);
        EXPECT_EQ(c.entry->isLink(), c.link);
        EXPECT_TRUE(c.entry->exists());
    }
    EXPECT_EQ(FileEntry::special(1, true, false)->size(), -1);
    // The flags take part in equality: a folder that became a link to one has changed.
    EXPECT_NE(*FileEntry::folder(1, true),
              (FileEntry(1, true, true, -1, true, FileEntry::Attribute::LINK)));
    // Both have time 1 and size -1, so the kind has to make the difference.
    EXPECT_NE(*FileEntry::special(1, true, false), *FileEntry::file(1, true, -1));
    // An entry cannot be a folder and special at once, so the constructor refuses the pair.
    EXPECT_THROW(FileEntry(1, true, true, -1, true, FileEntry::Attribute::SPECIAL),
                 UncheckedFailure);
}

TEST(EntryRecordsTest, RequireExistingNamesTheMissingItem)
{
    const auto present = FileEntry::file(1, true, 0);
    // The call hands back the entry itself, not a copy, so it can be chained.
    EXPECT_EQ(&present->requireExisting(), present.get());
    EXPECT_NO_THROW(FileEntry::special(1, false, true)->requireExisting());

    const auto missing = FileEntry::forPath(ItemPath(u"fs|/data/gone.txt"_s), false);
    try {
        missing->requireExisting();
        ADD_FAILURE() << "no failure";
    } catch (const CoreFailure& failure) {
        EXPECT_EQ(failure.message(), u"'fs|/data/gone.txt' does not exist."_s);
    }
    // An entry that was never given a path must still fail in the same way.
    EXPECT_THROW(FileEntry::file(1, false, -1)->requireExisting(), CoreFailure);
}

TEST(EntryRecordsTest, FolderContentsWeightOrderAndItems)
{
    // The names have four characters together, which on top of the 8 of an empty record, seen
    // below, gives 12. The folders are passed unsorted and come back sorted.
    FolderContents contents(1, {u"bc"_s, u"a"_s}, {u"d"_s});
    EXPECT_EQ(contents.weight(), 12);
    EXPECT_EQ(contents.folderNames(), (QStringList {u"a"_s, u"bc"_s}));
    EXPECT_THROW(contents.allItems(), UncheckedFailure); // no path yet

    contents.setPath(ItemPath(u"fs|/x"_s));
    QStringList texts;
    for (const FileItem& item : contents.allItems())
        texts.append(item.path().text());
    EXPECT_EQ(texts, (QStringList {u"fs|/x/a"_s, u"fs|/x/bc"_s, u"fs|/x/d"_s}));
    EXPECT_EQ(contents.fileItems().size(), 1);
    EXPECT_EQ(contents.folderItems().size(), 2);

    // The times 1 and 99 and the missing path on the right do not matter. In the next line the
    // same three names are unequal because bc has moved from the folders to the files.
    EXPECT_EQ(contents, FolderContents(99, {u"a"_s, u"bc"_s}, {u"d"_s}));
    EXPECT_NE(contents, FolderContents(1, {u"a"_s}, {u"bc"_s, u"d"_s}));
    const auto empty = FolderContents::empty(ItemPath(u"fs|/y"_s));
    EXPECT_EQ(empty->time(), EntryInfo::UNKNOWN_TIME);
    EXPECT_EQ(empty->weight(), 8);
}

TEST(EntryRecordsTest, ByteContentReadsExactlyItsLengthAndRefusesShortStreams)
{
    QByteArray none;
    // The stream is a temporary that is gone after this statement, so the constructor must take
    // its bytes at once. The weight is 16 plus the length: 16 here and 21 for the five bytes
    // below.
    ByteContent empty(3, 0, *streamOf(&none));
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.weight(), 16);
    EXPECT_TRUE(empty.openInput()->readAll().isEmpty());

    QByteArray longer("abcdefgh");
    const auto stream = streamOf(&longer);
    ByteContent head(3, 5, *stream);
    EXPECT_EQ(head.openInput()->readAll(), "abcde");
    // Reading stops at the declared length and leaves "fgh" in the stream for whoever reads next.
    EXPECT_EQ(stream->pos(), 5);
    EXPECT_EQ(head.weight(), 21);

    // A declared length far beyond the stream costs no more memory than the stream holds.
    QByteArray shortBytes("abc");
    EXPECT_THROW(ByteContent(3, 2'000'000'000, *streamOf(&shortBytes)), CoreFailure);
    // A negative length is refused as an UncheckedFailure, unlike a stream that ends too early.
    EXPECT_THROW(ByteContent(3, -1, *streamOf(&shortBytes)), UncheckedFailure);
}

TEST(EntryRecordsTest, LocalCopiesAndLinkEntries)
{
    QByteArray bytes(3000, 'x');
    ByteContent content(3, qint32(bytes.size()), *streamOf(&bytes));
    const auto copy = content.localFile();
    // The second request gives the same object, so the bytes are written to disk once and the file
    // is shared.
    EXPECT_EQ(copy, content.localFile());
    QFile file(copy->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);

    // The link holds the shared temporary file instead of bytes, so it weighs 0 although its
    // length is 3000.
    LinkEntry link(4, copy);
    EXPECT_EQ(link.weight(), 0);
    EXPECT_EQ(link.length(), 3000);
    EXPECT_EQ(link.localFile(), copy);
    EXPECT_EQ(link.openInput()->readAll(), bytes);
}

} // namespace
} // namespace Kelvane::Core
