/*
 * Checks that the data folder is brought to mode 0700 before it is used, and refused if it belongs
 * to someone else. Some tests call DataFolder::secureFolder directly, others go through
 * makeBundleFolder to show that making a bundle's folder applies the same check first. The
 * recorder in the fixture counts what was reported on the way.
 */
#include <core/services/failures/failures.h>
#include <core/services/plugin/bundleactivatorbase.h>
#include <core/services/plugin/datafolder.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {
namespace {

// Reaches the protected folder making of the activators; never instantiated.
class DataFolderMaker : public BundleActivatorBase
{
public:
    using BundleActivatorBase::makeBundleFolder;
};

class DataFolderSafetyTest : public ::testing::Test
{
protected:
    // The members, m_root among them, are initialised before this body runs, so the path is ready.
    // The folder's mode depends on the umask here; tests that rely on a mode set it themselves.
    DataFolderSafetyTest() { EXPECT_TRUE(QDir().mkdir(dataFolder())); }

    QString dataFolder() const { return m_root.filePath(QStringLiteral(".kelvane")); }
    static mode_t modeOf(const QString& path)
    {
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        return status.st_mode & 07777;
    }
    static void setMode(const QString& path, mode_t mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    Testing::ProblemRecorder problems;

private:
    QTemporaryDir m_root;
};

TEST_F(DataFolderSafetyTest, ALooseFolderIsMadePrivateAndThatIsSaidOnce)
{
    // Covers access for everyone, for the group, and a lone execute bit for others. Each must end
    // at 0700 with one report, so three texts are expected; the first names the old mode 777.
    for (const mode_t loose : {mode_t(0777), mode_t(0750), mode_t(0701)}) {
        SCOPED_TRACE(loose);
        setMode(dataFolder(), loose);
        DataFolder::secureFolder(dataFolder());
        EXPECT_EQ(modeOf(dataFolder()), mode_t(0700));
    }
    ASSERT_EQ(problems.texts().size(), 3);
    EXPECT_TRUE(problems.texts().front().contains(dataFolder()))
        << problems.texts().front().toStdString();
    EXPECT_TRUE(problems.texts().front().contains(QStringLiteral("777")));

    DataFolder::secureFolder(dataFolder());
    EXPECT_EQ(problems.texts().size(), 3) << "a private folder is left alone silently";
}

TEST_F(DataFolderSafetyTest, AFolderOfAnotherUserIsRefusedAndLeftAsItIs)
{
    setMode(dataFolder(), 0777);
    try {
        // The second argument is the user id that the owner is compared with. Passing the next id
        // makes the test's own folder look foreign, so no root rights are needed.
        DataFolder::secureFolder(dataFolder(), ::getuid() + 1);
        ADD_FAILURE() << "used";
    } catch (const CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(dataFolder())) << failure.message().toStdString();
        EXPECT_TRUE(failure.message().contains(QStringLiteral("another user")));
    }
    EXPECT_EQ(modeOf(dataFolder()), mode_t(0777)) << "not ours to change";
    EXPECT_TRUE(problems.texts().isEmpty());
}

TEST_F(DataFolderSafetyTest, NoBundleFolderIsMadeInAFolderOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    ASSERT_EQ(::chown(QFile::encodeName(dataFolder()).constData(), 65534, 65534), 0);
    EXPECT_THROW(DataFolderMaker::makeBundleFolder(dataFolder(), QStringLiteral("kelvane.sample")),
                 CoreFailure);
    EXPECT_TRUE(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DataFolderSafetyTest, BundleFoldersAreMadeInAPrivateFolderOnly)
{
    setMode(dataFolder(), 0755);
    // Tightening from 0755 to 0700 is a side effect of making the bundle's folder, and it is
    // reported once.
    const QString bundle
        = DataFolderMaker::makeBundleFolder(dataFolder(), QStringLiteral("kelvane.sample"));
    EXPECT_TRUE(QFileInfo(bundle).isDir());
    EXPECT_EQ(modeOf(dataFolder()), mode_t(0700));
    EXPECT_EQ(problems.texts().size(), 1);
}

} // namespace
} // namespace Kelvane::Core
