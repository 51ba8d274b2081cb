/*
 * Runs file-bound settings against real files: damaged, intact, missing, replaced by a FIFO or
 * replaced by a link. A test puts something at the path, binds a FourSettings to it, loads, and
 * then looks at the table, at the collected problems and at what lies beside the file, before and
 * after a store. The fixture supplies a new folder and problem collector for each test.
 */
#include "settingsfiles.h"

#include <core/settings/settings/mapsettings.h>
#include <core/settings/settings/settingsaccessor.h>

#include <core/services/failures/failures.h>
#include <core/services/text/parseproblem.h>

#include <tests/support/qtprinters.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Settings {
namespace {

using Testing::readFile;
using Testing::ReportedProblems;
using Testing::SettingsFolder;

const QString s_fileName = QStringLiteral("four.settings");

// The smallest settings that can be bound to a file. All four keys default to the same word, so
// one read tells whether a value came from the file. The using declaration opens the strict load
// to the tests.
class FourSettings : public MapSettings
{
public:
    std::unique_ptr<Core::SettingsInterface> copy() const override
    {
        return std::make_unique<FourSettings>();
    }
    using StoredSettings::loadSettingsStrictly;

protected:
    void initialiseDefaults() override
    {
        for (const char* key : {"a", "b", "c", "d"})
            table().setDefault(QString::fromLatin1(key), QStringLiteral("default"));
    }
};

/// A file of four values, the third one after a blank line when damaged.
QStringList fourValues(bool damaged)
{
    QStringList lines = {QStringLiteral("header"),
                         QStringLiteral("<settings>"),
                         QStringLiteral("<defaults/>"),
                         QStringLiteral("<values>"),
                         QStringLiteral("<string key=\"a\" value=\"1\"/>"),
                         QStringLiteral("<string key=\"b\" value=\"2\"/>"),
                         QStringLiteral("<string key=\"c\" value=\"3\"/>"),
                         QStringLiteral("<string key=\"d\" value=\"4\"/>"),
                         QStringLiteral("</values>"),
                         QStringLiteral("</settings>")};
    if (damaged)
        lines.insert(6, QString());
    return lines;
}

/// The files beside the settings file that hold a damaged file kept aside.
QStringList keptFiles(const QString& file)
{
    const QFileInfo info(file);
    // Without the System filter QDir leaves out FIFOs, and the FIFO test could not find the entry
    // that was moved aside.
    return info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")},
                                QDir::AllEntries | QDir::System);
}

// Uses lstat, which describes a link itself and not its target, so a link left in place can't pass
// for a regular file.
mode_t modeOf(const QString& file)
{
    struct stat status = {};
    EXPECT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0);
    return status.st_mode;
}

// The collector is in place before the test body runs, so it sees the first load. Members are
// destroyed in reverse order, so the hook is cleared before the folder is removed.
class StoredSettingsTest : public ::testing::Test
{
protected:
    SettingsFolder folder;
    ReportedProblems problems;
};

