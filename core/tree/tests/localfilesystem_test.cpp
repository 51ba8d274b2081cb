/*
 * Exercises a local file system against real files, folders, FIFOs and symbolic links. The fixture
 * lays out one tree before a test runs, and the test then reaches it in one of two ways: through
 * m_local with a plain path, or through a FileItem whose operations are run by name. The two ways
 * differ in places, for example in how they answer a listing of something that is no folder.
 * Outcomes are mostly compared with what Qt or lstat and stat report about the disk, and failures
 * with the path in their message. The later tests cover stream replacement, sparse and stopped
 * copies, and how texts become item paths.
 */
#include "localtesting.h"

#include <core/tree/local/localfilecontent.h>
#include <core/tree/local/localfilesystemsettings.h>
#include <core/tree/local/localoperations.h>

#include <core/services/failures/failures.h>
#include <core/services/streams/streamutil.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/tasks/progressmonitor.h>
#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/tempfile.h>

#include <tests/support/qtprinters.h>

#include <QFileInfo>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Kelvane::Tree {
namespace {

using namespace Qt::StringLiterals;
using Core::FileItem;
using Core::OperationSignature;

// Shared by the direct calls on m_local. The stopped copy test hides this function behind a local
// StopAfter of the same name.
Core::ProgressMonitor& monitor()
{
    return Core::NoProgress::instance();
}

// Starts a test with dir holding an empty a.txt, a three byte b.txt, the folders sub/deeper, a
// FIFO, and links to a file, to a folder, to nothing and back up to dir itself. Exact name lists
// in the tests depend on this layout, so an item added here has to be added there too.
class LocalFileSystemTest : public Testing::LocalTest
{
protected:
    void SetUp() override
    {
        write(u"dir/b.txt"_s, "bee");
        write(u"dir/a.txt"_s, "");
        QDir().mkpath(path(u"dir/sub/deeper"_s));
        // The FIFO has no process at its other end, so a plain blocking open of it would hang the
        // test instead of failing it. A failed ASSERT here ends the set-up, and the test body is
        // then not run.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"dir/fifo"_s)).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(path(u"dir/b.txt"_s), path(u"dir/to-file"_s)));
        ASSERT_TRUE(QFile::link(path(u"dir/sub"_s), path(u"dir/to-folder"_s)));
        // The target is not created by the set-up; a symbolic link can be made without one.
        ASSERT_TRUE(QFile::link(path(u"nowhere"_s), path(u"dir/dangling"_s)));
        // Closes a cycle: dir/sub/deeper/up is dir again, so a walk that followed links blindly
        // would go round without end.
        ASSERT_TRUE(QFile::link(path(u"dir"_s), path(u"dir/sub/deeper/up"_s)));
    }
    // Takes a path relative to the test's folder and makes it one local segment without parsing
    // it, so a "|" in a name stays part of the name.
    FileItem item(const QString& relative) const
    {
        return FileItem(LocalFileSystemType::localItemPath(path(relative)));
    }
    // Keeps the order in which the item offers its operations, so the comparisons in the tests
    // check order as well as presence.
    QStringList operationNames(const QString& relative) const
    {
        QStringList names;
        for (const auto& signature : item(relative).operations())
            names.append(signature.name());
        return names;
    }
};

// Compares stat's answer with a table of expectations, one row for each kind of item, then looks
// closer at times and writability.
TEST_F(LocalFileSystemTest, EntriesOfEveryKindOfItem)
{
    ASSERT_TRUE(QFile::link(path(u"dir/fifo"_s), path(u"dir/to-fifo"_s)));
    // The first link points at a name that does not exist yet; the second makes that name and
    // closes the loop, so neither resolves to anything.
    ASSERT_TRUE(QFile::link(path(u"dir/loop-a"_s), path(u"dir/loop-b"_s)));
    ASSERT_TRUE(QFile::link(path(u"dir/loop-b"_s), path(u"dir/loop-a"_s)));
    // Special means present but neither file nor folder, and it includes links that lead nowhere:
    // a dangling link exists and is special, while a missing path is neither. Size is known for
    // regular files and links to them, and is -1 in the other rows, so an empty file (0) differs
    // from an unknown size.
    const struct
    {
        const char* label;
        QString inner;
        bool exists;
        bool folder;
        bool special;
        bool link;
        qint64 size;
    } cases[] = {
        {"file", path(u"dir/b.txt"_s), true, false, false, false, 3},
        {"empty file", path(u"dir/a.txt"_s), true, false, false, false, 0},
        {"folder", path(u"dir"_s), true, true, false, false, -1},
        {"fifo, never opened", path(u"dir/fifo"_s), true, false, true, false, -1},
        {"device", u"/dev/null"_s, true, false, true, false, -1},
        {"link to a file", path(u"dir/to-file"_s), true, false, false, true, 3},
        {"link to a folder", path(u"dir/to-folder"_s), true, true, false, true, -1},
        {"link to a fifo", path(u"dir/to-fifo"_s), true, false, true, true, -1},
        {"dangling link", path(u"dir/dangling"_s), true, false, true, true, -1},
        {"link loop", path(u"dir/loop-a"_s), true, false, true, true, -1},
        {"missing", path(u"dir/missing"_s), false, false, false, false, -1},
        {"below a file", path(u"dir/b.txt/x"_s), false, false, false, false, -1},
        {"root", u""_s, true, true, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto entry = m_local->stat(c.inner, monitor());
        EXPECT_EQ(entry->exists(), c.exists);
        EXPECT_EQ(entry->isFolder(), c.folder);
        EXPECT_EQ(entry->isSpecial(), c.special);
        // A missing path counts as a file too: folder and special are both false, so isFile is
        // expected to be true. Code that needs a real file must ask exists as well.
        EXPECT_EQ(entry->isFile(), !c.folder && !c.special);
        EXPECT_EQ(entry->isLink(), c.link);
        EXPECT_EQ(entry->size(), c.size);
    }
    // The empty inner path stands for the root above "/", which has no time of its own and cannot
    // be written.
    const auto root = m_local->stat(u""_s, monitor());
    EXPECT_EQ(root->time(), Core::FileEntry::UNKNOWN_TIME);
    EXPECT_FALSE(root->isWritable());
    const auto file = m_local->stat(path(u"dir/b.txt"_s), monitor());
    EXPECT_EQ(file->time(), QFileInfo(path(u"dir/b.txt"_s)).lastModified().toMSecsSinceEpoch());
    EXPECT_TRUE(file->isWritable());
    // A link that leads nowhere can still be removed from its folder.
    EXPECT_TRUE(m_local->stat(path(u"dir/dangling"_s), monitor())->isWritable());
}

// Asking for the entry of a missing item succeeds; the failure comes from requireExisting, so
// callers that can do without the item need no exception handling.
TEST_F(LocalFileSystemTest, AMissingItemIsAFailureForWhoeverNeedsIt)
{
    const std::shared_ptr<Core::FileEntry> missing = item(u"dir/missing"_s).entry();
    EXPECT_FALSE(missing->exists());
    try {
        missing->requireExisting();
        ADD_FAILURE() << "no failure";
    } catch (const Core::CoreFailure& failure) {
        // Named as the user knows it, without the local disk's id.
        EXPECT_TRUE(failure.message().contains(u"'"_s + path(u"dir/missing"_s) + u"'"_s))
            << failure.what();
    }
    EXPECT_NO_THROW(item(u"dir/b.txt"_s).entry()->requireExisting());
    // A dangling link passes, since the link itself is there even though its target is not.
    EXPECT_NO_THROW(item(u"dir/dangling"_s).entry()->requireExisting());
}

TEST_F(LocalFileSystemTest, SpecialItemsAreNeverOpenedWrittenOrListed)
{
    // Both items go through the same checks, so the variable fifo holds the dangling link on the
    // second round.
    for (const QString& special : {u"dir/fifo"_s, u"dir/dangling"_s}) {
        SCOPED_TRACE(special.toStdString());
        const FileItem fifo = item(special);
        try {
            fifo.content();
            ADD_FAILURE() << "no failure";
        } catch (const Core::CoreFailure& failure) {
            EXPECT_TRUE(failure.message().contains(u"'"_s + fifo.path().innerText() + u"'"_s))
                << failure.what();
        }
        // An item refuses to list something that is no folder, whereas m_local->listing answers
        // the same paths with an empty listing.
        EXPECT_THROW(fifo.listing(), Core::CoreFailure);
        EXPECT_EQ(operationNames(special), (QStringList {u"DELETE"_s, u"RENAME"_s}));
        // OPEN_OUTPUT is not among the operations offered for such an item, so running it by name
        // is an illegal argument and not a failed write.
        EXPECT_THROW(fifo.runOperation(u"OPEN_OUTPUT"_s, QVariantHash()), Core::IllegalArgument);
    }
    struct stat info
    {
    };
    // lstat neither opens the item nor follows links, so it can show that the attempts above left
    // a FIFO in place and did not replace it with a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(path(u"dir/fifo"_s)).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    item(u"dir/dangling"_s).runOperation(u"DELETE"_s, QVariantHash());
    // QFileInfo::exists follows links and would be false for a dangling link even before the
    // delete; isSymLink looks at the link itself.
    EXPECT_FALSE(QFileInfo(path(u"dir/dangling"_s)).isSymLink());
}

TEST_F(LocalFileSystemTest, ListingsSplitFoldersFromEverythingElse)
{
    ASSERT_TRUE(QFile::link(path(u"dir/loop-a"_s), path(u"dir/loop-b"_s)));
    ASSERT_TRUE(QFile::link(path(u"dir/loop-b"_s), path(u"dir/loop-a"_s)));
    const auto listing = m_local->listing(path(u"dir"_s), monitor());
    // Whatever cannot be entered as a folder lands among the files, including the FIFO, the
    // dangling link and both ends of the loop. A link to a folder counts as a folder.
    EXPECT_EQ(listing->fileNames(),
              (QStringList {u"a.txt"_s, u"b.txt"_s, u"dangling"_s, u"fifo"_s, u"loop-a"_s,
                            u"loop-b"_s, u"to-file"_s}));
    EXPECT_EQ(listing->folderNames(), (QStringList {u"sub"_s, u"to-folder"_s}));
    EXPECT_EQ(listing->time(), QFileInfo(path(u"dir"_s)).lastModified().toMSecsSinceEpoch());

    // A link that leads back up its own path lists as empty: a walk down the tree ends.
    const auto loop = m_local->listing(path(u"dir/sub/deeper/up"_s), monitor());
    EXPECT_TRUE(loop->fileNames().isEmpty());
    EXPECT_TRUE(loop->folderNames().isEmpty());
    // Being a link is not what empties a listing: this one leads to sub, which is not above it on
    // the path, and so lists normally.
    EXPECT_EQ(m_local->listing(path(u"dir/to-folder"_s), monitor())->folderNames(),
              QStringList {u"deeper"_s});

    // A file, a missing path, a FIFO and a dangling link give an empty listing here, not an
    // exception.
    for (const QString& unlisted : {path(u"dir/b.txt"_s), path(u"dir/missing"_s),
                                    path(u"dir/fifo"_s), path(u"dir/dangling"_s)}) {
        SCOPED_TRACE(unlisted.toStdString());
        const auto empty = m_local->listing(unlisted, monitor());
        EXPECT_TRUE(empty->fileNames().isEmpty());
        EXPECT_TRUE(empty->folderNames().isEmpty());
    }
    const auto root = m_local->listing(u""_s, monitor());
    EXPECT_EQ(root->folderNames(), QStringList {u"/"_s});
    EXPECT_TRUE(root->fileNames().isEmpty());
    EXPECT_EQ(root->time(), 0);
}

TEST_F(LocalFileSystemTest, ContentIsReadOnlyFromRegularFiles)
{
    const auto content = m_local->content(path(u"dir/b.txt"_s), monitor());
    EXPECT_EQ(content->weight(), 0);
    EXPECT_EQ(content->length(), 3);
    EXPECT_EQ(content->openInput()->readAll(), "bee");
    const auto copy = content->localFile();
    // A second call gives back an equal result, so asking again does not produce another copy.
    EXPECT_EQ(content->localFile(), copy);
    QFile copied(copy->path());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "bee");

    // A folder, a FIFO and a dangling link are refused as soon as the content is asked for. A
    // missing file is not: its content is handed out with time 0 and fails in openInput.
    EXPECT_THROW(m_local->content(path(u"dir"_s), monitor()), Core::CoreFailure);
    EXPECT_THROW(m_local->content(path(u"dir/fifo"_s), monitor()), Core::CoreFailure);
    EXPECT_THROW(m_local->content(path(u"dir/dangling"_s), monitor()), Core::CoreFailure);
    // A FIFO put where a file was is refused when opened, without waiting for a writer.
    LocalFileContent swapped(path(u"dir/fifo"_s), 0);
    // Building the content directly passes by the check in m_local->content, so this reaches the
    // refusal inside openInput itself.
    EXPECT_THROW(swapped.openInput(), Core::CoreFailure);
    const auto missing = m_local->content(path(u"dir/missing"_s), monitor());
    EXPECT_EQ(missing->time(), 0);
    try {
        missing->openInput();
        ADD_FAILURE() << "opened";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(path(u"dir/missing"_s)));
    }
    EXPECT_THROW(FileItem(LocalFileSystemType::localItemPath(path(u"dir/fifo"_s))).content(),
                 Core::CoreFailure);
}

