/*
 * Tests the resolver's cache and its dispatch of operations against an in-memory file system with
 * settable times and call counters. A request asks the file system for an item's time, and a
 * changed time drops what was cached for that item. The tests compare pointers to tell a cached
 * record from a fresh one, and counters to see whether the file system was asked. Hooks in the
 * fake cancel a listing, hold a read or change a file midway, so that races run in a fixed order.
 * Later tests cover the memory budget, the separate place for heavy records and the checks around
 * an operation.
 */
#include "fakefilesystem.h"
#include <tests/support/testsync.h>

#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemerrors.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/streamentry.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/flagprogress.h>
#include <core/services/tasks/noprogress.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QIODevice>

#include <thread>
#include <utility>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;
using Testing::FakeFileSystem;

// The resolver is one shared instance, so its cache outlives a test. The registration clears it on
// construction and destruction, which is why counts and cache sizes can be compared from a known
// start.
class FileResolverTest : public testing::Test
{
protected:
    FileResolverTest()
        : m_fake(std::make_shared<FakeFileSystem>())
        , m_registered({m_fake})
    { }

    FileResolver& resolver() { return FileResolver::instance(); }
    ProgressMonitor& monitor() { return NoProgress::instance(); }
    // Takes the path as the fake's table has it: "a.txt" becomes "fake|a.txt".
    static ItemPath path(const QString& inner) { return ItemPath(u"fake|"_s + inner); }

    std::shared_ptr<FakeFileSystem> m_fake;
    Testing::RegisteredFileSystems m_registered;
};

TEST_F(FileResolverTest, AnUnchangedTimeKeepsTheCachedEntryAChangedOneDropsEverythingBelow)
{
    m_fake->putFile(u"a.txt"_s, "bytes", 1000);
    const auto first = resolver().stat(path(u"a.txt"_s), monitor());
    const auto second = resolver().stat(path(u"a.txt"_s), monitor());
    // These are shared pointers, so equality means the very same record and not just an equal one.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->path(), path(u"a.txt"_s));

    const auto content = resolver().content(path(u"a.txt"_s), monitor());
    EXPECT_EQ(content->openInput()->readAll(), "bytes");
    EXPECT_EQ(resolver().cachedContent(path(u"a.txt"_s)), content);

    m_fake->putFile(u"a.txt"_s, "fresh", 2000);
    // The stat has to come before the look into the cache, since it is what finds time 2000 in
    // place of 1000 and drops the old content.
    const auto third = resolver().stat(path(u"a.txt"_s), monitor());
    EXPECT_NE(third, first);
    EXPECT_EQ(third->time(), 2000);
    EXPECT_EQ(resolver().cachedContent(path(u"a.txt"_s)), nullptr);
    EXPECT_EQ(resolver().content(path(u"a.txt"_s), monitor())->openInput()->readAll(), "fresh");
}

TEST_F(FileResolverTest, AListingCancelledOnTheWayIsNotKeptForTheNextRequest)
{
    m_fake->putFolder(u"dir"_s);
    m_fake->putFile(u"dir/a.txt"_s, "a");
    m_fake->putFile(u"dir/b.txt"_s, "b");
    FlagProgress cancelled;
    cancelled.setContinue(true);
    // The hook knows the first request by the address of its monitor and cancels it just before
    // the fake checks it. The fake then returns an empty listing with time 0, which would look
    // like an empty folder if it were kept.
    m_fake->beforeListing = [&](ProgressMonitor& asked) {
        if (&asked == &cancelled)
            cancelled.setContinue(false);
    };
    resolver().listing(path(u"dir"_s), cancelled);
    const auto listing = resolver().listing(path(u"dir"_s), monitor());
    EXPECT_EQ(listing->fileNames(), (QStringList {u"a.txt"_s, u"b.txt"_s}));
    // One call for the cancelled request and one for the whole listing.
    EXPECT_EQ(m_fake->listings, 2);
    // A whole listing is kept.
    resolver().listing(path(u"dir"_s), monitor());
    EXPECT_EQ(m_fake->listings, 2);
}

TEST_F(FileResolverTest, AnUnknownTimeIsReadAgainOnEveryRequest)
{
    // With an unknown time there is no way to tell that a file is unchanged, so a cached record is
    // not reused, and two requests reach the fake twice.
    m_fake->putFile(u"u.txt"_s, "x", EntryInfo::UNKNOWN_TIME);
    resolver().content(path(u"u.txt"_s), monitor());
    resolver().content(path(u"u.txt"_s), monitor());
    EXPECT_EQ(m_fake->contents, 2);
    EXPECT_NE(resolver().stat(path(u"u.txt"_s), monitor()),
              resolver().stat(path(u"u.txt"_s), monitor()));
}

