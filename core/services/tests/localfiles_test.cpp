/*
 * Checks the deletion of local trees and the test for plain names against real files. Each
 * deletion test builds its items in a temporary folder, calls LocalFiles::deleteTree and then
 * looks at what is left, inside the tree and outside it. Links, a FIFO, a missing item and a
 * folder without write permission cover the cases where a simple recursive delete would go astray.
 */
#include <core/services/vfs/localfiles.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;

// A failed assertion here ends only this helper; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Entering the link out would delete precious.txt, and entering the loop would lead back to the
// root of the tree. Links must therefore be removed as entries, without looking at their targets.
TEST(LocalFilesTest, DeletesATreeWithoutFollowingLinksOrBlockingOnSpecialFiles)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir root(scratch.path());
    root.mkpath(u"tree/a/b"_s);
    root.mkpath(u"outside/kept"_s);
    writeFile(root.filePath(u"tree/a/b/deep.txt"_s));
    writeFile(root.filePath(u"tree/top.txt"_s));
    writeFile(root.filePath(u"outside/kept/precious.txt"_s));
    // A link out of the tree, a link back to its own root, a dangling link, and a FIFO that
    // would block whoever opened it.
    ASSERT_TRUE(QFile::link(root.filePath(u"outside"_s), root.filePath(u"tree/a/out"_s)));
    ASSERT_TRUE(QFile::link(root.filePath(u"tree"_s), root.filePath(u"tree/a/b/loop"_s)));
    ASSERT_TRUE(QFile::link(root.filePath(u"nowhere"_s), root.filePath(u"tree/dangling"_s)));
    // Opening a FIFO for reading waits until a writer appears, so a delete that opens what it
    // removes would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(u"tree/fifo"_s)).constData(), 0600), 0);

    LocalFiles::deleteTree(root.filePath(u"tree"_s));

    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"tree"_s)));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(u"outside/kept/precious.txt"_s)));
}

// For a link given as the root of the deletion, the link goes and its target keeps its content. A
// missing path is no error: an exception from that call would fail the test.
TEST(LocalFilesTest, DeletesAFileALinkItselfAndToleratesAMissingItem)
{
    QTemporaryDir scratch;
    const QDir root(scratch.path());
    root.mkdir(u"target"_s);
    writeFile(root.filePath(u"target/inside.txt"_s));
    writeFile(root.filePath(u"single.txt"_s));
    ASSERT_TRUE(QFile::link(root.filePath(u"target"_s), root.filePath(u"link"_s)));

    LocalFiles::deleteTree(root.filePath(u"link"_s));
    LocalFiles::deleteTree(root.filePath(u"single.txt"_s));
    LocalFiles::deleteTree(root.filePath(u"missing"_s));

    // Asks about the link itself, because QFileInfo::exists() follows a link and would answer for
    // its target.
    EXPECT_FALSE(QFileInfo(root.filePath(u"link"_s)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"single.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(u"target/inside.txt"_s)));
}

// Removing an entry needs write permission on the folder that holds it. The locked folder can
// still be listed, so the deletion finds file.txt, fails on it and has to name that path in its
// message.
TEST(LocalFilesTest, StopsAtTheFirstRefusalNamingItsPath)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir scratch;
    const QDir root(scratch.path());
    root.mkpath(u"tree/locked"_s);
    writeFile(root.filePath(u"tree/locked/file.txt"_s));
    const QString locked = root.filePath(u"tree/locked"_s);
    // Mode 0500 allows listing and entering but no change. It is raised again after the attempt,
    // since otherwise the temporary folder could not be cleared away.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    try {
        LocalFiles::deleteTree(root.filePath(u"tree"_s));
        ADD_FAILURE() << "deleted";
    } catch (const CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(locked + u"/file.txt"_s)) << failure.what();
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    EXPECT_TRUE(QFileInfo::exists(locked));
}

// Only the exact names . and .. are special, so ... and .hidden pass. Both kinds of slash are
// refused on every platform, as are the empty name and an embedded NUL, which the literal keeps
// because its length is known.
TEST(LocalFilesTest, PlainNames)
{
    const struct
    {
        QString name;
        bool plain;
    } cases[] = {
        {u"a.txt"_s, true}, {u"a|b"_s, true},   {u".hidden"_s, true}, {u"..."_s, true},
        {u""_s, false},     {u"."_s, false},    {u".."_s, false},     {u"a/b"_s, false},
        {u"a\\b"_s, false}, {u"a\0b"_s, false}, {u"/"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(LocalFiles::isPlainName(c.name), c.plain);
    }
}

} // namespace
} // namespace Kelvane::Core