TEST_F(LocalFileSystemTest, WhichOperationsApply)
{
    const QStringList all {u"DELETE"_s, u"CREATE_CHILD"_s, u"CREATE_FILE"_s, u"RENAME"_s};
    EXPECT_EQ(operationNames(u"dir"_s), all);
    // A file can be written but has no children to create; for a folder it is the other way round.
    EXPECT_EQ(operationNames(u"dir/b.txt"_s),
              (QStringList {u"DELETE"_s, u"RENAME"_s, u"OPEN_OUTPUT"_s}));
    EXPECT_TRUE(operationNames(u"dir/missing"_s).isEmpty());
    // The text "local|" has an empty inner path, the root, which can be neither changed nor added
    // to.
    EXPECT_TRUE(FileItem(u"local|"_s).operations().isEmpty());
    EXPECT_TRUE(m_local->canList());
    EXPECT_TRUE(m_local->canBrowse());
}

TEST_F(LocalFileSystemTest, CreateMakesAFolderOrAFileAndLeavesAnExistingNameAlone)
{
    const FileItem folder = item(u"dir"_s);
    // The arguments are a flat list of key followed by value. Other calls pass a hash instead.
    folder.runOperation(u"CREATE_CHILD"_s,
                        QVariantList {OperationSignature::NAME_KEY, u"new folder"_s});
    folder.runOperation(u"CREATE_FILE"_s,
                        QVariantList {OperationSignature::NAME_KEY, u"new|file"_s});
    EXPECT_TRUE(QFileInfo(path(u"dir/new folder"_s)).isDir());
    EXPECT_TRUE(QFileInfo(path(u"dir/new|file"_s)).isFile());
    EXPECT_EQ(QFileInfo(path(u"dir/new|file"_s)).size(), 0);

    // Creating a name that is taken raises nothing, even when a folder is asked for where a file
    // stands, so a caller cannot tell from the absence of a failure that something was created.
    folder.runOperation(u"CREATE_FILE"_s, QVariantList {OperationSignature::NAME_KEY, u"b.txt"_s});
    folder.runOperation(u"CREATE_CHILD"_s, QVariantList {OperationSignature::NAME_KEY, u"b.txt"_s});
    EXPECT_EQ(read(u"dir/b.txt"_s), "bee");

    // The listing cached before is read again after the change.
    EXPECT_TRUE(folder.listing()->fileNames().contains(u"new|file"_s));
    folder.runOperation(u"CREATE_FILE"_s, QVariantList {OperationSignature::NAME_KEY, u"later"_s});
    EXPECT_TRUE(folder.listing()->fileNames().contains(u"later"_s));
    const FileItem child = folder.listing()->fileItems().last();
    // Going down into a folder lengthens the one local segment; it does not add a second one.
    EXPECT_EQ(child.path().segmentCount(), 1);
}

