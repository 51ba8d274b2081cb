/*
 * Checks what ZipArchiveHandler consumes while it answers: bytes in the temporary folder, open
 * file handles, memory for its indexes, and questions put to the monitor. The tests share the
 * process-wide FileResolver, whose temporary folder receives archives and extracted entries and
 * whose records keep the indexes, so the fixture clears it after each test. Reuse of an index is
 * shown by emptying the archive file and asking again. Some tests go through the resolver with
 * paths on a fake file system, where "|" separates the file system, the archive and the entry. Two
 * more put a small file system in place of the temporary folder to run out of space.
 */
#include "fakefilesystem.h"
#include "smallfilesystem.h"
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
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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
    // Counts before comparing, so the refused question is counted too: with 5 allowed, questions 1
    // to 5 are answered yes, the sixth no, and asked() gives 6. The counter is not synchronised,
    // so one monitor serves one thread.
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
    // The resolver outlives the test, so the indexes kept for its archives would otherwise count
    // in the next one.
    ~ZipIndexTest() override { FileResolver::instance().clear(); }

    std::shared_ptr<StreamEntry> archive(const std::vector<Member>& members,
                                         Testing::ZipMethod method = Testing::ZipMethod::Deflate)
    {
        // The archive lies in the same folder that receives the extracted entries, so
        // tempFolderBytes() counts it as well.
        auto file = FileResolver::instance().tempFolder().newTempFile();
        Testing::writeZip(file->path(), members, method);
        return std::make_shared<LinkEntry>(42'000, file);
    }
    // An archive of `count` large entries that compress to almost nothing.
    std::shared_ptr<StreamEntry> bomb(int count)
    {
        // The names come from m_names, which has four of them, so count must not exceed 4.
        std::vector<Member> members;
        for (int i = 0; i < count; ++i)
            members.push_back({m_names[i], QByteArray(s_entrySize, 'z')});
        return archive(members);
    }
    // Measures the files themselves, as a check on diskUsed(), which is the handler's own account.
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
    // The first limit holds for one archive, the second for all together. Here one archive may put
    // 3'000'000 bytes on disk, exactly two entries, and the total is too high to matter.
    ZipArchiveHandler handler(2 * s_entrySize, 100 * s_entrySize);
    const auto content = bomb(4);
    // The entries are held in variables because their share of the disk counts for as long as they
    // live. As temporaries they would be released at once and the cap would not be reached.
    auto a = handler.content(*content, u"a.bin"_s, m_monitor);
    auto b = handler.content(*content, u"b.bin"_s, m_monitor);
    EXPECT_EQ(handler.diskUsed(), 2 * s_entrySize);
    try {
        handler.content(*content, u"c.bin"_s, m_monitor);
        ADD_FAILURE() << "extracted past the cap";
    } catch (const CoreFailure& failure) {
        // The failure has to name the entry that did not fit.
        EXPECT_TRUE(failure.message().contains(u"c.bin"_s)) << failure.what();
    }
    // Adds the length of the archive, which lies in this folder too. Anything above the sum would
    // be a remnant of the refused entry.
    EXPECT_LE(tempFolderBytes(), content->length() + 2 * s_entrySize);
    // An entry released gives its share back.
    a.reset();
    EXPECT_EQ(handler.diskUsed(), s_entrySize);
    EXPECT_EQ(handler.content(*content, u"c.bin"_s, m_monitor)->length(), s_entrySize);
}

TEST_F(ZipIndexTest, WhatAllArchivesPutIntoTheTemporaryFolderIsCapped)
{
    // The limits are the other way round: one archive is practically free, and all together may
    // hold 4'500'000 bytes, three entries.
    ZipArchiveHandler handler(100 * s_entrySize, 3 * s_entrySize);
    const auto first = bomb(2);
    const auto second = bomb(2);
    auto kept = handler.content(*first, u"a.bin"_s, m_monitor);
    auto more = handler.content(*first, u"b.bin"_s, m_monitor);
    auto third = handler.content(*second, u"a.bin"_s, m_monitor);
    EXPECT_THROW(handler.content(*second, u"b.bin"_s, m_monitor), CoreFailure);
    // The refused entry is not charged: the account still shows the three that are held.
    EXPECT_EQ(handler.diskUsed(), 3 * s_entrySize);
    // The entry released belongs to the first archive, yet it makes room for one of the second:
    // the total is shared between archives.
    more.reset();
    EXPECT_EQ(handler.content(*second, u"b.bin"_s, m_monitor)->length(), s_entrySize);
}