// The ordinary load doesn't throw on damage. It keeps what it read before the fault, leaves the
// rest at the defaults, puts the damaged content aside and reports all of it in a single message.
TEST_F(StoredSettingsTest, ADamagedFileIsKeptAsideAtTheLoadAndSaidInOneMessage)
{
    const QString file = folder.write(s_fileName, fourValues(true));
    const QString damaged = readFile(file);
    FourSettings settings;
    settings.bindFile(file);
    settings.loadSettings();
    EXPECT_EQ(settings.table().getString(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(settings.table().getString(QStringLiteral("c")), QStringLiteral("default"));

    const QStringList kept = keptFiles(file);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^four\\.settings\\.damaged-\\d{8}T\\d{6}Z$"))
                    .match(kept.front())
                    .hasMatch())
        << kept.front().toStdString();
    const QString keptPath = folder.path(kept.front());
    EXPECT_EQ(readFile(keptPath), damaged) << "every value the user had survives";
    // The mask strips the file type, leaving the permission bits: read and write for the owner and
    // nothing for others.
    EXPECT_EQ(modeOf(keptPath) & 07777, mode_t(0600));
    ASSERT_EQ(problems.messages().size(), 1) << problems.messages().join(u'\n').toStdString();
    const QString message = problems.messages().front();
    // The one message must name the file, the line of the fault, the place of the kept content and
    // the fallback to defaults.
    const QStringList parts = {QStringLiteral("'") + file + QStringLiteral("' is damaged"),
                               QStringLiteral(":7:"), keptPath, QStringLiteral("defaults")};
    for (const QString& part : parts)
        EXPECT_TRUE(message.contains(part)) << part.toStdString() << " in " << message.toStdString();
    // The content was already put aside during the load, so the file no longer counts as damaged
    // and a later store has nothing left to keep.
    EXPECT_FALSE(settings.isFileDamaged());

    // Read again in the same run (another reader of the same file), the file is neither
    // kept nor said a second time; the stores write over it without a word.
    FourSettings again;
    again.bindFile(file);
    again.loadSettings();
    // Still reads 2 from the original path, so keeping the content aside has not taken the file
    // away.
    EXPECT_EQ(again.table().getString(QStringLiteral("b")), QStringLiteral("2"));
    ASSERT_TRUE(settings.storeSettings());
    ASSERT_TRUE(again.storeSettings());
    EXPECT_EQ(keptFiles(file).size(), 1);
    EXPECT_EQ(problems.messages().size(), 1) << problems.messages().join(u'\n').toStdString();
    // A third reader shows that the stores left a readable file behind, with the value 1 of "a"
    // still in it.
    FourSettings reread;
    reread.bindFile(file);
    reread.loadSettings();
    EXPECT_FALSE(reread.isFileDamaged());
    EXPECT_EQ(reread.table().getString(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(problems.messages().size(), 1);
}

TEST_F(StoredSettingsTest, ACleanFileIsStoredWithoutKeepingAnything)
{
    const QString file = folder.write(s_fileName, fourValues(false));
    FourSettings settings;
    settings.bindFile(file);
    settings.loadSettings();
    EXPECT_FALSE(settings.isFileDamaged());
    EXPECT_EQ(settings.table().getString(QStringLiteral("d")), QStringLiteral("4"));
    ASSERT_TRUE(settings.storeSettings());
    EXPECT_TRUE(keptFiles(file).isEmpty());
    EXPECT_TRUE(problems.messages().isEmpty()) << problems.messages().join(u'\n').toStdString();
}

// The strict load throws the problem to its caller instead of reporting it, and puts nothing aside
// yet. The file stays marked as damaged, and the store keeps it before writing over it.
TEST_F(StoredSettingsTest, TheStrictLoadThrowsAtTheFaultAndTheFileIsStillKeptBeforeAStore)
{
    const QString file = folder.write(s_fileName, fourValues(true));
    FourSettings settings;
    settings.bindFile(file);
    try {
        settings.loadSettingsStrictly();
        ADD_FAILURE() << "loaded";
    } catch (const Core::ParseProblem& problem) {
        EXPECT_EQ(problem.lineNumber(), 7);
        EXPECT_EQ(problem.sourceName(), QFileInfo(file).absoluteFilePath());
    }
    EXPECT_TRUE(problems.failures().empty()) << "thrown, not reported";
    EXPECT_TRUE(settings.isFileDamaged());
    ASSERT_TRUE(settings.storeSettings());
    EXPECT_EQ(keptFiles(file).size(), 1);

    // Having no file bound and being bound to a missing one are both the caller's mistake, so they
    // give IllegalArgument and not a ParseProblem.
    FourSettings unbound;
    EXPECT_THROW(unbound.loadSettingsStrictly(), Core::IllegalArgument);
    unbound.bindFile(folder.path(QStringLiteral("missing.settings")));
    EXPECT_THROW(unbound.loadSettingsStrictly(), Core::IllegalArgument);
}

// Opening a FIFO for reading normally waits until something opens it for writing, so the load has
// to recognise it first. Here the load only reports and marks it; the store is what moves it.
TEST_F(StoredSettingsTest, AFifoInPlaceOfTheFileIsReportedAndMovedAsideAtTheStore)
{
    const QString file = folder.path(s_fileName);
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    FourSettings settings;
    settings.bindFile(file);
    settings.loadSettings(); // would wait for a writer for ever if it opened the FIFO
    ASSERT_EQ(problems.failures().size(), 1u);
    EXPECT_TRUE(settings.isFileDamaged());
    ASSERT_TRUE(settings.storeSettings());
    const QStringList kept = keptFiles(file);
    ASSERT_EQ(kept.size(), 1);
    // The FIFO itself was moved under the new name, and a regular file now stands in its old
    // place.
    EXPECT_TRUE(S_ISFIFO(modeOf(folder.path(kept.front()))));
    EXPECT_TRUE(S_ISREG(modeOf(file)));
}

// The link is put in place after the load, so only the store meets it. Writing through it would
// change the target, which must still hold its one line, while the path itself must end up as a
// regular file.
TEST_F(StoredSettingsTest, AStoreReplacesALinkPlantedAtTheFileAndLeavesItsTargetAlone)
{
    const QString file = folder.write(s_fileName, fourValues(false));
    const QString victim = folder.write(QStringLiteral("victim.txt"), {QStringLiteral("mine")});
    FourSettings settings;
    settings.bindFile(file);
    settings.loadSettings();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(victim, file));
    ASSERT_TRUE(settings.storeSettings());
    EXPECT_EQ(readFile(victim), QStringLiteral("mine\n"));
    EXPECT_TRUE(S_ISREG(modeOf(file)));
}

} // namespace
} // namespace Kelvane::Settings