TEST_F(LocalFileSystemTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    const QDir before(path(u"dir"_s));
    // QDir::System is needed for the snapshot to include the FIFO and the dangling links.
    const QStringList entries
        = before.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // The empty name, "." and ".." would mean the folder itself or its parent, and the others hold
    // a separator or a NUL. The _s literal carries its length, so "a\0b" arrives with all three
    // characters and is not cut at the NUL.
    for (const QString& name :
         {u""_s, u"."_s, u".."_s, u"../escape"_s, u"a/b"_s, u"a\\b"_s, u"a\0b"_s}) {
        SCOPED_TRACE(name.toStdString());
        for (const QString& kind : {u"CREATE_CHILD"_s, u"CREATE_FILE"_s}) {
            EXPECT_THROW(item(u"dir"_s).runOperation(
                             kind, QVariantList {OperationSignature::NAME_KEY, name}),
                         Core::IllegalArgument);
        }
        EXPECT_THROW(
            item(u"dir/b.txt"_s)
                .runOperation(u"RENAME"_s, QVariantList {OperationSignature::NAME_KEY, name}),
            Core::IllegalArgument);
    }
    EXPECT_EQ(
        QDir(path(u"dir"_s)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        entries);
    // "../escape" would land beside dir, where the comparison of dir's entries could not show it.
    EXPECT_FALSE(QFileInfo::exists(path(u"escape"_s)));
}

TEST_F(LocalFileSystemTest, RenameStaysInItsFolderAndNeverReplaces)
{
    item(u"dir/b.txt"_s)
        .runOperation(u"RENAME"_s, QVariantList {OperationSignature::NAME_KEY, u"c.txt"_s});
    EXPECT_EQ(read(u"dir/c.txt"_s), "bee");
    EXPECT_FALSE(QFileInfo::exists(path(u"dir/b.txt"_s)));

    // A missing name and a name that is not text are both refused; the number 5 is not turned into
    // the name "5".
    EXPECT_THROW(item(u"dir/c.txt"_s).runOperation(u"RENAME"_s, QVariantHash()),
                 Core::UncheckedFailure);
    EXPECT_THROW(item(u"dir/c.txt"_s)
                     .runOperation(u"RENAME"_s, QVariantList {OperationSignature::NAME_KEY, 5}),
                 Core::UncheckedFailure);
    // A plain POSIX rename would silently replace a.txt. The operation has to fail instead, naming
    // the source, and the reads below show that both files kept their content.
    try {
        item(u"dir/c.txt"_s)
            .runOperation(u"RENAME"_s, QVariantList {OperationSignature::NAME_KEY, u"a.txt"_s});
        ADD_FAILURE() << "replaced";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(path(u"dir/c.txt"_s))) << failure.what();
    }
    EXPECT_EQ(read(u"dir/c.txt"_s), "bee");
    EXPECT_EQ(read(u"dir/a.txt"_s), "");
    EXPECT_THROW(
        item(u"dir/missing"_s)
            .runOperation(u"RENAME"_s, QVariantList {OperationSignature::NAME_KEY, u"x"_s}),
        Core::IllegalArgument);
}

