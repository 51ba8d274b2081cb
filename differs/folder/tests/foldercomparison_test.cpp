/*
 * Runs whole folder comparisons and judges them by the text rows of pairLines(): a state, the left
 * name and the right name, parted by tabs, with "-" for a missing side. Both fixtures work alike:
 * a test makes its items first, then calls compare(), which builds a new cache and comparison,
 * runs it and keeps both, so that the root state, the cached entries and the open descriptors can
 * be examined afterwards. One fixture uses a temporary folder with real links, FIFOs and sockets;
 * the other a memory file system that fails on demand and counts calls. The last test checks the
 * settings object alone.
 */
#include "foldertesting.h"

#include <differs/folder/localcontentcomparer.h>

#include <core/compare/comparisoncancelled.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileitem.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/tree/pairs/pairnode.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace Kelvane::Folder {
namespace {

using namespace Qt::StringLiterals;
using Testing::FileSystemsScope;
using Testing::MemoryFileSystem;
using Testing::settingsOf;

// Fixture for comparisons on the real disk. The two sides are the folders L and R inside a
// temporary folder, and a test's relative paths start with one of them.
class FolderComparisonTest : public testing::Test
{
protected:
    QString path(const QString& relative) const { return m_scratch.filePath(relative); }
    /// Writes a file with the given bytes and modification time (seconds).
    void write(const QString& relative, const QByteArray& bytes, qint64 seconds = 1'600'000'000)
    {
        // Missing parent folders are made on the way, so writing "L/sub/c" also creates L and
        // L/sub. A test needs folder() just for a side or folder that would otherwise hold no
        // file.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
        file.close();
        // Access and modification time are both set to a whole second. Files written without a
        // time thus agree on it, and a mode that looks at times sees a difference only where a
        // test passes one.
        const timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path(relative)).constData(), times), 0);
    }
    void folder(const QString& relative) { QDir().mkpath(path(relative)); }

    // Compares L with R as they are on disk now and returns the rows. The cache is replaced on
    // each call, so a test may change the files between two calls without meeting entries of the
    // earlier one.
    QStringList compare(NameMatching matching, ContentMode mode, const QString& patterns = {})
    {
        const auto settings = settingsOf(matching, mode, patterns);
        m_cache = std::make_unique<EntryCache>();
        m_comparison = std::make_unique<FolderComparison>(FileSystemsScope::local(path(u"L"_s)),
                                                          FileSystemsScope::local(path(u"R"_s)),
                                                          *settings, *m_cache);
        m_comparison->recompute({});
        return m_comparison->pairLines();
    }
    // Judges the latest compare(); before the first one there is no comparison to ask.
    Compare::DiffKind rootState() const { return m_comparison->root()->state(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // comparison goes before the cache it was given by reference, and both go before the temporary
    // folder and the file systems.
    FileSystemsScope m_scope;
    QTemporaryDir m_scratch;
    std::unique_ptr<EntryCache> m_cache;
    std::unique_ptr<FolderComparison> m_comparison;
};

TEST_F(FolderComparisonTest, ExactNamesPairAlongTheCommonNamesAndStretchesShareARow)
{
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
        write(u"L/"_s + name, "same");
    for (const QString& name : {u"a"_s, u"bx"_s, u"c"_s})
        write(u"R/"_s + name, "same");
    write(u"R/c"_s, "other"); // a different size: changed at once

    // In name order the lists are a, b, c and a, bx, c. The two a meet; b sorts before bx and bx
    // before c, so each becomes a row of its own rather than sharing one; then the two c meet and
    // differ by size, four bytes against five.
    EXPECT_EQ(compare(NameMatching::EXACT, ContentMode::SAME_TIME_OR_CONTENT),
              (QStringList {u"SAME\ta\ta"_s, u"ONE_SIDED\tb\t-"_s, u"ONE_SIDED\t-\tbx"_s,
                            u"CHANGED\tc\tc"_s}));
    // A change below the root shows in the root as CONTAINS_CHANGES, not as CHANGED.
    EXPECT_EQ(rootState(), Compare::DiffKind::CONTAINS_CHANGES);
}

// Files of local folders are opened by their names in their open folders: the folders go
// when the comparison ends, so that no drive is kept from being unmounted by a finished tab.
TEST_F(FolderComparisonTest, AFinishedComparisonKeepsNoFolderOpen)
{
    for (const QString& name : {u"a"_s, u"b"_s, u"sub/c"_s}) {
        write(u"L/"_s + name, "same");
        write(u"R/"_s + name, "same");
    }
    write(u"R/b"_s, "diff"); // the same size, other bytes
    // Collects the targets of this process's open descriptors that lie in the temporary folder.
    // Descriptors appear as links under /proc/self/fd, so this works on Linux; QDir::System keeps
    // links whose target is no ordinary path, such as sockets, in the list. The canonical path is
    // needed because the kernel reports resolved paths, while the temporary folder may be reached
    // through a link.
    const auto openFolders = [this] {
        QStringList open;
        const QDir descriptors(u"/proc/self/fd"_s);
        for (const QString& entry :
             descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFileInfo(descriptors.filePath(entry)).symLinkTarget();
            if (target.startsWith(QDir(m_scratch.path()).canonicalPath()))
                open.append(target);
        }
        return open;
    };
    // SAME_CONTENT with equal sizes forces the bytes to be read, at the top and in sub, so the
    // folders really are used before the check below.
    EXPECT_EQ(compare(NameMatching::EXACT, ContentMode::SAME_CONTENT),
              (QStringList {u"SAME\ta\ta"_s, u"CHANGED\tb\tb"_s, u"SAME\tsub\tsub"_s,
                            u"SAME\tsub/c\tsub/c"_s}));
    // The fixture still holds the comparison here, so the folders must have been closed by the end
    // of recompute() and not by a destructor.
    EXPECT_EQ(openFolders(), QStringList());
}

// A name that is no regular file by the time it is opened (a FIFO put in a file's place
// after the listing) fails the pair and leaves no descriptor behind.
TEST_F(FolderComparisonTest, AFileThatIsNoLongerRegularWhenOpenedLeavesNothingOpen)
{
    write(u"L/a"_s, "same");
    write(u"R/a"_s, "same");
    // The FIFOs are handed straight to the comparer below. A whole comparison would know them as
    // special from the listing and never try to open them as files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_scratch.filePath(u"L/f"_s)).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_scratch.filePath(u"R/f"_s)).constData(), 0600), 0);
    // The count includes the descriptor that lists the folder and the two dot entries. They are
    // there each time, so two counts can be compared though neither is the exact number of open
    // files.
    const auto openFiles = [] {
        return QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System).size();
    };
    Internal::LocalContentComparer comparer;
    const QString left = m_scratch.filePath(u"L"_s);
    const QString right = m_scratch.filePath(u"R"_s);
    const int sides[2] = {};
    // This successful call comes before the first count on purpose: whatever the comparer holds
    // open for the two folders is then part of both counts, and a difference can come only from
    // the failing calls.
    EXPECT_TRUE(comparer.sameBytes(&sides[0], left, u"a"_s, &sides[1], right, u"a"_s));
    const auto before = openFiles();
    // Three rounds make a descriptor lost per call add up. A plain blocking open of a FIFO without
    // a writer would wait forever, so such a mistake shows as a hanging test.
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(comparer.sameBytes(&sides[0], left, u"f"_s, &sides[1], right, u"f"_s),
                     Core::CoreFailure);
    EXPECT_EQ(openFiles(), before);
}