TEST_F(ZipIndexTest, CopyingAnEntryAsksTheMonitorEvery64KiB)
{
    ZipArchiveHandler handler;
    const auto content = bomb(1);
    StoppingMonitor monitor(5);
    EXPECT_THROW(handler.content(*content, u"a.bin"_s, monitor), CoreFailure);
    // Five blocks are allowed and the sixth question is refused. A larger number would mean that
    // copying went on after the refusal.
    EXPECT_EQ(monitor.asked(), 6);
    // The entry was given up halfway, and the space set aside for it has to be returned.
    EXPECT_EQ(handler.diskUsed(), 0);
    // Unstopped, it asks once per block.
    StoppingMonitor patient(1000);
    EXPECT_EQ(handler.content(*content, u"a.bin"_s, patient)->length(), s_entrySize);
    // 1'500'000 / 65'536 is 22 in whole numbers, with a shorter block left over. A lower bound
    // leaves room for questions asked besides the copying.
    EXPECT_GE(patient.asked(), s_entrySize / (64 * 1024));
}

TEST_F(ZipIndexTest, ReadingTheIndexAsksTheMonitorPerEntry)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("d/" + std::to_string(i));
    std::vector<Member> members;
    // The pointers are taken after the vector of names is complete. Taken while it still grew,
    // they could be left dangling when the strings move.
    for (const std::string& name : names)
        members.push_back({name.c_str(), "x"});
    const auto content = archive(members);
    ZipArchiveHandler handler;
    StoppingMonitor monitor(10);
    EXPECT_THROW(handler.listing(*content, u"d"_s, monitor), CoreFailure);
    // Ten entries pass and the eleventh question stops the reading, long before the 200 entries
    // are through.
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
    // The path is what the index is kept under in the resolver.
    content->setPath(ItemPath(u"fake|/m.zip"_s));
    ZipArchiveHandler handler;
    FileResolver& resolver = FileResolver::instance();
    // Starts the account at zero, so that cacheUsed() below shows the weight of this archive's
    // records alone.
    resolver.clear();

    // 300 files spread over ten folders: "dir3" gets file3, file13 and so on up to file293, which
    // makes 30.
    EXPECT_EQ(handler.listing(*content, u"dir3"_s, m_monitor)->fileNames().size(), 30);
    const qint64 weight = resolver.cacheUsed();
    // At least ten bytes for each entry: an index whose weight was not counted, or counted as a
    // fixed small amount, would fall below this.
    EXPECT_GT(weight, 300 * 10);
    EXPECT_LT(weight, FileResolver::BUDGET_LIMIT);

    // Answered from the kept index: the archive is not read again.
    QFile::resize(content->localFile()->path(), 0);
    // A different folder from the one asked for above, so the answer has to come from an index of
    // the whole archive and not from a remembered listing.
    EXPECT_EQ(handler.listing(*content, u""_s, m_monitor)->folderNames().size(), 10);
    EXPECT_TRUE(handler.stat(*content, u"dir7/file7"_s, m_monitor)->isFile());
    EXPECT_TRUE(handler.stat(*content, u"dir7"_s, m_monitor)->isFolder());
    // Further answers add nothing to the account: they share the one record.
    EXPECT_EQ(resolver.cacheUsed(), weight);

    // Forgotten with the archive's other records.
    resolver.clear();
    // With the index gone the archive has to be opened again, and it is empty by now. This also
    // shows that the answers above did not come from the file.
    EXPECT_THROW(handler.listing(*content, u""_s, m_monitor), CoreFailure);
}