TEST_F(LocalFileSystemTest, DeleteRemovesTheTreeButNotWhatLinksPointTo)
{
    write(u"outside/kept.txt"_s, "kept");
    // The tree now holds a link out to a folder that must survive and, from the set-up, one back
    // up to dir. Deleting has to remove the links themselves: following the first would destroy
    // kept.txt, following the second would go round in a cycle.
    ASSERT_TRUE(QFile::link(path(u"outside"_s), path(u"dir/sub/out"_s)));
    const QVariantHash results = item(u"dir"_s).runOperation(u"DELETE"_s, QVariantHash());
    EXPECT_EQ(results.value(LocalDeleteOperation::RESULT_KEY).toString(),
              u"Deleted "_s + QFileInfo(path(u"dir"_s)).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(path(u"dir"_s)));
    EXPECT_EQ(read(u"outside/kept.txt"_s), "kept");
    EXPECT_FALSE(item(u"dir"_s).entry()->exists());
}

TEST_F(LocalFileSystemTest, FailuresNameTheirPath)
{
    // Creating inside a FIFO is no operation of a FIFO; run directly, the system refuses.
    EXPECT_THROW(
        item(u"dir/fifo"_s)
            .runOperation(u"CREATE_FILE"_s, QVariantList {OperationSignature::NAME_KEY, u"x"_s}),
        Core::IllegalArgument);
    QVariantHash results;
    try {
        // Running the operation object directly skips the item's check of which operations apply,
        // so the refusal comes from the system. The message names the file that was to be created,
        // dir/fifo/x, and not just its parent.
        LocalCreateFileOperation(*m_local).execute(
            path(u"dir/fifo"_s), {{OperationSignature::NAME_KEY, u"x"_s}}, results);
        ADD_FAILURE() << "created";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(path(u"dir/fifo/x"_s))) << failure.what();
    }
    EXPECT_THROW(LocalWriteOperation(*m_local).execute(path(u"no/such/dir/f"_s), {}, results),
                 Core::CoreFailure);
}

