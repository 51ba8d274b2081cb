#include "ziptesting.h"

#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/linkentry.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>
#include <core/services/vfs/ziparchivehandler.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/tasks/progressmonitor.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <string>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;
using Testing::Member;

// Answers "go on" a given number of times, then "stop", counting the questions.
class StoppingMonitor : public ProgressMonitor
{
public:
    explicit StoppingMonitor(int allowed)
        : m_allowed(allowed)
    { }
    void note(const QString&) override { }
    bool shouldContinue() override { return ++m_asked <= m_allowed; }
    void progress(const QString&, qint64) override { }
    int asked() const { return m_asked; }

private:
    int m_allowed;
    int m_asked = 0;
};

constexpr qint64 s_entrySize = 1'500'000; // above the memory limit: goes to a temporary file

class ZipIndexTest : public testing::Test
{
protected:
    ~ZipIndexTest() override { FileResolver::instance().clear(); }

    std::shared_ptr<StreamEntry> archive(const std::vector<Member>& members,
                                         Testing::ZipMethod method = Testing::ZipMethod::Deflate)
    {
        auto file = FileResolver::instance().tempFolder().newTempFile();
        Testing::writeZip(file->path(), members, method);
        return std::make_shared<LinkEntry>(42'000, file);
    }
    // An archive of `count` large entries that compress to almost nothing.
    std::shared_ptr<StreamEntry> bomb(int count)
    {
        std::vector<Member> members;
        for (int i = 0; i < count; ++i)
            members.push_back({m_names[i], QByteArray(s_entrySize, 'z')});
        return archive(members);
    }
    qint64 tempFolderBytes() const
    {
        qint64 total = 0;
        const QDir folder(FileResolver::instance().tempFolder().folder());
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files))
            total += file.size();
        return total;
    }

    const char* m_names[4] = {"a.bin", "b.bin", "c.bin", "d.bin"};
    ProgressMonitor& m_monitor = NoProgress::instance();
};

TEST_F(ZipIndexTest, WhatOneArchivePutsIntoTheTemporaryFolderIsCapped)
{
    ZipArchiveHandler handler(2 * s_entrySize, 100 * s_entrySize);
    const auto content = bomb(4);
    auto a = handler.content(*content, u"a.bin"_s, m_monitor);
    auto b = handler.content(*content, u"b.bin"_s, m_monitor);
    EXPECT_EQ(handler.diskUsed(), 2 * s_entrySize);
    try {
        handler.content(*content, u"c.bin"_s, m_monitor);
        ADD_FAILURE() << "extracted past the cap";
    } catch (const CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(u"c.bin"_s)) << failure.what();
    }
    EXPECT_LE(tempFolderBytes(), content->length() + 2 * s_entrySize);
    // An entry released gives its share back.
    a.reset();
    EXPECT_EQ(handler.diskUsed(), s_entrySize);
    EXPECT_EQ(handler.content(*content, u"c.bin"_s, m_monitor)->length(), s_entrySize);
}

TEST_F(ZipIndexTest, WhatAllArchivesPutIntoTheTemporaryFolderIsCapped)
{
    ZipArchiveHandler handler(100 * s_entrySize, 3 * s_entrySize);
    const auto first = bomb(2);
    const auto second = bomb(2);
    auto kept = handler.content(*first, u"a.bin"_s, m_monitor);
    auto more = handler.content(*first, u"b.bin"_s, m_monitor);
    auto third = handler.content(*second, u"a.bin"_s, m_monitor);
    EXPECT_THROW(handler.content(*second, u"b.bin"_s, m_monitor), CoreFailure);
    EXPECT_EQ(handler.diskUsed(), 3 * s_entrySize);
    more.reset();
    EXPECT_EQ(handler.content(*second, u"b.bin"_s, m_monitor)->length(), s_entrySize);
}

TEST_F(ZipIndexTest, CopyingAnEntryAsksTheMonitorEvery64KiB)
{
    ZipArchiveHandler handler;
    const auto content = bomb(1);
    StoppingMonitor monitor(5);
    EXPECT_THROW(handler.content(*content, u"a.bin"_s, monitor), CoreFailure);
    EXPECT_EQ(monitor.asked(), 6);
    EXPECT_EQ(handler.diskUsed(), 0);
    // Unstopped, it asks once per block.
    StoppingMonitor patient(1000);
    EXPECT_EQ(handler.content(*content, u"a.bin"_s, patient)->length(), s_entrySize);
    EXPECT_GE(patient.asked(), s_entrySize / (64 * 1024));
}