TEST_F(FileResolverTest, WrongKindsInnerItemsAndUnknownIdsFail)
{
    m_fake->putFolder(u"dir"_s);
    m_fake->putFile(u"file"_s, "x");
    EXPECT_THROW(resolver().content(path(u"dir"_s), monitor()), CoreFailure);
    EXPECT_THROW(resolver().loadContent(path(u"dir"_s), monitor()), CoreFailure);
    EXPECT_THROW(resolver().listing(path(u"file"_s), monitor()), CoreFailure);

    // The fake has no m.zip, yet the failure expected below is about the path reaching into an
    // archive and not about a missing item.
    const ItemPath inner(u"fake|m.zip|x.txt"_s);
    EXPECT_TRUE(resolver().operations(inner, monitor()).isEmpty());
    try {
        resolver().runOperation(inner, OperationSignature::RENAME.name(), {}, monitor());
        ADD_FAILURE() << "ran";
    } catch (const CoreFailure& failure) {
        EXPECT_EQ(failure.message(), FileSystemErrors::notTopLevel().message());
    }

    // The first path differs from the registered id by case alone, so ids are case-sensitive. The
    // second asks for an archive type that is not known. In both cases the message must quote the
    // part that was not found.
    for (const auto& [text, quoted] :
         {std::pair {u"Fake|x"_s, u"'Fake'"_s}, std::pair {u"fake|file|<rar>y"_s, u"'rar'"_s}}) {
        SCOPED_TRACE(text.toStdString());
        try {
            resolver().stat(ItemPath(text), monitor());
            ADD_FAILURE() << "resolved";
        } catch (const CoreFailure& failure) {
            EXPECT_TRUE(failure.message().contains(quoted)) << failure.what();
        }
    }
    // A failed request leaves nothing behind, and looking in the cache under an unknown id gives
    // null instead of a failure.
    EXPECT_EQ(resolver().cachedEntry(ItemPath(u"Fake|x"_s)), nullptr);
}

