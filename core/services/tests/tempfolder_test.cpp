/*
 * Tests temporary folders and atomic file output against the real file system. A TempFolder makes
 * a run folder below its parent with a lock file beside it, and on construction sweeps away the
 * folders whose lock names an ended process. Its temporary files are shared objects that last as
 * long as a user or an open stream holds them. AtomicFileOutput keeps the target unchanged until
 * commit or close. Failures arrive as CoreFailure or, where nothing is thrown, as texts caught by
 * a ProblemRecorder.
 */
#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include "smallfilesystem.h"

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Follows links and drops the file type bits. The structure starts zeroed, so a path that cannot
// be examined gives mode 0.
mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// A failed assertion returns from this helper only; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The lock file that a process which has ended left: this process's lock file with the
// process id of one that ran and ended.
void writeEndedLock(const QString& path)
{
    QProcess child;
    child.start(u"true"_s, QStringList());
    ASSERT_TRUE(child.waitForStarted());
    // Has to be read before waitForFinished, since QProcess gives 0 once the process has ended.
    const qint64 pid = child.processId();
    ASSERT_TRUE(child.waitForFinished());
    QByteArray contents;
    {
        QLockFile own(path);
        ASSERT_TRUE(own.tryLock(0));
        // Read while the lock is held, because QLockFile deletes its file on release.
        contents = readAll(path);
    }
    // The process id is the first line of a lock file. Everything from the first line break on is
    // kept, so only the id differs from a lock of this process.
    contents = QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
    writeFile(path, contents);
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

class TempFolderTest : public testing::Test
{
protected:
    QTemporaryDir m_scratch;
    // Not created by the fixture, so a test can choose to put a folder, a file or a link there.
    QString parent() const { return m_scratch.filePath(u"temp"_s); }
};

TEST_F(TempFolderTest, StartDeletesFoldersOfEndedProcessesButNotOfRunningOnes)
{
    QDir().mkpath(parent() + u"/run-1-ended/sub"_s);
    writeFile(parent() + u"/run-1-ended/sub/0"_s, "old");
    // A lock stands beside its folder and carries the folder's name with ".lock" added; that is
    // how the sweep pairs them.
    writeEndedLock(parent() + u"/run-1-ended.lock"_s);
    QDir().mkpath(parent() + u"/run-2-running"_s);
    writeFile(parent() + u"/run-2-running/0"_s, "live");
    // Held until the test ends, by this process, so its owner counts as running throughout.
    QLockFile running(parent() + u"/run-2-running.lock"_s);
    ASSERT_TRUE(running.tryLock(0));

    const TempFolder folder(parent());

    EXPECT_FALSE(QFileInfo::exists(parent() + u"/run-1-ended"_s));
    EXPECT_FALSE(QFileInfo::exists(parent() + u"/run-1-ended.lock"_s));
    EXPECT_EQ(readAll(parent() + u"/run-2-running/0"_s), "live");
    EXPECT_TRUE(QFileInfo(folder.folder()).isDir());
    EXPECT_TRUE(QFileInfo(folder.folder()).absolutePath()
                == QFileInfo(parent()).absoluteFilePath());

    // A second process's start leaves this one's folder alone while it runs.
    const TempFolder second(parent());
    EXPECT_TRUE(QFileInfo(folder.folder()).isDir());
    EXPECT_NE(second.folder(), folder.folder());
}

TEST_F(TempFolderTest, TheSweepDeletesOnlyWhatItsOwnLockFilesName)
{
    // A folder without a lock file, a lock that is a link, a lock that is a FIFO (which
    // would block whoever read it) and another file: none of them was made by a run.
    QDir().mkpath(parent() + u"/run-3-unlocked"_s);
    writeFile(parent() + u"/run-3-unlocked/kept"_s, "kept");
    writeFile(m_scratch.filePath(u"elsewhere.lock"_s), "");
    QDir().mkpath(parent() + u"/run-4-linked"_s);
    ASSERT_TRUE(
        QFile::link(m_scratch.filePath(u"elsewhere.lock"_s), parent() + u"/run-4-linked.lock"_s));
    QDir().mkpath(parent() + u"/run-5-fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(parent() + u"/run-5-fifo.lock"_s).constData(), 0600), 0);
    writeFile(parent() + u"/run-6-file"_s, "kept");

    const TempFolder folder(parent());

    for (const QString& kept : {u"run-3-unlocked/kept"_s, u"run-4-linked"_s, u"run-4-linked.lock"_s,
                                u"run-5-fifo"_s, u"run-5-fifo.lock"_s, u"run-6-file"_s}) {
        SCOPED_TRACE(kept.toStdString());
        // exists follows a link and is false for one whose target is gone, so the link itself is
        // asked for as well.
        EXPECT_TRUE(QFileInfo::exists(parent() + u'/' + kept)
                    || QFileInfo(parent() + u'/' + kept).isSymLink());
    }
    EXPECT_EQ(modeOf(parent()), 0700);
    EXPECT_EQ(modeOf(folder.folder()), 0700);
    EXPECT_EQ(modeOf(folder.folder() + u".lock"_s), 0600);
}

TEST_F(TempFolderTest, AParentReplacedByALinkIsNeitherUsedNorSwept)
{
    // What the link leads to looks like a temporary folder of ended runs.
    const QString target = m_scratch.filePath(u"precious"_s);
    QDir().mkpath(target + u"/run-1-ended"_s);
    writeFile(target + u"/run-1-ended/data"_s, "precious");
    // A genuine lock of an ended process: a sweep that followed the link would delete the folder
    // beside it.
    writeEndedLock(target + u"/run-1-ended.lock"_s);
    writeFile(target + u"/run-2"_s, "precious");
    ASSERT_TRUE(QFile::link(target, parent()));
    const QStringList before = QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // Must exist before the folder, whose constructor already reports the problem.
    const Testing::ProblemRecorder problems;
    TempFolder folder(parent());

    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(readAll(target + u"/run-1-ended/data"_s), "precious");
    ASSERT_EQ(problems.texts().size(), 1);
    EXPECT_TRUE(problems.texts()[0].contains(parent())) << problems.texts()[0].toStdString();
    // Construction reports and goes on; the exception comes only when a file is asked for.
    EXPECT_THROW(folder.newTempFile(), CoreFailure);
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QFileInfo(parent()).isSymLink());
}

TEST_F(TempFolderTest, ALooseParentIsTightened)
{
    QDir().mkpath(parent());
    ::chmod(QFile::encodeName(parent()).constData(), 0777);
    // An existing parent open to everyone, mode 0777, is narrowed to 0700 when it is taken over.
    const TempFolder folder(parent());
    EXPECT_EQ(modeOf(parent()), 0700);
}

TEST_F(TempFolderTest, FilesAreNumberedFromZeroExclusiveAndDeletedWithTheirLastUser)
{
    TempFolder folder(parent());
    auto first = folder.newTempFile();
    const auto second = folder.newTempFile();
    EXPECT_EQ(QFileInfo(first->path()).fileName(), u"0"_s);
    EXPECT_EQ(QFileInfo(second->path()).fileName(), u"1"_s);
    EXPECT_EQ(first->length(), 0);

    // A name taken already is left alone; the next number is used.
    writeFile(folder.folder() + u"/2"_s, "foreign");
    // Numbers 0 and 1 are in use and 2 belongs to a foreign file, so the next free number is 3.
    const auto third = folder.newTempFile();
    EXPECT_EQ(QFileInfo(third->path()).fileName(), u"3"_s);
    EXPECT_EQ(readAll(folder.folder() + u"/2"_s), "foreign");

    // An open stream keeps the file; the last reference deletes it.
    const QString path = first->path();
    std::weak_ptr<TempFile> watch = first;
    {
        // The stream lives in a block of its own, so that any reference it holds is gone before
        // the count below.
        auto output = first->openOutput();
        output->write("bytes");
        output->commit();
    }
    auto input = first->openInput();
    std::shared_ptr<TempFile> dropped = first;
    // The three owners are first, dropped and the open input stream.
    EXPECT_EQ(dropped.use_count(), 3);
    dropped.reset();
    first.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(input->readAll(), "bytes");
    // With both pointers reset the stream is the last owner, so dropping it deletes the file.
    input.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(QFileInfo::exists(path));

    EXPECT_EQ(modeOf(folder.folder()), 0700);
    {
        auto output = second->openOutput();
        output->write("private");
        output->commit();
    }
    EXPECT_EQ(modeOf(second->path()), 0600);

    second->setLastModified(1'234'567'000);
    EXPECT_EQ(second->lastModified(), 1'234'567'000);
}

TEST_F(TempFolderTest, AFolderThatCannotBeMadeIsReportedAndItsFilesFail)
{
    // A regular file takes up the path, so no folder can be made there or below it.
    writeFile(parent(), "a file where the folder should be");
    const Testing::ProblemRecorder problems;
    TempFolder folder(parent());
    ASSERT_EQ(problems.texts().size(), 1);
    EXPECT_TRUE(problems.texts()[0].contains(parent())) << problems.texts()[0].toStdString();
    EXPECT_THROW(folder.newTempFile(), CoreFailure);
}

class AtomicFileOutputTest : public testing::Test
{
protected:
    // Gives each test an existing target, so that a lost or early replacement can be seen.
    void SetUp() override { writeFile(target(), "old content"); }
    QString target() const { return m_scratch.filePath(u"target.txt"_s); }
    QTemporaryDir m_scratch;
};

TEST_F(AtomicFileOutputTest, CloseCommitsTheNewBytes)
{
    AtomicFileOutput output(target());
    output.write("new content");
    // The written bytes are not visible under the target's name before the commit.
    EXPECT_EQ(readAll(target()), "old content");
    output.close();
    EXPECT_FALSE(output.failed());
    EXPECT_EQ(readAll(target()), "new content");
}

TEST_F(AtomicFileOutputTest, AStreamDroppedOrClosedWhileUnwindingKeepsTheOldFile)
{
    {
        AtomicFileOutput output(target());
        output.write("half");
    }
    // Destroyed without commit or close, the output discards what was written.
    EXPECT_EQ(readAll(target()), "old content");

    try {
        AtomicFileOutput output(target());
        // Declared after the output and so destroyed before it: its destructor calls close while
        // the exception is in flight. An ordinary close commits, but this one must not, or half a
        // copy would replace the old file.
        struct CloseOnTheWayOut
        {
            AtomicFileOutput& output;
            ~CloseOnTheWayOut() { output.close(); }
        } closer {output};
        output.write("half");
        throw std::runtime_error("the copy failed");
    } catch (const std::runtime_error&) { }
    EXPECT_EQ(readAll(target()), "old content");
    // Neither abandoned output may leave a file beside the target; the listing does not show
    // hidden names.
    EXPECT_EQ(QDir(m_scratch.path()).entryList(QDir::Files), QStringList {u"target.txt"_s});
}

TEST_F(AtomicFileOutputTest, AFailedCommitIsThrownOrReportedNamingTheFile)
{
    const QString folder = m_scratch.filePath(u"sub"_s);
    QDir().mkdir(folder);
    const QString file = folder + u"/f.txt"_s;
    {
        AtomicFileOutput output(file);
        output.write("bytes");
        // With the folder gone the commit has nowhere to put the file. Calling commit throws,
        // while the same failure in close below is reported to the recorder and shown by failed.
        QDir(folder).removeRecursively();
        try {
            output.commit();
            ADD_FAILURE() << "committed";
        } catch (const CoreFailure& failure) {
            EXPECT_TRUE(failure.message().contains(file)) << failure.what();
        }
        EXPECT_TRUE(output.failed());
    }
    QDir().mkdir(folder);
    const Testing::ProblemRecorder problems;
    {
        AtomicFileOutput output(file);
        output.write("bytes");
        QDir(folder).removeRecursively();
        output.close();
        EXPECT_TRUE(output.failed());
    }
    ASSERT_EQ(problems.texts().size(), 1);
    EXPECT_TRUE(problems.texts()[0].contains(file));
    // A folder missing from the start is found by the constructor, which throws.
    EXPECT_THROW(AtomicFileOutput(m_scratch.filePath(u"no/such/folder/f"_s)), CoreFailure);
}

TEST_F(AtomicFileOutputTest, AFullDiskIsNamedWithTheFileAndKeepsTheOldContent)
{
    const QString folder = m_scratch.filePath(u"small"_s);
    QDir().mkdir(folder);
    // The disk holds 64 KiB and the write below brings 256 KiB, four times as much.
    const Testing::SmallFileSystem disk(folder, 64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "no small file system: " << disk.failure().toStdString();
    const QString file = folder + u"/text.txt"_s;
    writeFile(file, "old content");
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    {
        AtomicFileOutput output(file);
        // More than the disk holds, in one write: the disk takes part of it.
        const QByteArray bytes(256 * 1024, 'x');
        // Either a short count or an error value will do, as long as the full size is not claimed.
        EXPECT_NE(output.write(bytes), bytes.size());
        EXPECT_TRUE(output.errorString().contains(file)) << output.errorString().toStdString();
        EXPECT_TRUE(output.errorString().contains(noSpace)) << output.errorString().toStdString();
        // After the failed write a commit must refuse, or a truncated text would replace the old
        // one.
        EXPECT_THROW(output.commit(), CoreFailure);
    }
    const QByteArray kept = readAll(file);
    // Compared as a condition, so that a failure prints the size and not thousands of bytes.
    EXPECT_TRUE(kept == "old content") << "the file holds " << kept.size() << " other bytes";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList {u"text.txt"_s});
}

} // namespace
} // namespace Kelvane::Core
