/*
 * Checks how the program's own files are read, set aside when damaged, and written. The tests
 * plant regular files, FIFOs, links and folders in a temporary folder and then look at the entries
 * themselves, without following links. Reading has to refuse whatever is not a regular file or
 * exceeds the limit; writing has to replace the entry at the path and leave a link's target alone.
 * The same rules are then tried through the classes built on top, such as StructuredReader,
 * LastRunVersion and DialogSettings.
 */
#include <core/services/failures/failures.h>
#include <core/services/plugin/dialogsettings.h>
#include <core/services/plugin/lastrunversion.h>
#include <core/services/text/datafile.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <platform/version.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {
namespace {

const QByteArray s_versionText = "Kelvane structured text 1, UTF-8\n<lastRun version=\"1.2.3\"/>\n";

class DataFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }
    // Uses EXPECT because GoogleTest's ASSERT macros return without a value and so can't stand in
    // a function that returns one. The file is closed, and its content flushed, when the local
    // QFile goes out of scope.
    QString write(const QString& name, const QByteArray& content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path(name);
    }
    QString fifo(const QString& name) const
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
        return path(name);
    }
    // The order of arguments is the reverse of QFile::link: the new entry comes first, then what
    // it points to. The target needn't exist.
    QString link(const QString& name, const QString& target) const
    {
        EXPECT_TRUE(QFile::link(target, path(name)));
        return path(name);
    }
    // lstat describes a link itself, where stat would describe its target. The result includes the
    // file type, so callers mask it with 07777 for the permissions or pass it to S_ISFIFO.
    static mode_t modeOf(const QString& file)
    {
        struct stat status = {};
        EXPECT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0);
        return status.st_mode;
    }

    QTemporaryDir m_folder;
};

// Each of these would block the open (FIFO), never end (device) or read what is not ours.
TEST_F(DataFileTest, OnlyARegularFileItselfIsRead)
{
    const QString regular = write(QStringLiteral("regular"), "content");
    const struct
    {
        const char* name;
        QString path;
    } refused[] = {
        {"FIFO", fifo(QStringLiteral("fifo"))},
        {"link to an endless device", link(QStringLiteral("zero"), QStringLiteral("/dev/zero"))},
        {"link to a regular file", link(QStringLiteral("toregular"), regular)},
        {"dangling link", link(QStringLiteral("dangling"), path(QStringLiteral("none")))},
        {"folder", m_folder.path()},
        {"missing", path(QStringLiteral("missing"))},
    };
    for (const auto& entry : refused) {
        SCOPED_TRACE(entry.name);
        try {
            DataFile::read(entry.path, 1024);
            ADD_FAILURE() << "read";
        } catch (const CoreFailure& failure) {
            EXPECT_TRUE(failure.message().contains(entry.path)) << failure.message().toStdString();
        }
        EXPECT_THROW(StructuredReader reader(entry.path), ParseProblem);
    }
    EXPECT_EQ(DataFile::read(regular, 1024), QByteArray("content"));
    EXPECT_TRUE(DataFile::isRegularFile(regular));
    EXPECT_FALSE(DataFile::isRegularFile(path(QStringLiteral("toregular"))));
    // exists() looks at the entry and not at its target, so a dangling link counts as present,
    // unlike with QFile::exists().
    EXPECT_TRUE(DataFile::exists(path(QStringLiteral("dangling"))));
    EXPECT_FALSE(DataFile::exists(path(QStringLiteral("missing"))));
}

TEST_F(DataFileTest, ReadingStopsAtTheLimit)
{
    // The limit is inclusive: 100 bytes pass with a limit of 100. With 99 the read fails and
    // doesn't return a shortened content.
    const QString file = write(QStringLiteral("big"), QByteArray(100, 'x'));
    EXPECT_EQ(DataFile::read(file, 100).size(), 100);
    EXPECT_THROW(DataFile::read(file, 99), CoreFailure);
    EXPECT_THROW(StructuredReader(file, 99), ParseProblem);
}

TEST_F(DataFileTest, AVersionFileThatIsAFifoOrADeviceIsReportedAndTheLastRunUnknown)
{
    const QString fifoFile = fifo(QStringLiteral("version-fifo.txt"));
    const QString zeroFile = link(QStringLiteral("version-zero.txt"), QStringLiteral("/dev/zero"));
    Testing::ProblemRecorder problems;
    EXPECT_EQ(LastRunVersion(fifoFile).previousVersion(), std::nullopt);
    EXPECT_EQ(LastRunVersion(zeroFile).previousVersion(), std::nullopt);
    EXPECT_EQ(problems.texts().size(), 2) << problems.texts().join(u'\n').toStdString();

    // A regular file gives its version, so the two empty results above come from the kind of entry
    // and not from a reader that finds nothing at all.
    const QString good = write(QStringLiteral("version.txt"), s_versionText);
    EXPECT_EQ(LastRunVersion(good).previousVersion(), Platform::Version(1, 2, 3));
}