TEST_F(FileResolverTest, TheLeastRecentlyUsedEntryGoesFirstAndTheBudgetHolds)
{
    // Three blocks make 900,000 bytes and four make 1,200,000. The budget has to lie between the
    // two, so that the fourth read pushes out exactly one block.
    const QByteArray block(300'000, 'b');
    for (const QString& name : {u"1"_s, u"2"_s, u"3"_s, u"4"_s})
        m_fake->putFile(name, block);
    resolver().content(path(u"1"_s), monitor());
    resolver().content(path(u"2"_s), monitor());
    resolver().content(path(u"3"_s), monitor());
    // Reading 1 makes it the youngest: 2 is the oldest content now.
    ASSERT_NE(resolver().cachedContent(path(u"1"_s)), nullptr);
    // Dropping 2 makes enough room, so 1 and 3 must both survive.
    resolver().content(path(u"4"_s), monitor());

    EXPECT_NE(resolver().cachedContent(path(u"1"_s)), nullptr);
    EXPECT_EQ(resolver().cachedContent(path(u"2"_s)), nullptr);
    EXPECT_NE(resolver().cachedContent(path(u"3"_s)), nullptr);
    EXPECT_NE(resolver().cachedContent(path(u"4"_s)), nullptr);
    EXPECT_LE(resolver().cacheUsed(), FileResolver::BUDGET_LIMIT);

    // A record larger than the whole budget is returned but not kept.
    m_fake->putFile(u"huge"_s, QByteArray(1'200'000, 'h'));
    EXPECT_EQ(resolver().content(path(u"huge"_s), monitor())->length(), 1'200'000);
    EXPECT_EQ(resolver().cachedContent(path(u"huge"_s)), nullptr);
    EXPECT_LE(resolver().cacheUsed(), FileResolver::BUDGET_LIMIT);

    resolver().clear();
    EXPECT_EQ(resolver().cacheUsed(), 0);
}

// A derived record of a given weight.
class Weighed : public EntryInfo
{
public:
    // The weight is merely claimed, so a test can fill the cache without using that much memory.
    explicit Weighed(qint64 weight)
        : EntryInfo(0)
        , m_weight(weight)
    { }
    qint64 weight() const override { return m_weight; }

private:
    qint64 m_weight;
};

TEST_F(FileResolverTest, DerivedRecordsHeavierThanTheBudgetAreKeptApartAndCapped)
{
    // Too heavy for the budget, yet light enough for two of them to fit among the large records.
    constexpr qint64 s_heavy = 2 * FileResolver::BUDGET_LIMIT;
    // The steps below count on room for two large records; another number should stop the build
    // rather than fail in a puzzling way.
    static_assert(FileResolver::LARGE_RECORD_COUNT == 2);
    for (const QString& name : {u"a.zip"_s, u"b.zip"_s, u"c.zip"_s})
        m_fake->putFile(name, "x", 1000);
    const auto a = std::make_shared<Weighed>(s_heavy);
    const auto b = std::make_shared<Weighed>(s_heavy);
    const auto c = std::make_shared<Weighed>(s_heavy);
    // The entries are cached before used is measured, so that later differences come from the
    // derived records alone.
    for (const QString& name : {u"a.zip"_s, u"b.zip"_s, u"c.zip"_s})
        resolver().stat(path(name), monitor());
    const qint64 used = resolver().cacheUsed();
    resolver().putDerived(path(u"a.zip"_s), a);
    resolver().putDerived(path(u"b.zip"_s), b);
    // This look also makes a the more recently used of the two, so b is the one that leaves when c
    // arrives.
    EXPECT_EQ(resolver().cachedDerived(path(u"a.zip"_s)), a);
    // The third goes in, the least recently used one out; the budget's records all stay.
    resolver().putDerived(path(u"c.zip"_s), c);
    EXPECT_EQ(resolver().cachedDerived(path(u"a.zip"_s)), a);
    EXPECT_EQ(resolver().cachedDerived(path(u"b.zip"_s)), nullptr);
    EXPECT_EQ(resolver().cachedDerived(path(u"c.zip"_s)), c);
    EXPECT_EQ(resolver().largeRecordsUsed(), 2 * s_heavy);
    // Heavy records are counted apart, so the budget's own figure has not moved.
    EXPECT_EQ(resolver().cacheUsed(), used);

    // A lighter record for the same path replaces the heavy one in the budget.
    const auto light = std::make_shared<Weighed>(100);
    resolver().putDerived(path(u"a.zip"_s), light);
    EXPECT_EQ(resolver().cachedDerived(path(u"a.zip"_s)), light);
    // The heavy record of a has gone and c remains, so the large records fall from two to one
    // while the budget grows by the 100 of the light one.
    EXPECT_EQ(resolver().largeRecordsUsed(), s_heavy);
    EXPECT_EQ(resolver().cacheUsed(), used + 100);

    // Dropped when its item changes; one heavier than the large records' limit is never kept.
    m_fake->putFile(u"c.zip"_s, "y", 2000);
    // The stat finds time 2000 and drops c, the last large record: b was pushed out earlier and a
    // now lies in the budget.
    resolver().stat(path(u"c.zip"_s), monitor());
    EXPECT_EQ(resolver().cachedDerived(path(u"c.zip"_s)), nullptr);
    EXPECT_EQ(resolver().largeRecordsUsed(), 0);
    // One unit above the limit is too much for either place, so the record is dropped without a
    // failure.
    resolver().putDerived(path(u"b.zip"_s),
                          std::make_shared<Weighed>(FileResolver::LARGE_RECORD_LIMIT + 1));
    EXPECT_EQ(resolver().cachedDerived(path(u"b.zip"_s)), nullptr);
    EXPECT_EQ(resolver().largeRecordsUsed(), 0);

    resolver().clear();
    EXPECT_EQ(resolver().cacheUsed(), 0);
}

TEST_F(FileResolverTest, ARecordCachedTwiceByRacingThreadsIsCountedOnce)
{
    m_fake->putFile(u"r.txt"_s, "12345");
    // The first gate tells that the thread has entered the read, the second lets it go on.
    // Together they force two overlapping reads of the same file.
    Testing::Gate firstInside;
    Testing::Gate release;
    std::atomic<int> calls = 0;
    m_fake->beforeContent = [&](const QString&) {
        // The first caller alone waits; the second passes straight through, or both would be
        // stuck.
        if (calls++ == 0) {
            firstInside.open();
            ASSERT_TRUE(release.waitOpen());
        }
    };
    // Caches the entry first, so that before already includes it and the content is the only thing
    // added later.
    resolver().stat(path(u"r.txt"_s), monitor());
    const qint64 before = resolver().cacheUsed();

    std::thread first([&] { resolver().content(path(u"r.txt"_s), monitor()); });
    ASSERT_TRUE(firstInside.waitOpen());
    // Runs to its end and caches the content while the first thread is still held before its own
    // read.
    resolver().content(path(u"r.txt"_s), monitor());
    // Now the first thread finishes and brings a second record for a path that already has one.
    release.open();
    first.join();

    // The text has 5 bytes and a byte content adds 16, so the total grows by 21; counting both
    // records would give 42.
    EXPECT_EQ(resolver().cacheUsed(), before + 5 + 16);
    resolver().clear();
    EXPECT_EQ(resolver().cacheUsed(), 0);
}

TEST_F(FileResolverTest, AContentReadBeforeItsFileChangedIsNotKeptUnderTheNewEntry)
{
    m_fake->putFile(u"s.txt"_s, "old", 1000);
    resolver().stat(path(u"s.txt"_s), monitor());
    bool changed = false;
    m_fake->afterContent = [&](const QString&) {
        // Acts on the first read alone, so that the last read of the test is left undisturbed.
        if (std::exchange(changed, true))
            return;
        // The file changes just after this read, and another reader sees the change before
        // the read's result reaches the cache.
        m_fake->putFile(u"s.txt"_s, "new", 2000);
        // This call comes from inside the resolver's own content request, so the resolver must not
        // hold a lock that stat needs while it asks the file system.
        resolver().stat(path(u"s.txt"_s), monitor());
    };
    // The caller still gets the bytes that were read, but they belong to time 1000 and must not be
    // stored under the entry of time 2000. The next request therefore reads again.
    EXPECT_EQ(resolver().content(path(u"s.txt"_s), monitor())->openInput()->readAll(), "old");
    EXPECT_EQ(resolver().cachedContent(path(u"s.txt"_s)), nullptr);
    EXPECT_EQ(resolver().content(path(u"s.txt"_s), monitor())->openInput()->readAll(), "new");
}

TEST_F(FileResolverTest, OperationsCheckTheirKindAndArgumentsBeforeRunning)
{
    m_fake->putFile(u"f"_s, "x");
    const ItemPath file = path(u"f"_s);
    QStringList names;
    for (const OperationSignature& signature : resolver().operations(file, monitor()))
        names.append(signature.name());
    // The names come in the order in which the fake declares its operations; both accept an
    // existing item.
    EXPECT_EQ(names, (QStringList {u"RENAME"_s, u"OPEN_OUTPUT"_s}));
    EXPECT_TRUE(resolver().operations(path(u"missing"_s), monitor()).isEmpty());

    // DELETE exists in the core, but this file system does not declare it.
    EXPECT_THROW(resolver().runOperation(file, u"DELETE"_s, {}, monitor()), IllegalArgument);
    // The arguments are complete here, so it is the missing item that causes the refusal.
    EXPECT_THROW(resolver().runOperation(path(u"missing"_s), u"RENAME"_s,
                                         {{OperationSignature::NAME_KEY, u"n"_s}}, monitor()),
                 IllegalArgument);
    // First the required name is absent, then it is there with a number in place of a string.
    EXPECT_THROW(resolver().runOperation(file, u"RENAME"_s, {}, monitor()), UncheckedFailure);
    EXPECT_THROW(
        resolver().runOperation(file, u"RENAME"_s, {{OperationSignature::NAME_KEY, 42}}, monitor()),
        UncheckedFailure);
    // None of the refused calls reached the operation, so the checks come before execute.
    EXPECT_EQ(m_fake->renames, 0);
    // This operation runs but leaves no stream in its results, so the resolver must check the
    // results as well as the arguments.
    EXPECT_THROW(resolver().runOperation(file, u"OPEN_OUTPUT"_s, {}, monitor()), UncheckedFailure);

    // An argument the signature does not ask for is passed on, not refused, so two arrive.
    resolver().runOperation(file, u"RENAME"_s,
                            {{OperationSignature::NAME_KEY, u"n"_s}, {u"extra"_s, 1}}, monitor());
    EXPECT_EQ(m_fake->renames, 1);
    EXPECT_EQ(m_fake->lastArguments.size(), 2);

    // Each of these keys is the type name of the value it stands for, so a mismatch between the
    // constant and Qt's name for the type shows up here.
    EXPECT_EQ(OperationSignature::NAME_KEY, QLatin1String(QVariant(u"x"_s).typeName()));
    EXPECT_EQ(OperationSignature::OUTPUT_KEY,
              QLatin1String(QVariant::fromValue(std::shared_ptr<QIODevice>()).typeName()));
}

TEST_F(FileResolverTest, ListingsAreCachedUnderTheirFolder)
{
    m_fake->putFolder(u"d"_s);
    m_fake->putFile(u"d/x"_s, "1");
    m_fake->putFolder(u"d/sub"_s);
    const auto listing = resolver().listing(path(u"d"_s), monitor());
    EXPECT_EQ(listing->fileNames(), QStringList {u"x"_s});
    EXPECT_EQ(listing->folderNames(), QStringList {u"sub"_s});
    EXPECT_EQ(resolver().listing(path(u"d"_s), monitor()), listing);
    // The second request was answered from the cache, so the fake was asked for the listing once.
    EXPECT_EQ(m_fake->listings, 1);
    EXPECT_EQ(resolver().cachedListing(path(u"d"_s)), listing);
}

} // namespace
} // namespace Kelvane::Core