TEST_F(LocalFileSystemTest, WritingReplacesTheFileOnlyWhenTheStreamCloses)
{
    const FileItem file = item(u"dir/b.txt"_s);
    // Each call starts a new write and takes its stream out of the operation's results.
    auto open = [&] {
        return file.runOperation(u"OPEN_OUTPUT"_s, QVariantHash())
            .value(OperationSignature::OUTPUT_KEY)
            .value<std::shared_ptr<QIODevice>>();
    };
    {
        const auto output = open();
        // QVariant's value gives a null pointer when the key is absent or holds another type, so
        // this guards the write below.
        ASSERT_NE(output, nullptr);
        output->write("half of the new");
    } // dropped without closing: a failure in the middle
    EXPECT_EQ(read(u"dir/b.txt"_s), "bee");

    const auto output = open();
    output->write("new content");
    // The new bytes are not visible under the file's name until close, so a reader sees either the
    // whole old content or the whole new one.
    EXPECT_EQ(read(u"dir/b.txt"_s), "bee");
    output->close();
    EXPECT_EQ(read(u"dir/b.txt"_s), "new content");
    // The same FileItem served before the write, so this also shows that it does not answer with
    // the old content.
    EXPECT_EQ(file.content()->openInput()->readAll(), "new content");
    EXPECT_THROW(item(u"dir"_s).runOperation(u"OPEN_OUTPUT"_s, QVariantHash()),
                 Core::IllegalArgument);
}