// Covers a high score, a score of zero and equal long names in one folder, and the sorting that
// follows the pairing.
TEST_F(FolderComparisonTest, SimilarNamesPairByScoreAndComeOutSortedByName)
{
    // The length is chosen against CAPACITY: the first 120 characters over a length of 241 give
    // 0.498, which is below 0.5 and would count as 0. The two names pair only because equal names
    // are matched before scoring.
    const QString longName = QString(241, u'n');
    for (const QString& name : {u"report.txt"_s, u"a.txt"_s, u"ab"_s, longName})
        write(u"L/"_s + name, "x");
    for (const QString& name : {u"report2.txt"_s, u"b.txt"_s, u"cd"_s, longName})
        write(u"R/"_s + name, "x");

    // report.txt and report2.txt share 10 of 11 characters (0.91), a.txt and b.txt share 4 of 5
    // (0.8), and ab and cd share none, so they stay one-sided. Sorting then puts ab before cd by
    // comparing the one name each row has.
    EXPECT_EQ(compare(NameMatching::SIMILAR, ContentMode::NAMES_ONLY),
              (QStringList {u"SAME\ta.txt\tb.txt"_s, u"ONE_SIDED\tab\t-"_s, u"ONE_SIDED\t-\tcd"_s,
                            u"SAME\t"_s + longName + u'\t' + longName,
                            u"SAME\treport.txt\treport2.txt"_s}));
}

