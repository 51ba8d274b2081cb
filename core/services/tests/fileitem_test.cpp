/*
 * Drives items end to end, from a path through the resolver to the in-memory file system and back.
 * The fixture fills that file system with a folder, a text file and a real zip archive, so that
 * members of the archive are reached through the same calls as plain files. Further tests cover
 * arguments given as a flat list, conversion between items and entries, items that live in a
 * temporary file, and a holder that keeps an entry and its content together.
 */
#include "fakefilesystem.h"

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/resolvedfileitem.h>
#include <core/services/vfs/resultholder.h>
#include <core/services/vfs/streamentry.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <zip.h>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;
using Testing::FakeFileSystem;

// Builds an archive with an explicit folder "dir/" and one member, and returns its bytes. The
// scratch folder is removed on return, so the whole file is read into memory first.
QByteArray zipOf(const char* name, const QByteArray& bytes)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(u"a.zip"_s);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &code);
    zip_dir_add(archive, "dir/", ZIP_FL_ENC_UTF_8);
    // The 0 leaves ownership of the bytes with the caller. libzip reads them when the archive is
    // closed, so they must stay alive until then.
    zip_file_add(archive, name,
                 zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0),
                 ZIP_FL_ENC_UTF_8);
    // The archive reaches the disk here; before this call there would be nothing to read.
    zip_close(archive);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class FileItemTest : public testing::Test
{
protected:
    FileItemTest()
        : m_fake(std::make_shared<FakeFileSystem>())
        , m_registered({m_fake})
    {
        m_fake->putFolder(u"dir"_s);
        m_fake->putFile(u"dir/f.txt"_s, "text");
        m_fake->putFile(u"m.zip"_s, zipOf("dir/in.txt", "inner"));
    }

    // Members are initialised in the order of declaration, so the fake must stand before the
    // registration that receives it.
    std::shared_ptr<FakeFileSystem> m_fake;
    Testing::RegisteredFileSystems m_registered;
};

TEST_F(FileItemTest, FilesFoldersAndArchiveMembersAnswerThroughTheResolver)
{
    const FileItem folder(u"fake|dir"_s);
    EXPECT_TRUE(folder.entry()->isFolder());
    QStringList children;
    for (const FileItem& child : folder.listing()->allItems())
        children.append(child.path().text());
    EXPECT_EQ(children, QStringList {u"fake|dir/f.txt"_s});
    EXPECT_EQ(FileItem(u"fake|dir/f.txt"_s).content()->openInput()->readAll(), "text");
    EXPECT_THROW(folder.content(), CoreFailure);

    const FileItem archive(u"fake|m.zip"_s);
    EXPECT_TRUE(archive.entry()->isFile());
    const FileItem innerFolder(u"fake|m.zip|dir"_s);
    EXPECT_TRUE(innerFolder.entry()->isFolder());
    EXPECT_EQ(innerFolder.listing()->fileNames(), QStringList {u"in.txt"_s});
    const QList<FileItem> members = innerFolder.listing()->fileItems();
    ASSERT_EQ(members.size(), 1);
    const FileItem& member = members[0];
    // Naming the archive type in the path gives the same item as leaving it out, as the listing's
    // member shows.
    EXPECT_EQ(member, FileItem(u"fake|m.zip|<zip>dir/in.txt"_s));
    // The size is that of the unpacked text "inner", five bytes.
    EXPECT_EQ(member.entry()->size(), 5);
    EXPECT_EQ(member.content()->openInput()->readAll(), "inner");
    EXPECT_NE(member.cachedContent(), nullptr);
    EXPECT_TRUE(member.operations().isEmpty());
    EXPECT_FALSE(member.supportsOperation(u"RENAME"_s));
    EXPECT_TRUE(FileItem(u"fake|dir/f.txt"_s).supportsOperation(u"RENAME"_s));

    // A new time of the archive discards what was read inside it.
    m_fake->setTime(u"m.zip"_s, 5000);
    // This request has to come before the look into the cache: setTime changes just the fake's
    // table, and the new time 5000 is noticed when the archive is asked about again.
    EXPECT_TRUE(member.entry()->isFile());
    EXPECT_EQ(member.cachedContent(), nullptr);

    EXPECT_EQ(member.parent(), innerFolder);
    EXPECT_EQ(innerFolder.parent(), archive);
    EXPECT_FALSE(FileItem(u"fake|"_s).parent().has_value());
    EXPECT_EQ(archive.toString(), u"Item fake|m.zip"_s);
}