TEST_F(LocalFileSystemTest, ASparseFilesCopyKeepsItsHoles)
{
    // Data at the start and in the middle, holes between them and after.
    constexpr qint64 s_length = qint64(128) * 1024 * 1024;
    const QString sparse = path(u"dir/sparse.img"_s);
    {
        // Writes 4 KiB at offset 0 and 4 KiB at 64 MiB, then extends the file to 128 MiB. That is
        // 8 KiB of data; the rest is holes where the file system supports them.
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'h'));
        file.seek(64 * 1024 * 1024);
        file.write(QByteArray(4096, 't'));
        ASSERT_TRUE(file.resize(s_length));
    }
    struct stat original = {};
    ASSERT_EQ(::stat(QFile::encodeName(sparse).constData(), &original), 0);
    // Blocks are counted in units of 512 bytes, so a fully allocated file would have 262144 of
    // them. With that many or more there are no holes to keep, and the test has nothing to
    // measure.
    if (qint64(original.st_blocks) * 512 >= s_length)
        GTEST_SKIP() << "this file system keeps no holes";

    write(u"dir/copy.img"_s, "old");
    const auto content = item(u"dir/sparse.img"_s).content();
    Core::StreamUtil::copyContent(*content, item(u"dir/copy.img"_s));

    struct stat copy = {};
    ASSERT_EQ(::stat(QFile::encodeName(path(u"dir/copy.img"_s)).constData(), &copy), 0);
    EXPECT_EQ(qint64(copy.st_size), s_length);
    // Allows 64 blocks, or 32 KiB, for differences in allocation. If the original takes 16 blocks,
    // the copy may take 80, far below the 262144 of a copy with its holes filled in.
    EXPECT_LE(qint64(copy.st_blocks), qint64(original.st_blocks) + 64);
    QFile a(sparse);
    QFile b(path(u"dir/copy.img"_s));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares in pieces of 1 MiB and counts the unequal ones, so a mismatch reports a number and
    // not a dump of the bytes.
    qint64 differing = 0;
    while (!a.atEnd()) {
        if (a.read(1 << 20) != b.read(1 << 20))
            ++differing;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(b.atEnd());
}

// Goes on for a number of asks, then says stop.
class StopAfter : public Core::ProgressMonitor
{
public:
    explicit StopAfter(int asks)
        : m_left(asks)
    { }
    void note(const QString&) override { }
    // The test comes before the decrement: with 5 asks, five calls say go on and the sixth says
    // stop. Later calls keep saying stop as the count falls below zero.
    bool shouldContinue() override { return m_left-- > 0; }
    void progress(const QString&, qint64) override { }

private:
    int m_left;
};

