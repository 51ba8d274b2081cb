/*
 * Checks how the folders for a bundle's data are made, how a living activator is found, and how
 * the stop steps of the Core bundle run. The folder tests plant folders, files, links or another
 * owner below a temporary root, call makeBundleFolder through a deriving class that opens it up,
 * and then look at modes, entries and the failure's text. One activator test works on the data
 * folder in the home folder instead, so it has to give that folder back to its owner.
 */
#include <core/services/failures/failures.h>
#include <core/services/plugin/bundleactivatorbase.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/datafolder.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace Kelvane::Core {
namespace {

constexpr QFileDevice::Permissions s_ownerOnly
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QString s_bundle = QStringLiteral("kelvane.sample");

// Reaches the protected parts of the activators; never instantiated.
class FolderMaker : public BundleActivatorBase
{
public:
    using BundleActivatorBase::makeBundleFolder;
};
class StopStepRunner : public CoreBundleActivator
{
public:
    using CoreBundleActivator::runStopSteps;
    using CoreBundleActivator::StopStep;
};

// A bundle's activator as the bundles declare theirs.
class SampleActivator : public BundleActivatorOf<SampleActivator>
{
public:
    static const QString SYMBOLIC_NAME;
};
const QString SampleActivator::SYMBOLIC_NAME = QStringLiteral("kelvane.sample");

// Qt's permissions() also reports the current user's rights in separate User flags. Masking them
// out leaves the owner, group and other bits, so the result can be compared directly with
// s_ownerOnly; without the mask, a folder of mode 0700 would carry extra flags.
QFileDevice::Permissions ownerPermissions(const QString& path)
{
    return QFileInfo(path).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Each test gets a fresh fixture with an empty temporary root, deleted at the end. The functions
// here just compose paths, so none of the three folders exists until a test makes it.
class BundleFolderTest : public ::testing::Test
{
protected:
    QString dataFolder() const { return m_root.filePath(QStringLiteral(".kelvane")); }
    QString bundlesFolder() const { return dataFolder() + QStringLiteral("/bundles"); }
    QString bundleFolder() const { return bundlesFolder() + u'/' + s_bundle; }

private:
    QTemporaryDir m_root;
};

TEST(DataFolderTest, IsDotKelvaneInTheHomeFolder)
{
    EXPECT_EQ(DataFolder::path(), QDir::home().absoluteFilePath(QStringLiteral(".kelvane")));
    EXPECT_EQ(DataFolder::bundlesFolder(), DataFolder::path() + QStringLiteral("/bundles"));
}

// Starts from nothing, so one call has to make all three levels. The exact comparison fails if a
// single group or other bit is left, as a umask of 022 would do.
TEST_F(BundleFolderTest, MakesTheThreeFoldersForTheUserAlone)
{
    EXPECT_EQ(FolderMaker::makeBundleFolder(dataFolder(), s_bundle), bundleFolder());
    for (const QString& folder : {dataFolder(), bundlesFolder(), bundleFolder()}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(ownerPermissions(folder), s_ownerOnly);
    }
}

TEST_F(BundleFolderTest, LeavesExistingFoldersAsTheyAreAndMakesOnlyWhatIsMissing)
{
    ASSERT_TRUE(QDir().mkpath(bundlesFolder()));
    // Equal to mode 0750: two group bits more than s_ownerOnly, so a tightened folder and one left
    // alone can be told apart below.
    const QFileDevice::Permissions shared
        = s_ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(dataFolder(), shared));
    ASSERT_TRUE(QFile::setPermissions(bundlesFolder(), shared));
    QFile marker(bundlesFolder() + QStringLiteral("/marker"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    EXPECT_EQ(FolderMaker::makeBundleFolder(dataFolder(), s_bundle), bundleFolder());
    // Only the data folder itself is made private (datafolder_test); what it holds stays.
    EXPECT_EQ(ownerPermissions(dataFolder()), s_ownerOnly);
    EXPECT_EQ(ownerPermissions(bundlesFolder()), shared);
    EXPECT_EQ(ownerPermissions(bundleFolder()), s_ownerOnly);
    EXPECT_EQ(QDir(bundlesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({s_bundle, QStringLiteral("marker")}));

    // A second start finds everything in place and changes nothing.
    EXPECT_EQ(FolderMaker::makeBundleFolder(dataFolder(), s_bundle), bundleFolder());
    EXPECT_EQ(QDir(bundlesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({s_bundle, QStringLiteral("marker")}));
}

TEST_F(BundleFolderTest, APlainFileInPlaceOfAFolderFailsNamingItsPath)
{
    const struct
    {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        {"data folder", dataFolder(),
         QStringLiteral("Cannot make the folder '%1' for the program's data: it is not a "
                        "folder.")},
        {"bundles folder", bundlesFolder(),
         QStringLiteral("Cannot make the folder '%1' for the bundles' data: it is not a "
                        "folder.")},
        {"bundle's folder", bundleFolder(),
         QStringLiteral("Cannot make the bundle's own folder '%1': it is not a folder.")},
    };
    for (const auto& blocked : cases) {
        SCOPED_TRACE(blocked.name);
        const QString& path = blocked.path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        try {
            FolderMaker::makeBundleFolder(dataFolder(), s_bundle);
            ADD_FAILURE() << "no failure";
        } catch (const CoreFailure& failure) {
            EXPECT_EQ(failure.message(), blocked.message.arg(path));
        }
        EXPECT_TRUE(QFileInfo(path).isFile()) << "the file stays";
        // The next row needs a real folder here: with a file left at .kelvane, mkpath would fail
        // for the bundles row.
        ASSERT_TRUE(QFile::remove(path));
    }
}

/// A folder of another user that anyone may write in, as a link planted in the data folder
/// would lead to; only root can give a folder away, so the rows that need one skip
/// otherwise.
class ForeignFolderTest : public BundleFolderTest,
                          public ::testing::WithParamInterface<std::tuple<const char*, bool>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_foreign.isValid());
        ASSERT_TRUE(QFile::setPermissions(m_foreign.path(), QFileDevice::Permissions(0x7777)));
        // Not an assertion, because failing is the expected result for an ordinary user; the test
        // then skips instead of failing.
        m_foreignOwned
            = ::chown(QFile::encodeName(m_foreign.path()).constData(), 65534, 65534) == 0;
    }

    QTemporaryDir m_foreign;
    bool m_foreignOwned = false;
};

// Runs for both levels, each with a link to the foreign folder and with a real folder given to the
// other user. The data folder above stays the running user's, so the refusal has to come from the
// check of a lower level.
TEST_P(ForeignFolderTest, IsNeverUsedBelowTheDataFolderAndTheRefusalNamesThePath)
{
    const auto [level, linked] = GetParam();
    if (!m_foreignOwned)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QString path
        = QString::fromLatin1(level) == QLatin1String("bundles") ? bundlesFolder() : bundleFolder();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    if (linked) {
        // A check that follows links would see a folder here and accept it.
        ASSERT_TRUE(QFile::link(m_foreign.path(), path));
    } else {
        ASSERT_TRUE(QDir().mkdir(path));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    try {
        FolderMaker::makeBundleFolder(dataFolder(), s_bundle);
        ADD_FAILURE() << "no failure";
    } catch (const CoreFailure& failure) {
        // The apostrophes pin the exact path. In the bundles rows, a message about
        // '.../bundles/kelvane.sample' also contains the path, but with no apostrophe right behind
        // it, so it would not match.
        EXPECT_TRUE(failure.message().contains(u'\'' + path + u'\''))
            << failure.message().toStdString();
        EXPECT_TRUE(failure.message().contains(linked ? QStringLiteral("it is a link")
                                                      : QStringLiteral("another user (user id "
                                                                       "65534)")))
            << failure.message().toStdString();
    }
    EXPECT_TRUE(QDir(m_foreign.path()).isEmpty()) << "nothing was made in the foreign folder";
    EXPECT_EQ(QFileInfo(path).isSymLink(), linked) << "what is there stays";
}

// Two levels times two values of Bool() give four rows, named for example bundles_linked and
// bundle_foreign. GoogleTest accepts just letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Levels, ForeignFolderTest,
                         ::testing::Combine(::testing::Values("bundles", "bundle"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& row) {
                             return std::string(std::get<0>(row.param))
                                 + (std::get<1>(row.param) ? "_linked" : "_foreign");
                         });

// A later activator takes the earlier one's place. When the later one is destroyed, the place
// becomes empty: first is still alive then, but instance() doesn't go back to it.
TEST(BundleActivatorOfTest, AnActivatorIsItsBundlesOneInstanceWhileItLives)
{
    EXPECT_EQ(SampleActivator::instance(), nullptr);
    {
        SampleActivator first;
        EXPECT_EQ(SampleActivator::instance(), &first);
        {
            SampleActivator second;
            EXPECT_EQ(SampleActivator::instance(), &second);
            EXPECT_EQ(BundleActivatorBase::registered(SampleActivator::SYMBOLIC_NAME), &second);
        }
        EXPECT_EQ(SampleActivator::instance(), nullptr);
    }
    EXPECT_EQ(SampleActivator::instance(), nullptr);
}

// Tools and tests without the module platform get the bundle's folder made as a start makes
// it: in a data folder of the user's alone.
TEST(BundleActivatorOfTest, WithoutAStartTheFolderIsMadeWithTheChecksOfAStart)
{
    const QByteArray data = QFile::encodeName(DataFolder::path());
    ASSERT_TRUE(DataFolder::makeFolder(DataFolder::path()));
    Testing::ProblemRecorder problems;
    // Loosened to 0755 so that the tightening can be seen. The first dataFolderPath() call brings
    // back 0700 and reports it; the second finds the folder private and stays silent, hence one
    // recorded text in total.
    ASSERT_EQ(::chmod(data.constData(), 0755), 0);
    EXPECT_EQ(SampleActivator::dataFolderPath(),
              DataFolder::bundlesFolder() + u'/' + SampleActivator::SYMBOLIC_NAME);
    EXPECT_TRUE(QFileInfo(SampleActivator::dataFolderPath()).isDir());
    EXPECT_EQ(ownerPermissions(DataFolder::path()), s_ownerOnly) << "tightened";
    EXPECT_EQ(problems.texts().size(), 1);

    // Another user's data folder is refused; only root can give it away to find out.
    if (::chown(data.constData(), 4242, static_cast<gid_t>(-1)) == 0) {
        EXPECT_THROW(SampleActivator::dataFolderPath(), CoreFailure);
        // A group id of -1 leaves the group unchanged. The owner must be restored before the last
        // call of the test, which would otherwise be refused as well, and before anything else
        // uses this folder.
        ASSERT_EQ(::chown(data.constData(), ::getuid(), static_cast<gid_t>(-1)), 0);
    }
    EXPECT_NO_THROW(SampleActivator::dataFolderPath());
}

TEST(CoreBundleActivatorTest, HasNoActivatorOrContextBeforeTheCoreBundleStarts)
{
    EXPECT_EQ(CoreBundleActivator::coreActivator(), nullptr);
    EXPECT_EQ(CoreBundleActivator::bundleContext(), nullptr);
}

TEST(CoreBundleActivatorTest, StopRunsEveryStepAndReportsTheFailuresTogether)
{
    QStringList ran;
    // Builds a step that notes its name before it fails, so a failing step counts as run too. Name
    // and failure are captured by copy because the step outlives this lambda's parameters; the
    // list is shared by reference.
    const auto step = [&ran](const QString& name, std::function<void()> failure = {}) {
        return StopStepRunner::StopStep {name, [&ran, name, failure] {
                                             ran.append(name);
                                             // Calling an empty std::function throws
                                             // bad_function_call, which would turn a good step
                                             // into a failing one.
                                             if (failure)
                                                 failure();
                                         }};
    };
    // The second and the fourth step fail, with different exception types. The third shows that a
    // failure doesn't end the run, the fourth that later failures are still collected.
    const std::vector<StopStepRunner::StopStep> steps = {
        step(QStringLiteral("save the lists")),
        step(QStringLiteral("store the associations"),
             [] { throw CoreFailure(QStringLiteral("disk full")); }),
        step(QStringLiteral("store the differ settings")),
        step(QStringLiteral("stop the plug-in"),
             [] { throw IllegalArgument(QStringLiteral("bad state")); }),
    };
    try {
        StopStepRunner::runStopSteps(steps);
        ADD_FAILURE() << "no failure";
    } catch (const CoreFailure& failure) {
        // One CoreFailure carries both failures, each as the step's name, a colon and its own
        // text; successful steps are not named.
        const QString message = failure.message();
        EXPECT_TRUE(message.contains(QStringLiteral("store the associations: ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("disk full")));
        EXPECT_TRUE(message.contains(QStringLiteral("stop the plug-in: ")));
        EXPECT_TRUE(message.contains(QStringLiteral("bad state")));
        EXPECT_FALSE(message.contains(QStringLiteral("save the lists")));
    }
    EXPECT_EQ(
        ran,
        QStringList({QStringLiteral("save the lists"), QStringLiteral("store the associations"),
                     QStringLiteral("store the differ settings"),
                     QStringLiteral("stop the plug-in")}));

    EXPECT_NO_THROW(StopStepRunner::runStopSteps({step(QStringLiteral("alone"))}));
}

} // namespace
} // namespace Kelvane::Core