// Scoring the names of one large folder took long enough that Stop had to be heard inside it.
TEST_F(FolderComparisonTest, StopIsHeardWhileOneFolderIsPairedBySimilarNames)
{
    // No name occurs on both sides, so all 150 times 150, or 22,500, pairs reach the scoring. The
    // stop check comes once per 2048 pairs, first in the fourteenth row; with fewer than 46 files
    // a side the scoring would end before any check.
    for (int i = 0; i < 150; ++i) {
        write(u"L/left-%1.txt"_s.arg(i), "x");
        write(u"R/right-%1.txt"_s.arg(i), "x");
    }
    const auto settings = settingsOf(NameMatching::SIMILAR, ContentMode::NAMES_ONLY);
    EntryCache cache;
    // Built by hand because compare() passes an empty callback and so could not be stopped.
    FolderComparison comparison(FileSystemsScope::local(path(u"L"_s)),
                                FileSystemsScope::local(path(u"R"_s)), *settings, cache);
    int reports = 0;
    // The first report opens the work; Stop is pressed on the one after.
    EXPECT_THROW(comparison.recompute([&](double, const QString&) { return ++reports < 2; }),
                 Compare::ComparisonCancelled);
    EXPECT_EQ(reports, 2);
    ASSERT_NE(comparison.root(), nullptr);
    // It stopped within the pairing of the top folder, before any row was made.
    EXPECT_TRUE(comparison.root()->children().empty());
}

TEST_F(FolderComparisonTest, IgnorePatternsLeaveOutSuffixesAndExactNamesOnBothSides)
{
    // Each side has a file Build and a folder build, so the test needs a file system that tells
    // case apart.
    for (const QString& side : {u"L/"_s, u"R/"_s}) {
        for (const QString& name : {u"x.bak"_s, u".bak"_s, u"Build"_s, u"build.txt"_s})
            write(side + name, "x");
        write(side + u"build/inner"_s, "x");
    }
    // The suffix pattern takes x.bak and also .bak, where nothing precedes the suffix. The plain
    // pattern takes the folder build with its contents, but neither Build, which differs in case,
    // nor build.txt, which is longer. The space after the semicolon does not count.
    EXPECT_EQ(compare(NameMatching::EXACT, ContentMode::SAME_CONTENT, u"*.bak; build"_s),
              (QStringList {u"SAME\tBuild\tBuild"_s, u"SAME\tbuild.txt\tbuild.txt"_s}));
}

TEST_F(FolderComparisonTest, AFileAndAFolderOfTheSameNameAreNeverPaired)
{
    write(u"L/same"_s, "x");
    write(u"R/same/inner"_s, "x");
    // Files and folders are paired as separate groups, files first, so the left file's row
    // precedes the right folder's.
    EXPECT_EQ(compare(NameMatching::EXACT, ContentMode::SAME_CONTENT),
              (QStringList {u"ONE_SIDED\tsame\t-"_s, u"ONE_SIDED\t-\tsame"_s}));
    EXPECT_EQ(rootState(), Compare::DiffKind::CONTAINS_CHANGES);
}