// The parameter chooses the source: true for a sparse file, false for a plain one.
class StoppedCopyTest : public LocalFileSystemTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StoppedCopyTest, EndsBetweenChunksAndLeavesTheTargetAsItWas)
{
    const bool sparse = GetParam();
    const QString source = path(u"dir/large.img"_s);
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024 * 1024, 'd'));
        // Adds a hole from 1 MiB to 64 MiB, so the stop is also tried on a source that is mostly
        // hole.
        if (sparse) {
            ASSERT_TRUE(file.resize(qint64(64) * 1024 * 1024));
        }
    }
    write(u"dir/copy.img"_s, "old");
    // Taken once the source and the old target exist, so a temporary file left by the copy would
    // be the one difference.
    const QStringList before = QDir(path(u"dir"_s)).entryList(QDir::AllEntries | QDir::System);
    const auto content = item(u"dir/large.img"_s).content();
    // The copy must ask at least six times before it finishes, or it runs to its end and the test
    // fails. A smaller source or larger chunks could bring that about.
    StopAfter monitor(5);
    try {
        Core::StreamUtil::copyContent(*content, item(u"dir/copy.img"_s), monitor);
        ADD_FAILURE() << "the copy went on";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_EQ(failure.message(), Core::StreamUtil::COPY_STOPPED);
    }
    QFile copy(path(u"dir/copy.img"_s));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "old");
    EXPECT_EQ(QDir(path(u"dir"_s)).entryList(QDir::AllEntries | QDir::System), before)
        << "no partial copy is left beside it";
}

INSTANTIATE_TEST_SUITE_P(Files, StoppedCopyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "sparse" : "plain");
                         });

TEST_F(LocalFileSystemTest, TextsResolveToLocalPathsUnlessTheyNameARegisteredFileSystem)
{
    // The part before the "|" names no registered file system, so the whole text is taken as one
    // local path.
    const Core::ItemPath bar = LocalFileSystemType::resolvePath(u"/tmp/a|b.txt"_s);
    EXPECT_EQ(bar.segmentCount(), 1);
    EXPECT_EQ(bar.lastSegment(), u"/tmp/a|b.txt"_s);
    EXPECT_EQ(bar.typeAt(0), LocalFileSystemType::ID);
    EXPECT_EQ(LocalFileSystemType::resolvePath(u"/tmp/x.txt"_s).text(), u"local|/tmp/x.txt"_s);
    EXPECT_EQ(LocalFileSystemType::resolvePath(u"local|/tmp/m.zip|in.txt"_s).segmentCount(), 2);
    EXPECT_EQ(LocalFileSystemType::resolvePath(u"unknown|x"_s).lastSegment(), u"unknown|x"_s);
    // A text that starts with a registered id is parsed as an item path, and one that cannot be
    // parsed fails; it does not fall back to a local file name.
    EXPECT_THROW(LocalFileSystemType::resolvePath(u"local|/m.zip|<zip"_s), Core::IllegalArgument);
    // localItemPath does no parsing, so even a text that looks like an item path is kept as a file
    // name.
    EXPECT_EQ(LocalFileSystemType::localItemPath(u"local|x"_s).lastSegment(), u"local|x"_s);

    // A file whose name holds "|" is an item like any other.
    write(u"dir/odd|name.txt"_s, "odd");
    const FileItem odd(LocalFileSystemType::localItemPath(path(u"dir/odd|name.txt"_s)));
    EXPECT_EQ(odd.content()->openInput()->readAll(), "odd");
    bool listed = false;
    // The child made by the listing must equal the item built from the full path, which shows that
    // the "|" survives both ways of making an item.
    for (const FileItem& child : item(u"dir"_s).listing()->fileItems())
        listed = listed || child == odd;
    EXPECT_TRUE(listed);
}

// The page that explains the settings is in the tree's widget library (its own tests).
TEST_F(LocalFileSystemTest, SettingsLiveInTheCoreBundleFolder)
{
    // Checks the end of the path alone, so the folder before it may differ from one machine to
    // another.
    EXPECT_TRUE(m_local->settingsFile().endsWith(u"/kelvane.core/localfilesystem.settings"_s));
    const auto settings = m_local->createSettings();
    EXPECT_NE(settings->copy(), nullptr);
}

} // namespace
} // namespace Kelvane::Tree
