/*
 * Checks the content of a file item as the comparer sees it: reading it, comparing it and
 * replacing it. The tests work on real files in a temporary folder and look at the disk directly
 * to confirm what a replacement left behind. Two rules run through them. Something unreadable must
 * raise a failure that names the item, never pass for empty content, and a replacement must either
 * arrive whole or leave the file as it was.
 */
#include <core/compare/contentcomparer.h>
#include <core/compare/fileitemcontent.h>
#include <core/compare/memorycontent.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/streamentry.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <functional>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;

class FileItemContentTest : public testing::Test
{
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }
    // A file that can't be opened answers a marker text, so it isn't mistaken for an empty one.
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    FileItemContent content(const QString& name) const
    {
        return FileItemContent(Testing::LocalFileSystemScope::item(path(name)));
    }
    // Hidden and system files are listed too, so a leftover temporary file shows up even under a
    // dotted name.
    QStringList filesInFolder() const
    {
        return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    Testing::LocalFileSystemScope m_local;
    QTemporaryDir m_folder;
};

TEST_F(FileItemContentTest, ReadsTheItemsBytesAndComparesWithOtherContents)
{
    write(u"a.txt"_s, "hello");
    write(u"b.txt"_s, "hello");
    // Same length as a.txt, differing only in the last byte, so the lengths alone can't settle the
    // comparison.
    write(u"c.txt"_s, "hellO");
    const FileItemContent a = content(u"a.txt"_s);
    EXPECT_EQ(a.displayName(), a.item().path().text());
    EXPECT_TRUE(a.displayName().endsWith(u"a.txt"_s));
    EXPECT_EQ(a.length(), 5);
    EXPECT_EQ(a.openInput()->readAll(), QByteArray("hello"));

    ContentComparer comparer;
    EXPECT_TRUE(comparer.sameContent(a, MemoryContent(u"memory"_s, "hello")));
    EXPECT_TRUE(comparer.sameContent(a, content(u"b.txt"_s)));
    EXPECT_FALSE(comparer.sameContent(a, content(u"c.txt"_s)));

    // The entries the items answer with compare the same way.
    const auto entryA = a.item().content();
    const auto entryC = content(u"c.txt"_s).item().content();
    EXPECT_TRUE(comparer.sameContent(*entryA, *content(u"b.txt"_s).item().content()));
    EXPECT_FALSE(comparer.sameContent(*entryA, *entryC));
}

TEST_F(FileItemContentTest, AMissingFileOrAFolderIsReportedUnreadableNeverEmpty)
{
    write(u"a.txt"_s, "hello");
    write(u"empty.txt"_s, "");
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(u"folder"_s));
    ContentComparer comparer;
    for (const QString& name : {u"missing.txt"_s, u"folder"_s}) {
        SCOPED_TRACE(name.toStdString());
        const FileItemContent unreadable = content(name);
        // Passes only if the call throws a CoreFailure whose message contains the item's name.
        // Returning normally is recorded as a failure, and an exception of another type escapes
        // and fails the test.
        const auto expectNamed = [&name](const std::function<void()>& call) {
            try {
                call();
                ADD_FAILURE() << "expected a failure naming the item";
            } catch (const Core::CoreFailure& failure) {
                EXPECT_TRUE(failure.message().contains(name)) << failure.message().toStdString();
            }
        };
        // QFileInfo answers size 0 for a missing file, so passing that on would make the item look
        // empty; length() has to throw instead.
        expectNamed([&] { unreadable.length(); });
        expectNamed([&] { unreadable.openInput(); });
        // Neither "different" from a file of another length nor "equal" to an empty one.
        expectNamed([&] { comparer.sameContent(content(u"a.txt"_s), unreadable); });
        expectNamed([&] { comparer.sameContent(content(u"empty.txt"_s), unreadable); });
    }
}

TEST_F(FileItemContentTest, AReplacementArrivesWholeOrNotAtAll)
{
    write(u"keep.txt"_s, "old");
    FileItemContent keep = content(u"keep.txt"_s);
    // Reading first gives a stale answer the chance to appear: without it, the read after the
    // replacement couldn't show that old bytes were dropped.
    EXPECT_EQ(keep.openInput()->readAll(), QByteArray("old")) << "now held by the resolver";

    // The new text has 14 bytes against 3, so a length remembered from the old content would cut
    // it short.
    keep.replaceContent([](QIODevice& out) { out.write("new and longer"); });
    EXPECT_EQ(read(u"keep.txt"_s), QByteArray("new and longer"));
    EXPECT_EQ(keep.openInput()->readAll(), QByteArray("new and longer"))
        << "the next read sees the new bytes";

    // The writer fails after 4 bytes. Its exception must reach the caller, and the file must keep
    // its 14 bytes, so the output can't go straight into the file itself.
    EXPECT_THROW(keep.replaceContent([](QIODevice& out) {
        out.write("half");
        throw Core::CoreFailure(u"encoding failed"_s);
    }),
                 Core::CoreFailure);
    EXPECT_EQ(read(u"keep.txt"_s), QByteArray("new and longer"));
    EXPECT_EQ(filesInFolder(), QStringList {u"keep.txt"_s}) << "no temporary file left behind";

    // Items that can't be written are refused before anything is written.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(u"folder"_s));
    // One flag serves all three refusals below; if it stays false, the writer was never called for
    // any of them.
    bool written = false;
    const auto writer = [&written](QIODevice& out) {
        written = true;
        out.write("x");
    };
    for (const QString& name : {u"missing.txt"_s, u"folder"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(content(name).replaceContent(writer), Core::CoreFailure);
    }
    const QString zip = Testing::LocalFileSystemScope::item(path(u"m.zip"_s)).path().text();
    // The '|' separates the archive's path from the member inside it, and a member of an archive
    // can't be replaced.
    FileItemContent member(Core::FileItem(zip + u"|x.txt"_s));
    EXPECT_THROW(member.replaceContent(writer), Core::CoreFailure);
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFileInfo::exists(path(u"missing.txt"_s))) << "nothing made";
}

} // namespace
} // namespace Kelvane::Compare