// Each file pair differs in one chosen respect, and the same tree is compared again under each
// mode; the table below lists the names expected to be CHANGED.
TEST_F(FolderComparisonTest, ContentModesJudgeSizesTimesAndBytes)
{
    // name: left bytes, left time, right bytes, right time
    write(u"L/equal"_s, "abc", 100);
    write(u"R/equal"_s, "abc", 100);
    write(u"L/timeOnly"_s, "abc", 100);
    write(u"R/timeOnly"_s, "abc", 200);
    write(u"L/sameTimeOtherSize"_s, "abc", 100);
    write(u"R/sameTimeOtherSize"_s, "abcd", 100);
    write(u"L/sameSizeOtherBytes"_s, "abc", 100);
    write(u"R/sameSizeOtherBytes"_s, "xyz", 100);
    write(u"L/sub/f"_s, "1", 100);
    write(u"R/sub/f"_s, "1", 100);

    struct Case
    {
        ContentMode mode;
        QStringList changed;
    };
    // Names alone find nothing. SAME_SIZE sees three bytes against four. SAME_TIME_OR_CONTENT also
    // accepts sameSizeOtherBytes, because its times agree, and timeOnly, because its bytes do.
    // SAME_CONTENT ignores the equal times and finds abc against xyz.
    const Case cases[] = {
        {ContentMode::NAMES_ONLY, {}},
        {ContentMode::SAME_SIZE, {u"sameTimeOtherSize"_s}},
        {ContentMode::SAME_TIME_OR_CONTENT, {u"sameTimeOtherSize"_s}},
        {ContentMode::SAME_CONTENT, {u"sameSizeOtherBytes"_s, u"sameTimeOtherSize"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Core::enumName(c.mode));
        QStringList changed;
        // Field 1 of a row is the left name, which is present in every CHANGED pair here.
        for (const QString& line : compare(NameMatching::EXACT, c.mode)) {
            if (line.startsWith(u"CHANGED"_s))
                changed.append(line.section(u'\t', 1, 1));
        }
        // The expected lists are in name order; sorting keeps this test free of the order in which
        // rows come out.
        changed.sort();
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(rootState(),
                  c.changed.isEmpty() ? Compare::DiffKind::SAME
                                      : Compare::DiffKind::CONTAINS_CHANGES);
    }
}

TEST_F(FolderComparisonTest, ALinkLoopIsShownNotDescendedAndFifosCompareByKind)
{
    for (const QString& side : {u"L"_s, u"R"_s}) {
        folder(side);
        // The link points to the folder that holds it, so descending would find loop/loop and so
        // on without end.
        ASSERT_EQ(::symlink(".", QFile::encodeName(path(side + u"/loop"_s)).constData()), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(side + u"/pipe"_s)).constData(), 0600), 0);
    }
    // Two FIFOs are the same kind of item, never opened; a FIFO and a dangling link are not.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"L/odd"_s)).constData(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path(u"R/odd"_s)).constData()), 0);
    const QStringList lines = compare(NameMatching::EXACT, ContentMode::SAME_CONTENT);
    // A link to a folder is listed with the folders, so loop comes after the two special files
    // although its name sorts first. A dangling link is listed with the files, which is why odd
    // pairs with the FIFO of that name and is CHANGED instead of giving two one-sided rows.
    EXPECT_EQ(lines,
              (QStringList {u"CHANGED\todd\todd"_s, u"SAME\tpipe\tpipe"_s, u"SAME\tloop\tloop"_s}));
    const auto* pipe = m_cache->find(FileSystemsScope::local(path(u"L/pipe"_s)));
    ASSERT_NE(pipe, nullptr);
    // The row is SAME by kind, yet the cached entry still says that its content could not be
    // compared.
    EXPECT_EQ(m_cache->problemOf(*pipe), EntryProblem::NOT_COMPARABLE);
}

// The local reader once listed whatever is not a regular file among the folders, so that a
// side holding one listed its files out of name order and the pairing broke.
TEST_F(FolderComparisonTest, OneSpecialEntryLeavesThePairingOfItsFolderWhole)
{
    struct Case
    {
        const char* name;
        // Makes the special entry at the path and returns 0 on success, as the system calls do.
        std::function<int(const QByteArray& path)> make;
    };
    const Case cases[] = {
        {"fifo",
         [](const QByteArray& at) {
             return ::mkfifo(at.constData(), 0600);
         }},
        {"dangling link",
         [](const QByteArray& at) {
             return ::symlink("nowhere", at.constData());
         }},
        {"socket",
         [](const QByteArray& at) {
             const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address {};
             address.sun_family = AF_UNIX;
             // The address starts zeroed and its last byte is never written, so the path stays
             // terminated even if it were cut.
             std::strncpy(address.sun_path, at.constData(), sizeof(address.sun_path) - 1);
             const int bound
                 = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
             ::close(socket);
             // Closing the socket does not remove its name from the folder; the entry stays there
             // to be compared.
             return bound;
         }},
    };
    const QString home = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are rebuilt for each case: a zz left by the case before would make the next
        // call fail, since none of them replaces an existing name.
        QDir(path(u"L"_s)).removeRecursively();
        QDir(path(u"R"_s)).removeRecursively();
        write(u"L/same.txt"_s, "same");
        write(u"R/same.txt"_s, "same");
        write(u"R/zz"_s, "a file on the right");
        // A short path: a socket's address holds little over a hundred bytes.
        ASSERT_TRUE(QDir::setCurrent(path(u"L"_s)));
        // The name is relative, so the entry lands in L, the current folder at this moment. That
        // setting belongs to the whole process; it is put back before the result is asserted,
        // because a failed assertion leaves the test at once.
        const int made = c.make("zz");
        QDir::setCurrent(home);
        ASSERT_EQ(made, 0);
        for (const ContentMode mode : {ContentMode::SAME_CONTENT, ContentMode::NAMES_ONLY}) {
            SCOPED_TRACE(Core::enumName(mode));
            const QString zz = mode == ContentMode::NAMES_ONLY ? u"SAME"_s : u"CHANGED"_s;
            for (const NameMatching matching : Core::enumValues<NameMatching>()) {
                SCOPED_TRACE(Core::enumName(matching));
                // Were the special zz listed with the folders, the regular file zz on the right
                // would find no partner, and two one-sided rows would appear instead of one pair.
                EXPECT_EQ(compare(matching, mode),
                          (QStringList {u"SAME\tsame.txt\tsame.txt"_s, zz + u"\tzz\tzz"_s}));
            }
        }
    }
}