TEST_F(DataFileTest, ADamagedFileIsKeptBesideItWithTheUsersModeOnly)
{
    const QString file = write(QStringLiteral("sample.settings"), "damaged\ncontent\n");
    // Mode 0644, wider than the 0600 expected of the copy, which shows that the copy doesn't take
    // over the file's mode.
    ASSERT_TRUE(QFile::setPermissions(file,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString kept = DataFile::keepDamaged(file);
    // The kept name is the whole path plus ".damaged-", eight digits, T, six digits and Z. The
    // path is escaped because its dots would otherwise match any character.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(file)
                                   + QStringLiteral("\\.damaged-\\d{8}T\\d{6}Z$"))
                    .match(kept)
                    .hasMatch())
        << kept.toStdString();
    EXPECT_EQ(DataFile::read(kept, 1024), QByteArray("damaged\ncontent\n"));
    EXPECT_EQ(modeOf(kept) & 07777, mode_t(0600));
    EXPECT_TRUE(DataFile::isRegularFile(file)) << "the file stays until it is written anew";

    // The same second again: another name, the first copy untouched.
    const QString second = DataFile::keepDamaged(file);
    EXPECT_NE(second, kept);
    EXPECT_TRUE(DataFile::isRegularFile(kept));
    EXPECT_TRUE(DataFile::isRegularFile(second));
}

// A regular file is copied and stays, but these entries are renamed: the old path is free
// afterwards and the kept entry is still a FIFO or a link. The link's target is unchanged, so the
// link itself was moved, not what it leads to.
TEST_F(DataFileTest, WhatIsNotARegularFileIsMovedAsideUnopened)
{
    const QString pipe = fifo(QStringLiteral("pipe.settings"));
    const QString kept = DataFile::keepDamaged(pipe);
    EXPECT_FALSE(DataFile::exists(pipe));
    EXPECT_TRUE(S_ISFIFO(modeOf(kept)));

    const QString target = write(QStringLiteral("target"), "theirs");
    const QString linked = link(QStringLiteral("linked.settings"), target);
    const QString keptLink = DataFile::keepDamaged(linked);
    EXPECT_FALSE(DataFile::exists(linked));
    EXPECT_EQ(QFileInfo(keptLink).symLinkTarget(), target);
    EXPECT_THROW(DataFile::keepDamaged(path(QStringLiteral("missing"))), CoreFailure);
}

TEST_F(DataFileTest, SettingADamagedFileAsideSaysSoOnceOrForbidsTheWrite)
{
    const QString file = write(QStringLiteral("list.txt"), "damaged");
    Testing::ProblemRecorder problems;
    EXPECT_TRUE(DataFile::setDamagedAside(file));
    ASSERT_EQ(problems.texts().size(), 1);
    EXPECT_TRUE(problems.texts().front().contains(file + QStringLiteral(".damaged-")))
        << problems.texts().front().toStdString();
    // The result tells whether the path may be written. A missing file gives true without a
    // report, because there is nothing to lose; one that can't be kept gives false and a second
    // report.
    EXPECT_TRUE(DataFile::setDamagedAside(path(QStringLiteral("gone.txt"))));
    EXPECT_EQ(problems.texts().size(), 1) << "nothing there, nothing to say";

    // A file in a folder where nothing can be made can't be kept: the caller must not write.
    const QString unkeepable = QStringLiteral("/proc/version");
    // Relies on Linux's /proc, where even root can't create a file. The assertion makes sure that
    // the file is there to begin with.
    ASSERT_TRUE(DataFile::isRegularFile(unkeepable));
    EXPECT_FALSE(DataFile::setDamagedAside(unkeepable));
    ASSERT_EQ(problems.texts().size(), 2);
    EXPECT_TRUE(problems.texts().back().contains(QStringLiteral("not written over")))
        << problems.texts().back().toStdString();
}

// QDir leaves out FIFOs and dangling links without the System flag, and dot files without Hidden.
// With both, a forgotten temporary file shows up in the list.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