TEST_F(ZipIndexTest, AnArchiveOfAHundredThousandEntriesIsIndexedOnce)
{
    constexpr int s_count = 100'000;
    std::vector<std::string> names;
    // Reserving spares the repeated moving of a hundred thousand strings.
    names.reserve(s_count);
    for (int i = 0; i < s_count; ++i)
        names.push_back("dir" + std::to_string(i % 100) + "/file" + std::to_string(i));
    std::vector<Member> members;
    members.reserve(s_count);
    for (const std::string& name : names)
        members.push_back({name.c_str(), "x"});
    // Stored rather than deflated: compressing one-byte members would cost time and gain nothing.
    const auto content = archive(members, Testing::ZipMethod::Store);
    content->setPath(ItemPath(u"fake|/big.zip"_s));
    ZipArchiveHandler handler;
    FileResolver& resolver = FileResolver::instance();
    resolver.clear();

    EXPECT_EQ(handler.listing(*content, u"dir7"_s, m_monitor)->fileNames().size(), s_count / 100);
    // Heavier than the whole budget, the index is kept apart from it.
    EXPECT_GT(resolver.largeRecordsUsed(), FileResolver::BUDGET_LIMIT);
    // Being kept apart does not mean being unlimited: large records have a limit of their own, and
    // the ordinary cache stays within its budget beside them.
    EXPECT_LE(resolver.largeRecordsUsed(), FileResolver::LARGE_RECORD_LIMIT);
    EXPECT_LE(resolver.cacheUsed(), FileResolver::BUDGET_LIMIT);

    // Every member is answered from the kept index: with the archive emptied, a request
    // that opened it would fail.
    QFile::resize(content->localFile()->path(), 0);
    // Steps of 997 take 101 samples across the whole archive. As 997 is no multiple of 100 the
    // folder changes at each step: dir0, dir97, dir94 and so on.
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

// A file of the user's, read where it lies (not a working copy).
class FileInPlace : public LinkEntry
{
public:
    using LinkEntry::LinkEntry;
    // Gives the path of the file itself, which is what marks the entry as lying in place.
    QString filePath() override { return localFile()->path(); }
};

// An archive of `count` members "d<i>/m<i>" holding their own names, with a path of its own
// so that its index is kept, read where it lies.
std::shared_ptr<StreamEntry> namedArchive(int count, const QString& path,
                                          std::vector<std::string>& names)
{
    // Names are appended, and then the whole vector goes into the archive, so it has to be empty
    // on entry. It is handed back because callers look up the members by it.
    for (int i = 0; i < count; ++i)
        names.push_back("d" + std::to_string(i % 7) + "/m" + std::to_string(i));
    std::vector<Member> members;
    for (const std::string& name : names)
        members.push_back({name.c_str(), QByteArray::fromStdString(name)});
    auto file = FileResolver::instance().tempFolder().newTempFile();
    Testing::writeZip(file->path(), members, Testing::ZipMethod::Store);
    auto content = std::make_shared<FileInPlace>(42'000, file);
    content->setPath(ItemPath(path));
    return content;
}

QByteArray bytesOf(StreamEntry& entry)
{
    return entry.openInput()->readAll();
}

TEST_F(ZipIndexTest, ReadingEveryEntryOpensTheArchiveOnce)
{
    std::vector<std::string> names;
    const auto content = namedArchive(500, u"fake|/every.zip"_s, names);
    ZipArchiveHandler handler;
    // The counter belongs to the class and also counts what earlier tests opened, so just the
    // difference says something about this one.
    const qint64 before = ZipArchiveHandler::archivesOpened();
    for (const std::string& name : names) {
        const auto entry = handler.content(*content, QString::fromStdString(name), m_monitor);
        ASSERT_EQ(bytesOf(*entry), QByteArray::fromStdString(name));
    }
    // One opening covers reading the index and all 500 entries.
    EXPECT_EQ(ZipArchiveHandler::archivesOpened() - before, 1);
}

TEST_F(ZipIndexTest, ThreadsReadingAtOnceEachUseAHandleOfTheirOwn)
{
    constexpr int s_threads = 4;
    std::vector<std::string> names;
    const auto content = namedArchive(400, u"fake|/shared.zip"_s, names);
    ZipArchiveHandler handler;
    const qint64 before = ZipArchiveHandler::archivesOpened();
    // Reads the index before the threads start, which accounts for the 1 in the limit at the end;
    // each thread may add one handle of its own.
    EXPECT_TRUE(handler.stat(*content, u""_s, m_monitor)->isFolder());
    // One slot for each thread, so the counts need no lock. They are compared after the join.
    std::vector<int> wrong(s_threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < s_threads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. The
        // rest is shared by reference and outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            // Each thread reads every entry, starting at a different one.
            for (size_t i = 0; i < names.size(); ++i) {
                // The starting points are 0, 97, 194 and 291, and the index wraps at 400, so the
                // threads read different entries at the same time.
                const std::string& name = names[(i + size_t(t) * 97) % names.size()];
                try {
                    const auto entry = handler.content(*content, QString::fromStdString(name),
                                                       NoProgress::instance());
                    if (bytesOf(*entry) != QByteArray::fromStdString(name))
                        ++wrong[size_t(t)];
                } catch (const CoreFailure&) {
                    // A failure is counted here and not passed on: an exception that leaves a
                    // thread's function ends the whole process.
                    ++wrong[size_t(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(s_threads, 0));
    EXPECT_LE(ZipArchiveHandler::archivesOpened() - before, 1 + s_threads);
}

// Linux lists the descriptors of a process in this folder. The number includes whatever else the
// test program has open, so it is of use as a difference between two calls.
int openFiles()
{
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System).size());
}

TEST_F(ZipIndexTest, ManyKeptArchivesKeepFewFilesOpen)
{
    ZipArchiveHandler handler;
    std::vector<std::shared_ptr<StreamEntry>> contents;
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i) {
        // namedArchive appends, so without this each archive would also hold the names of those
        // before it.
        names.clear();
        contents.push_back(
            namedArchive(2, u"fake|/many"_s + QString::number(i) + u".zip"_s, names));
    }
    // Taken after the archives are written, so that what follows is due to reading them.
    const int before = openFiles();
    for (const auto& content : contents)
        EXPECT_EQ(bytesOf(*handler.content(*content, u"d1/m1"_s, m_monitor)), "d1/m1");
    // With a handle kept for each archive the difference would be about 150.
    EXPECT_LE(openFiles() - before, 64);
    // Their indexes are all kept, and read on.
    EXPECT_EQ(bytesOf(*handler.content(*contents.front(), u"d0/m0"_s, m_monitor)), "d0/m0");
}

TEST_F(ZipIndexTest, AWorkingCopyGoesWhenItsLastUserLetsGo)
{
    auto fake = std::make_shared<Testing::FakeFileSystem>();
    // Paths beginning with "fake|" are resolved through this registration, so it has to be in
    // place before the resolver is asked.
    const Testing::RegisteredFileSystems registered({fake});
    auto file = FileResolver::instance().tempFolder().newTempFile();
    Testing::writeZip(file->path(), {{"big.bin", QByteArray(s_entrySize, 'w')}});
    QFile zipFile(file->path());
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    fake->putFile(u"m.zip"_s, zipFile.readAll());
    FileResolver& resolver = FileResolver::instance();
    const ItemPath path(u"fake|m.zip|big.bin"_s);

    auto first = resolver.content(path, m_monitor);
    const QString copy = first->localFile()->path();
    EXPECT_EQ(QFileInfo(copy).size(), s_entrySize);
    // A second comparison of the same entry shares the working copy.
    auto second = resolver.content(path, m_monitor);
    // The same object, not an equal one: the entry is extracted once and both users hold it.
    EXPECT_EQ(second, first);
    first.reset();
    // The second user still holds the entry, so the file must not go with the first.
    EXPECT_TRUE(QFile::exists(copy));
    second.reset();
    EXPECT_FALSE(QFile::exists(copy));
    // Asked again, it is extracted anew.
    EXPECT_EQ(bytesOf(*resolver.content(path, m_monitor)), QByteArray(s_entrySize, 'w'));
}

// The files of the temporary folder this process holds open, deleted ones too.
QStringList openTemporaryFiles()
{
    const QString folder = FileResolver::instance().tempFolder().folder();
    QStringList open;
    for (const QFileInfo& link :
         QDir(u"/proc/self/fd"_s).entryInfoList(QDir::Files | QDir::System)) {
        // For a deleted file that is still open, Linux appends a note to the end of the link
        // target. Comparing the beginning therefore finds those files too.
        const QString target = link.symLinkTarget();
        if (target.startsWith(folder))
            open.push_back(target);
    }
    return open;
}

TEST_F(ZipIndexTest, AnArchiveInsideAnArchiveKeepsNoFileOpenOnceItsLastUserLetsGo)
{
    auto fake = std::make_shared<Testing::FakeFileSystem>();
    const Testing::RegisteredFileSystems registered({fake});
    auto file = FileResolver::instance().tempFolder().newTempFile();
    // Stored, the inner archive is larger than what is held in memory: it is read through a
    // working copy.
    Testing::writeZip(file->path(), {{"big.bin", QByteArray(s_entrySize, 'i')}, {"x.txt", "x"}},
                      Testing::ZipMethod::Store);
    QFile inner(file->path());
    ASSERT_TRUE(inner.open(QIODevice::ReadOnly));
    auto outerFile = FileResolver::instance().tempFolder().newTempFile();
    Testing::writeZip(outerFile->path(), {{"inner.zip", inner.readAll()}},
                      Testing::ZipMethod::Store);
    QFile outer(outerFile->path());
    ASSERT_TRUE(outer.open(QIODevice::ReadOnly));
    fake->putFile(u"o.zip"_s, outer.readAll());
    // The bytes have been handed to the fake file system, so the sources are released before the
    // measurement begins.
    file.reset();
    outerFile.reset();
    FileResolver& resolver = FileResolver::instance();
    // inner and outer are still open and stay so until the test ends, so they appear in both lists
    // and cancel out.
    const QStringList before = openTemporaryFiles();

    auto copy = resolver.content(ItemPath(u"fake|o.zip|inner.zip"_s), m_monitor);
    const QString copyPath = copy->localFile()->path();
    // Goes through the inner archive, whose index is kept from here on. A handle kept with it
    // would hold the working copy open.
    EXPECT_EQ(bytesOf(*resolver.content(ItemPath(u"fake|o.zip|inner.zip|x.txt"_s), m_monitor)),
              "x");
    copy.reset();
    // The file's name can be gone while a handle still occupies its space, hence the second check
    // below.
    EXPECT_FALSE(QFile::exists(copyPath));
    // Its space is given back too: no handle of the kept index holds the removed file.
    EXPECT_EQ(openTemporaryFiles(), before);
}

TEST_F(ZipIndexTest, AnEntryLargerThanTheFreeSpaceIsRefusedBeforeItIsWritten)
{
    QTemporaryDir scratch;
    // The archive lies outside the temporary folder and is written before the small file system
    // takes that folder's place, so it stays within reach.
    const QString archivePath = scratch.filePath(u"bomb.zip"_s);
    Testing::writeZip(archivePath, {{"a.bin", QByteArray(s_entrySize, 'z')}});
    auto content = std::make_shared<LinkEntry>(42'000, std::make_shared<TempFile>(archivePath));
    content->setPath(ItemPath(u"fake|/bomb.zip"_s));
    const QString folder = FileResolver::instance().tempFolder().folder();
    // Room for 1'000'000 bytes, while the entry needs 1'500'000. The archive's own limits are left
    // at their defaults, so the free space is what decides.
    const Testing::SmallFileSystem disk(folder, 1'000'000);
    // Where such a file system cannot be set up, the test is skipped and does not count as failed.
    if (!disk.isMounted())
        GTEST_SKIP() << "no small file system: " << disk.failure().toStdString();
    ZipArchiveHandler handler;
    try {
        handler.content(*content, u"a.bin"_s, m_monitor);
        ADD_FAILURE() << "extracted past the free space";
    } catch (const CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(u"fake|/bomb.zip|a.bin"_s)) << failure.what();
        // The needed size stands in the message, so the user can tell how much space is missing.
        EXPECT_TRUE(failure.message().contains(QString::number(s_entrySize))) << failure.what();
    }
    // No file at all, not even an empty or partial one, and nothing left on the handler's account.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(handler.diskUsed(), 0);
}

TEST_F(ZipIndexTest, AnArchiveCopiedIntoAFullTemporaryFolderIsNamedAsTheUserKnowsIt)
{
    // An archive on a file system that gives no local file is copied to the temporary
    // folder first; that folder fills up on the way.
    auto fake = std::make_shared<Testing::FakeFileSystem>();
    const Testing::RegisteredFileSystems registered({fake});
    QTemporaryDir scratch;
    const QString archivePath = scratch.filePath(u"m.zip"_s);
    // Left uninitialised because the loop below fills every byte.
    QByteArray noise(s_entrySize, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 5));
    // Stored, so the archive is larger than its 1'500'000 bytes of data and cannot fit into the
    // 1'000'000 of the small file system.
    Testing::writeZip(archivePath, {{"noise.bin", noise}}, Testing::ZipMethod::Store);
    QFile zipFile(archivePath);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    fake->putFile(u"m.zip"_s, zipFile.readAll());
    const QString folder = FileResolver::instance().tempFolder().folder();
    const Testing::SmallFileSystem disk(folder, 1'000'000);
    if (!disk.isMounted())
        GTEST_SKIP() << "no small file system: " << disk.failure().toStdString();
    try {
        // The path ends with "|" and so means the root inside the archive. Listing it forces the
        // archive to be copied first.
        FileResolver::instance().listing(ItemPath(u"fake|m.zip|"_s), m_monitor);
        ADD_FAILURE() << "copied past the free space";
    } catch (const CoreFailure& failure) {
        // The message has to begin with the path that was asked for, not with the name of the
        // temporary copy, which would mean nothing to the user.
        EXPECT_TRUE(failure.message().startsWith(u"fake|m.zip: "_s)) << failure.what();
        // The system's own text for a full disk is expected, compared through strerror so that the
        // check holds in any language.
        EXPECT_TRUE(failure.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << failure.what();
    }
    // The part that was copied before the space ran out has to be removed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

} // namespace
} // namespace Kelvane::Core