TEST_F(ZipIndexTest, ReadingTheIndexAsksTheMonitorPerEntry)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("d/" + std::to_string(i));
    std::vector<Member> members;
    for (const std::string& name : names)
        members.push_back({name.c_str(), "x"});
    const auto content = archive(members);
    ZipArchiveHandler handler;
    StoppingMonitor monitor(10);
    EXPECT_THROW(handler.listing(*content, u"d"_s, monitor), CoreFailure);
    EXPECT_EQ(monitor.asked(), 11);
}

TEST_F(ZipIndexTest, TheIndexIsKeptPerArchiveContentWithinTheResolversBudget)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("dir" + std::to_string(i % 10) + "/file" + std::to_string(i));
    std::vector<Member> members;
    for (const std::string& name : names)
        members.push_back({name.c_str(), "x"});
    const auto content = archive(members);
    content->setPath(ItemPath(u"fake|/m.zip"_s));
    ZipArchiveHandler handler;
    FileResolver& resolver = FileResolver::instance();
    resolver.clear();

    EXPECT_EQ(handler.listing(*content, u"dir3"_s, m_monitor)->fileNames().size(), 30);
    const qint64 weight = resolver.cacheUsed();
    EXPECT_GT(weight, 300 * 10);
    EXPECT_LT(weight, FileResolver::BUDGET_LIMIT);

    // Answered from the kept index: the archive is not read again.
    QFile::resize(content->localFile()->path(), 0);
    EXPECT_EQ(handler.listing(*content, u""_s, m_monitor)->folderNames().size(), 10);
    EXPECT_TRUE(handler.stat(*content, u"dir7/file7"_s, m_monitor)->isFile());
    EXPECT_TRUE(handler.stat(*content, u"dir7"_s, m_monitor)->isFolder());
    EXPECT_EQ(resolver.cacheUsed(), weight);

    // Forgotten with the archive's other records.
    resolver.clear();
    EXPECT_THROW(handler.listing(*content, u""_s, m_monitor), CoreFailure);
}

TEST_F(ZipIndexTest, AnArchiveOfAHundredThousandEntriesIsIndexedOnce)
{
    constexpr int s_count = 100'000;
    std::vector<std::string> names;
    names.reserve(s_count);
    for (int i = 0; i < s_count; ++i)
        names.push_back("dir" + std::to_string(i % 100) + "/file" + std::to_string(i));
    std::vector<Member> members;
    members.reserve(s_count);
    for (const std::string& name : names)
        members.push_back({name.c_str(), "x"});
    const auto content = archive(members, Testing::ZipMethod::Store);
    content->setPath(ItemPath(u"fake|/big.zip"_s));
    ZipArchiveHandler handler;
    FileResolver& resolver = FileResolver::instance();
    resolver.clear();

    EXPECT_EQ(handler.listing(*content, u"dir7"_s, m_monitor)->fileNames().size(), s_count / 100);
    // Heavier than the whole budget, the index is kept apart from it.
    EXPECT_GT(resolver.largeRecordsUsed(), FileResolver::BUDGET_LIMIT);
    EXPECT_LE(resolver.largeRecordsUsed(), FileResolver::LARGE_RECORD_LIMIT);
    EXPECT_LE(resolver.cacheUsed(), FileResolver::BUDGET_LIMIT);

    // Every member is answered from the kept index: with the archive emptied, a request
    // that opened it would fail.
    QFile::resize(content->localFile()->path(), 0);
    for (int i = 0; i < s_count; i += 997) {
        const QString member = QString::fromStdString(names[size_t(i)]);
        SCOPED_TRACE(member.toStdString());
        const auto entry = handler.stat(*content, member, m_monitor);
        EXPECT_TRUE(entry->isFile());
        EXPECT_EQ(entry->size(), 1);
    }
    EXPECT_EQ(handler.listing(*content, u""_s, m_monitor)->folderNames().size(), 100);

    // Forgotten with the archive's other records.
    resolver.clear();
    EXPECT_EQ(resolver.largeRecordsUsed(), 0);
    EXPECT_THROW(handler.listing(*content, u""_s, m_monitor), CoreFailure);
}

} // namespace
} // namespace Kelvane::Core