// Links are judged by their target text, not by what they lead to.
TEST_F(FolderComparisonTest, LinksWithTheSameTargetAreTheSame)
{
    folder(u"L"_s);
    folder(u"R"_s);
    write(u"L/file"_s, "left");
    write(u"R/file"_s, "right!");
    struct Link
    {
        const char* name;
        const char* left;
        const char* right;
        const char* state; // under SAME_CONTENT
    };
    // The third link is the telling one: both sides say "file", and the files so named differ in
    // size, yet the links are SAME.
    const Link links[] = {
        {"dangling", "nowhere", "nowhere", "SAME"},
        {"danglingElsewhere", "nowhere", "elsewhere", "CHANGED"},
        {"toFilesThatDiffer", "file", "file", "SAME"},
    };
    QStringList expected;
    for (const Link& link : links) {
        for (const auto& [side, target] : {std::pair {"L/", link.left}, {"R/", link.right}}) {
            const QByteArray at = QFile::encodeName(
                path(QString::fromLatin1(side) + QString::fromLatin1(link.name)));
            ASSERT_EQ(::symlink(target, at.constData()), 0);
        }
        expected.append(QString::fromLatin1(link.state) + u'\t' + QString::fromLatin1(link.name)
                        + u'\t' + QString::fromLatin1(link.name));
    }
    expected.append(u"CHANGED\tfile\tfile"_s);
    // The links and the regular file belong to one group and come out by name, so the expected
    // rows are ordered by their name field; the state in front must not take part.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return a.section(u'\t', 1, 1) < b.section(u'\t', 1, 1);
    });
    EXPECT_EQ(compare(NameMatching::EXACT, ContentMode::SAME_CONTENT), expected);
    for (const QString& line : compare(NameMatching::EXACT, ContentMode::NAMES_ONLY)) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.startsWith(u"SAME\t"_s));
    }
    // The root belongs to the latest comparison, the one by names only.
    EXPECT_EQ(rootState(), Compare::DiffKind::SAME);
}

TEST_F(FolderComparisonTest, FilesComeBeforeFoldersInEveryNameMatching)
{
    for (const QString& side : {u"L/"_s, u"R/"_s}) {
        write(side + u"b.txt"_s, "x");
        write(side + u"a/inner"_s, "x");
        write(side + u"c/inner"_s, "x");
    }
    for (const NameMatching matching : Core::enumValues<NameMatching>()) {
        SCOPED_TRACE(Core::enumName(matching));
        // Rows are ordered by name within a kind, so b.txt precedes the folder a. The children of
        // a folder follow it directly, before the next folder.
        EXPECT_EQ(
            compare(matching, ContentMode::NAMES_ONLY),
            (QStringList {u"SAME\tb.txt\tb.txt"_s, u"SAME\ta\ta"_s, u"SAME\ta/inner\ta/inner"_s,
                          u"SAME\tc\tc"_s, u"SAME\tc/inner\tc/inner"_s}));
    }
}