// Whatever is at the path is replaced as an entry: a file of the user's that a link there
// points to, or a device, is never written.
TEST_F(DataFileTest, AWriteReplacesWhatIsAtThePathAndNeverWritesThroughALink)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("theirs"))));
    const QString victim = write(QStringLiteral("theirs/notes.txt"), "the user's notes\n");
    const struct
    {
        const char* name;
        // Puts something at the given name and returns the path that a write through a link would
        // reach, or an empty string if there is no such path.
        std::function<QString(const QString&)> plant;
        // What must be found at the returned path after the write: a text means unchanged content,
        // nullptr means that nothing may exist there. The empty text goes with an empty path,
        // where there is nothing to check.
        const char* leftAlone;
    } cases[] = {
        {"nothing", [](const QString&) { return QString(); }, ""},
        {"an older file",
         [this](const QString& name) {
             write(name, "old");
             return QString();
         },
         ""},
        {"a link to a file of the user's",
         [&](const QString& name) {
             link(name, victim);
             return victim;
         },
         "the user's notes\n"},
        {"a dangling link",
         [this](const QString& name) {
             link(name, path(QStringLiteral("theirs/made.txt")));
             return path(QStringLiteral("theirs/made.txt"));
         },
         nullptr},
        {"a link to a folder",
         [this](const QString& name) {
             link(name, path(QStringLiteral("theirs")));
             return path(QStringLiteral("theirs/") + QFileInfo(name).fileName());
         },
         nullptr},
        {"a FIFO",
         [this](const QString& name) {
             fifo(name);
             return QString();
         },
         ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString name = QStringLiteral("data/") + QString::fromLatin1(entry.name);
        const QString target = entry.plant(name);
        DataFile::write(path(name), "new\n");
        EXPECT_TRUE(DataFile::isRegularFile(path(name)));
        EXPECT_EQ(DataFile::read(path(name), 100), QByteArray("new\n"));
        EXPECT_EQ(modeOf(path(name)) & 07777, mode_t(0600));
        if (entry.leftAlone == nullptr) {
            EXPECT_FALSE(DataFile::exists(target)) << "made through the link";
        } else if (!target.isEmpty()) {
            EXPECT_EQ(DataFile::read(target, 100), QByteArray(entry.leftAlone));
        }
    }
    EXPECT_EQ(entriesOf(path(QStringLiteral("theirs"))), QStringList {QStringLiteral("notes.txt")});
    // One entry per case, six in all. A temporary file left behind by a write would make the count
    // larger.
    EXPECT_EQ(entriesOf(path(QStringLiteral("data"))).size(), qsizetype(std::size(cases)))
        << "no new file is left beside them";
}

TEST_F(DataFileTest, AFolderInPlaceOrAnOutputNotCommittedLeavesThePathAsItWas)
{
    const QString folder = path(QStringLiteral("settings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    try {
        DataFile::write(folder, "new");
        ADD_FAILURE() << "written";
    } catch (const CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(folder)) << failure.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const QString file = write(QStringLiteral("kept.settings"), "old");
    {
        // Destroyed without commit(), so the new bytes are dropped. The second output is closed
        // first, after which commit() must fail; in both cases the old content stays and no extra
        // entry remains.
        DataFileOutput dropped(file);
        dropped.write("new");
    }
    {
        DataFileOutput closed(file);
        closed.write("new");
        closed.close();
        EXPECT_THROW(closed.commit(), CoreFailure);
    }
    EXPECT_EQ(DataFile::read(file, 100), QByteArray("old"));
    EXPECT_EQ(entriesOf(m_folder.path()),
              (QStringList {QStringLiteral("kept.settings"), QStringLiteral("settings")}));
    // The constructor already fails when the parent folder is missing; it doesn't make that
    // folder.
    EXPECT_THROW(DataFileOutput(path(QStringLiteral("missing/file"))), CoreFailure);
}

// Every writer of the program's own files, with a link planted at its path after the file
// was first written (as a user's script or another program might).
TEST_F(DataFileTest, EveryWriterOfTheCoreReplacesALinkAtItsPath)
{
    const QString victim = write(QStringLiteral("victim.txt"), "the user's file\n");
    Testing::ProblemRecorder problems; // the dialog settings report the link they can't read
    const struct
    {
        const char* name;
        std::function<void(const QString&)> writeFile;
    } writers[] = {
        {"tagged text writer",
         [](const QString& file) {
             StructuredWriter writer(file);
             writer.startElement(QStringLiteral("root"));
             writer.endElement(QStringLiteral("root"));
             writer.close();
         }},
        {"dialog settings",
         [](const QString& file) {
             DialogSettings settings(file);
             settings.root().put(QStringLiteral("key"), QStringLiteral("value"));
             settings.save();
         }},
        {"data file output",
         [](const QString& file) {
             DataFileOutput output(file);
             output.write("bytes");
             output.commit();
         }},
    };
    // The first write shows that the writer works on a free path and makes a file there. The
    // second meets a link to the victim: the victim must keep its text, and a regular file must
    // stand where the link was.
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString file = path(QString::fromLatin1(writer.name));
        writer.writeFile(file);
        // The path has to be free first, since a link can't be created over an existing entry.
        ASSERT_TRUE(QFile::remove(file));
        link(QString::fromLatin1(writer.name), victim);
        writer.writeFile(file);
        EXPECT_EQ(DataFile::read(victim, 100), QByteArray("the user's file\n"));
        EXPECT_TRUE(DataFile::isRegularFile(file));
    }
}

} // namespace
} // namespace Kelvane::Core