TEST_F(FileItemTest, ArgumentsAsKeysAndValues)
{
    const FileItem file(u"fake|dir/f.txt"_s);
    // Three values do not form pairs of key and value.
    EXPECT_THROW(file.runOperation(u"RENAME"_s,
                                   QVariantList {OperationSignature::NAME_KEY, u"n"_s, u"odd"_s}),
                 UncheckedFailure);
    // The count is even, but 42 in the place of a key is not a string.
    EXPECT_THROW(file.runOperation(u"RENAME"_s, QVariantList {42, u"n"_s}), IllegalArgument);
    // Four values become two arguments: NAME_KEY with "n" and "other" with 7.
    file.runOperation(u"RENAME"_s,
                      QVariantList {OperationSignature::NAME_KEY, u"n"_s, u"other"_s, 7});
    EXPECT_EQ(m_fake->lastArguments.size(), 2);
    EXPECT_EQ(m_fake->lastArguments.value(OperationSignature::NAME_KEY), u"n"_s);
    EXPECT_EQ(m_fake->lastArguments.value(u"other"_s), 7);
}

TEST_F(FileItemTest, EntriesAndItemsConvert)
{
    const QList<FileItem> items {FileItem(u"fake|dir"_s), FileItem(u"fake|dir/f.txt"_s)};
    const auto entries = FileEntry::toFileEntries(items);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->isFolder());
    EXPECT_EQ(entries[1]->path(), items[1].path());
    EXPECT_EQ(FileEntry::toFileItems(entries), items);
}

TEST_F(FileItemTest, AResolvedItemLivesInItsTemporaryFile)
{
    // The fake holds no copy.txt, so the bytes read below can come from the item's own temporary
    // file alone.
    ResolvedFileItem resolved(u"fake|copy.txt"_s);
    // OPEN_OUTPUT without arguments is the one request such an item accepts; another operation or
    // any argument is refused.
    EXPECT_THROW(resolved.runOperation(u"DELETE"_s, QVariantHash()), UncheckedFailure);
    EXPECT_THROW(resolved.runOperation(u"OPEN_OUTPUT"_s, QVariantHash {{u"x"_s, 1}}),
                 UncheckedFailure);
    const QVariantHash results = resolved.runOperation(u"OPEN_OUTPUT"_s, QVariantHash());
    // The stream travels inside a QVariant, and asking for a wrong type would give a null pointer,
    // hence the check before it is used.
    const auto output
        = results.value(OperationSignature::OUTPUT_KEY).value<std::shared_ptr<QIODevice>>();
    ASSERT_NE(output, nullptr);
    output->write("written");
    output->close();
    resolved.setTime(1'000'000'000'000);

    // The copy has the base type, so whatever makes an item resolved must be held in the base
    // part, or slicing would lose it.
    const FileItem copy = resolved; // a copy stays a resolved item
    EXPECT_EQ(copy.content()->openInput()->readAll(), "written");
    const auto entry = copy.entry();
    EXPECT_EQ(entry->size(), 7);
    EXPECT_EQ(entry->time(), 1'000'000'000'000);
    EXPECT_EQ(entry->path(), resolved.path());
    // Nothing is cached even though entry and content were just read, because this item does not
    // go through the resolver's cache.
    EXPECT_EQ(copy.cachedEntry(), nullptr);
    EXPECT_EQ(copy.cachedContent(), nullptr);
    EXPECT_THROW(copy.cachedListing(), IllegalArgument);
    EXPECT_THROW(copy.listing(), IllegalArgument);
    ASSERT_EQ(copy.operations().size(), 1);
    EXPECT_EQ(copy.operations()[0], OperationSignature::OPEN_OUTPUT);
    EXPECT_EQ(copy, FileItem(u"fake|copy.txt"_s));
    EXPECT_EQ(ResolvedFileItem().content()->length(), 0);
}

TEST_F(FileItemTest, AResultHolderKeepsAMatchingPairAndRefusesFolders)
{
    // The holder loads in its constructor, so entry and content are there without a call to load.
    ResultHolder holder(FileItem(u"fake|dir/f.txt"_s));
    EXPECT_EQ(holder.content()->openInput()->readAll(), "text");
    EXPECT_EQ(holder.entry()->size(), 4);

    // The new time 9000 makes the resolver drop the old record; load must then replace both
    // halves, giving size 11 with the longer text.
    m_fake->putFile(u"dir/f.txt"_s, "longer text", 9000);
    holder.load(NoProgress::instance());
    EXPECT_EQ(holder.entry()->size(), 11);
    EXPECT_EQ(holder.content()->openInput()->readAll(), "longer text");

    EXPECT_THROW(ResultHolder(FileItem(u"fake|dir"_s)), CoreFailure);
    // The same path is now a folder, so load fails, and the holder must keep its earlier content,
    // down to the same object.
    m_fake->putFolder(u"dir/f.txt"_s, 9500);
    const auto kept = holder.content();
    EXPECT_THROW(holder.load(NoProgress::instance()), CoreFailure);
    EXPECT_EQ(holder.content(), kept);
}

} // namespace
} // namespace Kelvane::Core