// The memory file system stands in where the local disk can't fail on demand (the tests may
// run as root, who reads anything).
class FailingFileSystemTest : public testing::Test
{
protected:
    // Compares /L with /R of the memory file system. Names are matched exactly throughout; these
    // tests vary the content mode alone.
    QStringList compare(ContentMode mode)
    {
        const auto settings = settingsOf(NameMatching::EXACT, mode);
        m_cache = std::make_unique<EntryCache>();
        m_comparison = std::make_unique<FolderComparison>(FileSystemsScope::memoryItem(u"/L"_s),
                                                          FileSystemsScope::memoryItem(u"/R"_s),
                                                          *settings, *m_cache);
        m_comparison->recompute({});
        return m_comparison->pairLines();
    }

    FileSystemsScope m_scope;
    // Taken from m_scope, which therefore has to be declared before it.
    MemoryFileSystem& m_memory = m_scope.memory();
    std::unique_ptr<EntryCache> m_cache;
    std::unique_ptr<FolderComparison> m_comparison;
};

TEST_F(FailingFileSystemTest, WhatCannotBeReadIsChangedInEveryMode)
{
    for (const QString& side : {u"/L"_s, u"/R"_s}) {
        m_memory.putFolder(side);
        m_memory.putFile(side + u"/ok"_s, "same");
        m_memory.putFile(side + u"/bad"_s, "same");
        m_memory.putFolder(side + u"/unlisted"_s);
    }
    // One failure is put on each side: the entry of a file on the right, the listing of a folder
    // on the left.
    m_memory.failOn(u"/R/bad"_s);
    m_memory.failListingOn(u"/L/unlisted"_s);
    for (const ContentMode mode : Core::enumValues<ContentMode>()) {
        SCOPED_TRACE(Core::enumName(mode));
        const QStringList lines = compare(mode);
        // The failing file counts as a file (its entry could not be read), the failing
        // folder keeps its entry but lists nothing. Names alone never differ in content.
        const QString state = mode == ContentMode::NAMES_ONLY ? u"SAME"_s : u"CHANGED"_s;
        EXPECT_EQ(lines,
                  (QStringList {state + u"\tbad\tbad"_s, u"SAME\tok\tok"_s,
                                state + u"\tunlisted\tunlisted"_s}));
        const auto* bad = m_cache->find(FileSystemsScope::memoryItem(u"/R/bad"_s));
        ASSERT_NE(bad, nullptr);
        // The problem is recorded in NAMES_ONLY too, where the row itself reads SAME.
        EXPECT_EQ(m_cache->problemOf(*bad), EntryProblem::UNREADABLE);
    }
}

// A file whose entry reads well but whose bytes cannot be read was CHANGED without saying why.
TEST_F(FailingFileSystemTest, BytesThatCannotBeReadMarkTheirSideUnreadable)
{
    for (const QString& side : {u"/L"_s, u"/R"_s}) {
        m_memory.putFolder(side);
        // The times differ on purpose. With equal ones SAME_TIME_OR_CONTENT would accept the pair
        // without touching the bytes, and the failure would not be met.
        m_memory.putFile(side + u"/locked"_s, "same", side == u"/L"_s ? 1000 : 2000);
    }
    m_memory.failContentOn(u"/L/locked"_s);
    for (const ContentMode mode : {ContentMode::SAME_CONTENT, ContentMode::SAME_TIME_OR_CONTENT}) {
        SCOPED_TRACE(Core::enumName(mode));
        EXPECT_EQ(compare(mode), QStringList {u"CHANGED\tlocked\tlocked"_s});
        const auto* left = m_cache->find(FileSystemsScope::memoryItem(u"/L/locked"_s));
        const auto* right = m_cache->find(FileSystemsScope::memoryItem(u"/R/locked"_s));
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(m_cache->problemOf(*left), EntryProblem::UNREADABLE);
        // The mark goes to the side that failed; the readable side keeps none, though the pair as
        // a whole is CHANGED.
        EXPECT_EQ(m_cache->problemOf(*right), EntryProblem::NONE);
    }
}

