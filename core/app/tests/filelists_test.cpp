/*
 * Tests that a FileListStore brings its three lists back from one file, recovers what it can from
 * a file that breaks off, and does not write through a symbolic link. The fixture gives each test
 * a temporary folder of its own and counts problem reports in m_reports through the global problem
 * hook. That hook captures the fixture, so TearDown must clear it. Where a test opens a second
 * store on the same path, it checks what reached the disk.
 */
#include <core/app/filelists.h>

#include <core/compare/choice/filelistpanel.h>
#include <core/services/failures/problemhook.h>
#include <core/services/vfs/itempath.h>
#include <tests/support/qtprinters.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Kelvane;
using App::FileListStore;

// The argument "/a" becomes the path text "local|/a", the form that the expected lists spell out.
Core::FileItem item(const char* path)
{
    return Core::FileItem(Core::ItemPath(QStringLiteral("local|") + QString::fromUtf8(path)));
}

QStringList texts(const QList<Core::FileItem>& items)
{
    QStringList result;
    for (const Core::FileItem& each : items)
        result.append(each.path().text());
    return result;
}

class FileListStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        Core::ProblemHook::install([this](std::exception_ptr) { ++m_reports; });
    }
    void TearDown() override { Core::ProblemHook::install({}); }

    QString path() const { return m_folder.filePath(FileListStore::FILE_NAME); }
    QStringList damagedCopies() const
    {
        return QDir(m_folder.path())
            .entryList({FileListStore::FILE_NAME + QStringLiteral(".damaged-*")});
    }

    QTemporaryDir m_folder;
    int m_reports = 0;
};

TEST_F(FileListStoreTest, AFirstStartWritesThreeEmptyListsAndTheListsComeBackInOrder)
{
    {
        FileListStore store(path());
        // No save() has run yet, so the constructor itself must have written the file.
        ASSERT_TRUE(QFile::exists(path()));
        EXPECT_TRUE(store.recentList().items().isEmpty());
        store.recentList().addItems({item("/a"), item("/b")}, false);
        store.recentList().addItems({item("/b")}, false); // moves to the front, no duplicate
        store.tallylist().addItems({item("/t")}, true);
        store.keptList().addItems({item("/k1"), item("/k2")}, false);
        ASSERT_TRUE(store.save());
    }
    // The first store has gone out of scope, so these lists can come only from the file.
    FileListStore again(path());
    EXPECT_EQ(texts(again.recentList().items()),
              (QStringList {QStringLiteral("local|/b"), QStringLiteral("local|/a")}));
    EXPECT_EQ(texts(again.tallylist().items()), QStringList {QStringLiteral("local|/t")});
    EXPECT_EQ(texts(again.keptList().items()),
              (QStringList {QStringLiteral("local|/k1"), QStringLiteral("local|/k2")}));
    EXPECT_EQ(m_reports, 0);
}

TEST_F(FileListStoreTest, ADamagedStoreIsReportedOnceKeptAsideAndThenWrittenWhole)
{
    // The text breaks off inside the recent list's item, after the tallylist was closed, so the
    // entry "/t" is complete and must survive.
    QFile damaged(path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("Kelvane structured text 1, UTF-8\n<fileLists>\n  <tallylist>\n    <item "
                  "path=\"local|/t\"/>\n  </tallylist>\n  <recent>\n    <item path=");
    damaged.close();
    const QByteArray before = [&] {
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    FileListStore store(path());
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(texts(store.tallylist().items()), QStringList {QStringLiteral("local|/t")});
    EXPECT_TRUE(damagedCopies().isEmpty()) << "nothing is written before the first save";

    ASSERT_TRUE(store.save());
    ASSERT_EQ(damagedCopies().size(), 1);
    QFile kept(m_folder.filePath(damagedCopies().front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_EQ(m_reports, 2) << "the copy kept aside is told once";

    // The first save left a whole file, so neither this save nor the next reading may add a copy
    // or a report: the count stays at 2, one for the damage and one for the copy.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(damagedCopies().size(), 1);
    EXPECT_EQ(m_reports, 2);
    FileListStore again(path());
    EXPECT_EQ(texts(again.tallylist().items()), QStringList {QStringLiteral("local|/t")});
    EXPECT_EQ(m_reports, 2);
}

TEST_F(FileListStoreTest, ASaveReplacesALinkPlantedAtTheFileAndLeavesItsTargetAlone)
{
    FileListStore store(path());
    const QString victim = m_folder.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // The constructor has already written a file here, and QFile::link does not overwrite an
    // existing name.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::link(victim, path()));
    ASSERT_TRUE(store.save());
    // Writing through the link would have changed "mine". Unchanged content and a path that is no
    // longer a link show together that the save replaced the link itself.
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
}

} // namespace
