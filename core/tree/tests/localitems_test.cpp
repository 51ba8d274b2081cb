/*
 * Puts real files and zip archives on disk in a scratch folder and checks what file items answer
 * about them: existence, size, time, children and bytes. A path reaches inside an archive by a "|"
 * after the archive's own path, and repeating it goes into nested archives. The fixture's helpers
 * prepare the disk, item() turns a relative path into a FileItem, and the checks go through
 * entry(), listing() and content(). File times are set by hand where a test depends on them. The
 * last test does without the fixture and takes the file system type from a started framework.
 */
#include "localtesting.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/streamentry.h>
#include <core/services/vfs/tempfolder.h>

#include <platform/framework.h>

#include <tests/support/qtprinters.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace Kelvane::Tree {
namespace {

using namespace Qt::StringLiterals;
using Core::FileItem;

// The members must stay alive until this returns, because libzip reads their bytes only in
// zip_close(). A failed ASSERT leaves just this function, and the calling test goes on.
void writeZip(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& members)
{
    int code = 0;
    // ZIP_TRUNCATE drops whatever an existing archive holds, so a second call with the same path
    // replaces it instead of adding to it.
    zip_t* archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : members) {
        // The final 0 leaves the buffer with the caller, so libzip does not free it.
        zip_source_t* source
            = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        // A failed add gives -1, which must be caught before the cast to unsigned below.
        ASSERT_GE(index, 0);
        // Zip's basic time field counts in steps of two seconds, so an even number of seconds
        // comes back unchanged.
        zip_file_set_mtime(archive, zip_uint64_t(index), 1'600'000'000, 0);
    }
    // Nothing is written to the path until this call succeeds.
    ASSERT_EQ(zip_close(archive), 0);
}

void setTime(const QString& path, qint64 seconds)
{
    // The first element is the access time and the second the modification time; both get whole
    // seconds.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class LocalItemsTest : public Testing::LocalTest
{
protected:
    // The file need not exist: a missing one still gives an item, whose entry then reports that.
    FileItem item(const QString& relative) const
    {
        return FileItem(LocalFileSystemType::localItemPath(path(relative)));
    }
};

TEST_F(LocalItemsTest, FilesFoldersArchivesAndTheirMembersAnswerAsItems)
{
    write(u"data/plain.txt"_s, "plain");
    const QByteArray member = "member bytes";
    const QByteArray members = "x";
    writeZip(path(u"data/m.zip"_s), {{"docs/readme.txt", member}, {"top.txt", members}});
    setTime(path(u"data/plain.txt"_s), 1'500'000'000);

    const FileItem file = item(u"data/plain.txt"_s);
    const auto fileEntry = file.entry();
    EXPECT_TRUE(fileEntry->exists());
    EXPECT_TRUE(fileEntry->isFile());
    EXPECT_EQ(fileEntry->size(), 5);
    // The time was set in seconds and the entry answers in milliseconds, hence the factor of 1000.
    EXPECT_EQ(fileEntry->time(), 1'500'000'000'000);
    EXPECT_EQ(file.content()->openInput()->readAll(), "plain");

    const FileItem folder = item(u"data"_s);
    EXPECT_TRUE(folder.entry()->isFolder());
    QStringList children;
    for (const FileItem& child : folder.listing()->allItems())
        children.append(child.path().name());
    EXPECT_EQ(children, (QStringList {u"m.zip"_s, u"plain.txt"_s}));

    // The "|" with nothing after it names the archive's root as a folder, while the same path
    // without it names the zip file itself.
    const FileItem archive(item(u"data/m.zip"_s).path().text() + u"|"_s);
    EXPECT_TRUE(archive.entry()->isFolder());
    QStringList inArchive;
    for (const FileItem& child : archive.listing()->allItems())
        inArchive.append(child.path().text());
    const QString zipText = item(u"data/m.zip"_s).path().text();
    // No member is named "docs": the folder follows from "docs/readme.txt" alone.
    EXPECT_EQ(inArchive, (QStringList {zipText + u"|docs"_s, zipText + u"|top.txt"_s}));

    const FileItem innerFolder(zipText + u"|docs"_s);
    EXPECT_TRUE(innerFolder.entry()->isFolder());
    // A folder inside an archive has no size of its own and answers -1, not 0.
    EXPECT_EQ(innerFolder.entry()->size(), -1);
    const QList<FileItem> innerFiles = innerFolder.listing()->fileItems();
    ASSERT_EQ(innerFiles.size(), 1);
    const FileItem& innerFile = innerFiles[0];
    EXPECT_EQ(innerFile.path().text(), zipText + u"|docs/readme.txt"_s);
    const auto innerEntry = innerFile.entry();
    EXPECT_TRUE(innerEntry->isFile());
    EXPECT_EQ(innerEntry->size(), member.size());
    EXPECT_EQ(innerEntry->time(), 1'600'000'000'000);
    EXPECT_EQ(innerFile.content()->openInput()->readAll(), member);
    EXPECT_EQ(innerFile.parent(), innerFolder);

    // A missing file gives an entry that says so, not a null entry or an exception.
    EXPECT_FALSE(item(u"data/missing.txt"_s).entry()->exists());
}

TEST_F(LocalItemsTest, ANewTimeOnDiskDiscardsWhatWasCached)
{
    writeZip(path(u"m.zip"_s), {{"in.txt", "first"}});
    // A fixed time gives the rewrite below something certain to differ from; two quick writes
    // could otherwise share a timestamp.
    setTime(path(u"m.zip"_s), 1'500'000'000);
    const FileItem inner(item(u"m.zip"_s).path().text() + u"|in.txt"_s);
    EXPECT_EQ(inner.content()->openInput()->readAll(), "first");
    EXPECT_NE(inner.cachedContent(), nullptr);
    // Kept to compare by pointer: equal pointers mean the cached record was reused, different ones
    // that it was built anew.
    const auto entry = inner.entry();
    EXPECT_EQ(inner.entry(), entry); // unchanged: the cached record itself

    writeZip(path(u"m.zip"_s), {{"in.txt", "second!"}});
    setTime(path(u"m.zip"_s), 1'500'000'100);
    const auto fresh = inner.entry();
    EXPECT_NE(fresh, entry);
    EXPECT_EQ(fresh->size(), 7);
    // Asking for the entry above has already dropped the old content. This has to be checked
    // before content() is called, which would fill the cache again.
    EXPECT_EQ(inner.cachedContent(), nullptr);
    EXPECT_EQ(inner.content()->openInput()->readAll(), "second!");

    write(u"plain.txt"_s, "one");
    setTime(path(u"plain.txt"_s), 1'500'000'000);
    const FileItem file = item(u"plain.txt"_s);
    EXPECT_EQ(file.content()->openInput()->readAll(), "one");
    write(u"plain.txt"_s, "two!");
    setTime(path(u"plain.txt"_s), 1'500'000'200);
    // The entry is asked first again, now for a plain file: "two!" has 4 bytes where "one" had 3.
    EXPECT_EQ(file.entry()->size(), 4);
    EXPECT_EQ(file.content()->openInput()->readAll(), "two!");
}

TEST_F(LocalItemsTest, ALocalArchiveIsListedAndReadWhereItLies)
{
    // Big enough that a copy of it could not pass unseen, small enough to stay quick.
    QByteArray bulk(2 * 1024 * 1024, Qt::Uninitialized);
    // The array starts uninitialized, so each byte is set here. Index 1, for example, gives 7919
    // >> 3 = 989, of which the low byte 221 is kept.
    for (qsizetype i = 0; i < bulk.size(); ++i)
        bulk[i] = char((i * 7919) >> 3);
    writeZip(path(u"big.zip"_s), {{"bulk.bin", bulk}, {"docs/readme.txt", "read me"}});
    const QDir temp(Core::FileResolver::instance().tempFolder().folder());
    // Taken before anything touches the archive, so that a working copy made by the listing or the
    // reads would show as an extra name.
    const QStringList before = temp.entryList(QDir::Files);

    const QString zipText = item(u"big.zip"_s).path().text();
    const FileItem archive(zipText + u"|"_s);
    QStringList names;
    for (const FileItem& child : archive.listing()->allItems())
        names.append(child.path().name());
    // Folders come before files: "docs" leads although "bulk.bin" is first both in the archive and
    // in the alphabet.
    EXPECT_EQ(names, (QStringList {u"docs"_s, u"bulk.bin"_s}));
    EXPECT_EQ(FileItem(zipText + u"|bulk.bin"_s).entry()->size(), bulk.size());
    EXPECT_EQ(FileItem(zipText + u"|docs/readme.txt"_s).content()->openInput()->readAll(),
              "read me");
    EXPECT_EQ(temp.entryList(QDir::Files), before) << "the archive was copied";
}

TEST_F(LocalItemsTest, AnEntryThatCanNotBeReadIsNamedByItsArchive)
{
    // libzip can be built without encryption; the 1 asks whether it can encrypt with this method,
    // not just decrypt.
    ASSERT_TRUE(zip_encryption_method_supported(ZIP_EM_AES_256, 1));
    const QString inner = path(u"inner.zip"_s);
    int code = 0;
    zip_t* archive
        = zip_open(QFile::encodeName(inner).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    static const char secret[] = "a secret";
    // The size leaves out the string's closing zero byte.
    zip_source_t* source = zip_source_buffer(archive, secret, sizeof secret - 1, 0);
    const zip_int64_t index = zip_file_add(archive, "secret.txt", source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    // Encrypts the entry's data but not its name, so the path below can still find it and only the
    // reading fails.
    ASSERT_EQ(zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "pw"), 0);
    ASSERT_EQ(zip_close(archive), 0);
    writeZip(path(u"outer.zip"_s), {{"inner.zip", read(u"inner.zip"_s)}});

    // Inside an archive inside an archive: the inner one is read from a working copy.
    const QString member = item(u"outer.zip"_s).path().text() + u"|inner.zip|secret.txt"_s;
    try {
        // The failure is expected from content() itself, before a stream is opened. An exception
        // of another type is not caught here and fails the test.
        FileItem(member).content();
        FAIL() << "an encrypted entry was read";
    } catch (const Core::CoreFailure& failure) {
        // Named as the user knows it, without the local disk's id.
        EXPECT_TRUE(failure.message().startsWith(path(u"outer.zip"_s) + u"|inner.zip|secret.txt"_s))
            << failure.what();
        // The working copy's place in the temp folder must not show in the message, as it means
        // nothing to the user.
        EXPECT_FALSE(
            failure.message().contains(Core::FileResolver::instance().tempFolder().folder()))
            << failure.what();
    }
}

// The core bundle contributes the local file system through the extension registry.
TEST(LocalFileSystemContributionTest, TheCoreBundleRegistersTheLocalFileSystem)
{
    // Empties the registry first, so that the descriptor found below can only come from the
    // started framework.
    Core::FileSystemDescriptor::replaceAll({}, true);
    Platform::Framework framework(Platform::Framework::installedBundleFolder());
    framework.start();

    const auto descriptor = Core::FileSystemDescriptor::find(LocalFileSystemType::ID);
    EXPECT_EQ(descriptor->name(), LocalFileSystemType::NAME);
    EXPECT_EQ(descriptor->icon(), u"kelvane.core/icons/localdisk.png"_s);
    // The cast only looks at the object; the descriptor's pointer keeps its ownership.
    EXPECT_NE(dynamic_cast<LocalFileSystemType*>(descriptor->fileSystem().get()), nullptr);

    QTemporaryDir scratch;
    const FileItem folder(LocalFileSystemType::localItemPath(scratch.path()));
    EXPECT_TRUE(folder.entry()->isFolder());
    // The argument list alternates keys and values: here one key with the name "f".
    folder.runOperation(u"CREATE_FILE"_s,
                        QVariantList {Core::OperationSignature::NAME_KEY, u"f"_s});
    EXPECT_EQ(folder.listing()->fileNames(), QStringList {u"f"_s});

    // Stopping must take the contributed descriptors back. The resolver is a shared instance, so
    // it is cleared afterwards to keep this test's state from later ones.
    framework.stop();
    EXPECT_TRUE(Core::FileSystemDescriptor::all().isEmpty());
    Core::FileResolver::instance().clear();
}

} // namespace
} // namespace Kelvane::Tree