TEST_F(FailingFileSystemTest, EveryItemIsStatedOnceAndEveryFolderListedOnce)
{
    for (const QString& side : {u"/L"_s, u"/R"_s}) {
        m_memory.putFolder(side);
        for (int i = 0; i < 5; ++i) {
            m_memory.putFolder(side + u"/d%1"_s.arg(i));
            for (int j = 0; j < 4; ++j)
                m_memory.putFile(side + u"/d%1/f%2"_s.arg(i).arg(j), "x");
        }
    }
    // Makes one item without a partner, which must be stated once like the others. With two roots,
    // ten folders and forty files this gives 53 items.
    m_memory.putFile(u"/L/d0/f9"_s, "only left");
    compare(ContentMode::SAME_SIZE);
    for (const QString& item : m_memory.paths()) {
        SCOPED_TRACE(item.toStdString());
        EXPECT_EQ(m_memory.stats(item), 1);
        // File names start with f and folder names with d, so "/f" in a path tells a file, which
        // must never be listed.
        EXPECT_EQ(m_memory.listings(item), item.contains(u"/f"_s) ? 0 : 1);
    }
    EXPECT_EQ(m_cache->statCount(), m_memory.paths().size());
}

// Comparing many small files, every pair was opened even where the entries of the listing
// already gave different sizes.
TEST_F(FailingFileSystemTest, FilesOfDifferentSizesAreChangedWithoutReadingTheirBytes)
{
    for (const QString& side : {u"/L"_s, u"/R"_s}) {
        m_memory.putFolder(side);
        // Equal bytes with different times, so both modes below have to read them.
        m_memory.putFile(side + u"/same"_s, "bytes", side == u"/L"_s ? 1000 : 2000);
        // Four bytes on each side and the same time: SAME_CONTENT reads them and finds a change,
        // while SAME_TIME_OR_CONTENT stops at the time.
        m_memory.putFile(side + u"/sameSize"_s, side == u"/L"_s ? "left" : "rite", 1000);
    }
    m_memory.putFile(u"/L/otherSize"_s, "short", 1000);
    m_memory.putFile(u"/R/otherSize"_s, "longer", 2000);
    for (const ContentMode mode : {ContentMode::SAME_CONTENT, ContentMode::SAME_TIME_OR_CONTENT}) {
        SCOPED_TRACE(Core::enumName(mode));
        // The read counts run on through both modes, so each round compares with the values at its
        // start.
        const auto contentsBefore = [this](const QString& path) {
            return m_memory.contents(path);
        };
        const int leftBefore = contentsBefore(u"/L/otherSize"_s);
        const int rightBefore = contentsBefore(u"/R/otherSize"_s);
        const int sameBefore = contentsBefore(u"/L/same"_s);
        EXPECT_EQ(
            compare(mode),
            (QStringList {u"CHANGED\totherSize\totherSize"_s, u"SAME\tsame\tsame"_s,
                          mode == ContentMode::SAME_CONTENT ? u"CHANGED\tsameSize\tsameSize"_s
                                                            : u"SAME\tsameSize\tsameSize"_s}));
        EXPECT_EQ(m_memory.contents(u"/L/otherSize"_s), leftBefore);
        EXPECT_EQ(m_memory.contents(u"/R/otherSize"_s), rightBefore);
        // Equal sizes and other times: the bytes decide.
        EXPECT_EQ(m_memory.contents(u"/L/same"_s), sameBefore + 1);
    }
}

TEST(FolderDifferSettingsTest, DefaultsAndStoredNamesOfNoConstant)
{
    FolderDifferSettings settings;
    EXPECT_EQ(settings.nameMatching(), NameMatching::EXACT);
    EXPECT_EQ(settings.contentMode(), ContentMode::SAME_TIME_OR_CONTENT);
    // Semicolons and commas both separate patterns, the blanks around each are dropped, and the
    // empty piece between the two commas gives no pattern.
    settings.setIgnorePatterns(u" *.bak ;build,, x "_s);
    EXPECT_EQ(settings.ignorePatterns(), (QStringList {u"*.bak"_s, u"build"_s, u"x"_s}));
    // Writes to the table directly, since the typed setters take constants and could not store a
    // name that none of them has.
    settings.table().setValue(FolderDifferSettings::CONTENT_MODE_KEY, u"BYTES"_s);
    try {
        settings.contentMode();
        FAIL() << "no failure";
    } catch (const Core::IllegalArgument& failure) {
        // The message has to name both the enum and the stored text, so that a bad value can be
        // found.
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(u"ContentMode"_s));
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(u"BYTES"_s));
    }
    // The copy is taken before the change and must keep the old value, which shows that the two do
    // not share their table.
    const auto copy = settings.copy();
    settings.setNameMatching(NameMatching::SIMILAR);
    EXPECT_EQ(static_cast<FolderDifferSettings&>(*copy).nameMatching(), NameMatching::EXACT);
}

} // namespace
} // namespace Kelvane::Folder
