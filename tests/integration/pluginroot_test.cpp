/*
 * Starts a real plug-in framework on a temporary folder holding copies of two bundles, the core
 * and a test plug-in, and checks what starting leaves in memory and on disk. The fixture fills the
 * folder before each test, and each test then runs its own framework from start to stop. One test
 * follows the successful path down to a settings file; the other blocks the bundles folder and
 * follows the failure from the core to the plug-in. Both work on the process's one data folder, so
 * what one leaves there is seen by the next.
 */
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/coreplugin.h>
#include <core/services/plugin/datafolder.h>
#include <core/services/plugin/plugintype.h>
#include <core/services/plugin/runningversion.h>
#include <core/services/plugin/settingsinterface.h>

#include <platform/bundle.h>
#include <platform/bundlecontext.h>
#include <platform/framework.h>

#include <tests/support/qtprinters.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kelvane::Core {
namespace {

using Platform::Bundle;
using Platform::BundleState;
using Platform::Framework;

const QString s_plugin = QStringLiteral("kelvane.test.plugin");

// The nine owner, group and other bits, 0777 in octal.
constexpr QFileDevice::Permissions s_allPermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions permissionsOf(const QString& path)
{
    // Qt also reports the current user's rights as separate ReadUser, WriteUser and ExeUser flags.
    // Without the mask, a 0700 folder would not compare equal to the three owner flags alone.
    return QFileInfo(path).permissions() & s_allPermissions;
}

// The core bundle and the plug-in fixture in a bundle folder of their own, beside the build
// tree's bundle folder. The data folder is the one of this test process's home folder.
class PluginRootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        copy(Framework::installedBundleFolder(), Framework::coreBundleName());
        // cleanPath resolves the ".." in the text of the path, so "/b/bundles/../fixtures" becomes
        // "/b/fixtures".
        copy(QDir::cleanPath(Framework::installedBundleFolder() + QStringLiteral("/../fixtures")),
             s_plugin);
    }

    QString folder() const { return m_folder.path(); }

private:
    void copy(const QString& from, const QString& symbolicName)
    {
        const QString fileName = symbolicName + QStringLiteral(".so");
        // QFile::copy returns false rather than overwrite an existing file. A failed assertion
        // leaves only this helper, but googletest then skips the test body because the failure
        // arose during SetUp.
        ASSERT_TRUE(QFile::copy(from + u'/' + fileName, m_folder.filePath(fileName)));
    }

    // QTemporaryDir replaces the XXXXXX with random characters and deletes the folder with the
    // fixture, after the test body's local framework is gone.
    QTemporaryDir m_folder {Framework::installedBundleFolder()
                            + QStringLiteral("/../scenario-XXXXXX")};
};

TEST_F(PluginRootTest, EveryStartedBundleGetsItsFolderAndItsTypesTheirSettingsFile)
{
    Framework framework(folder());
    // Constructing the framework is not enough to set the context; the checks after start() expect
    // it to be there.
    EXPECT_EQ(CoreBundleActivator::bundleContext(), nullptr);
    framework.start();

    const Bundle* core = framework.findBundle(Framework::coreBundleName());
    const Bundle* plugin = framework.findBundle(s_plugin);
    ASSERT_EQ(core->state(), BundleState::Active) << core->failure().toStdString();
    ASSERT_EQ(plugin->state(), BundleState::Active) << plugin->failure().toStdString();
    EXPECT_EQ(core->version(), RunningVersion::version());

    ASSERT_NE(CoreBundleActivator::bundleContext(), nullptr);
    EXPECT_EQ(&CoreBundleActivator::bundleContext()->bundle(), core);
    CoreBundleActivator* activator = CoreBundleActivator::coreActivator();
    ASSERT_NE(activator, nullptr);
    EXPECT_EQ(activator->corePlugin().bundle(), core);
    EXPECT_EQ(activator->dataFolder(),
              DataFolder::bundlesFolder() + QStringLiteral("/kelvane.core"));

    const QString pluginFolder = DataFolder::bundlesFolder() + u'/' + s_plugin;
    // Each folder on the path must be open to its owner alone, 0700, including the parents and not
    // just the bundles' own folders.
    for (const QString& made :
         {DataFolder::path(), DataFolder::bundlesFolder(), activator->dataFolder(), pluginFolder}) {
        SCOPED_TRACE(made.toStdString());
        EXPECT_TRUE(QFileInfo(made).isDir());
        EXPECT_EQ(permissionsOf(made),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    {
        // The enclosing block destroys this instance before framework.stop() stops the plug-in
        // that created it.
        const std::unique_ptr<PluginType> type
            = plugin->createInstance<PluginType>(QStringLiteral("FixtureType"));
        const QString file = pluginFolder + QStringLiteral("/fixture.settings");
        EXPECT_EQ(type->settingsFile(), file);
        // Asking for the path must not create the file; the settings() call below does. Swapping
        // the two would make this check fail.
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(type->settings().isBound());
        EXPECT_TRUE(QFileInfo(file).isFile()) << "written with the defaults";
        // Owner read and write only, 0600.
        EXPECT_EQ(permissionsOf(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("greeting"));
    }

    framework.stop();
    EXPECT_EQ(CoreBundleActivator::coreActivator(), nullptr);
    EXPECT_EQ(CoreBundleActivator::bundleContext(), nullptr);
}

TEST_F(PluginRootTest, APlainFileWhereTheBundlesFolderShouldBeFailsEveryBundlesStart)
{
    // This process's data folder may already hold a bundles folder from an earlier test.
    ASSERT_TRUE(QDir(DataFolder::bundlesFolder()).removeRecursively());
    // Opening a file for writing does not create missing parent folders, so the data folder has to
    // exist first. mkpath also succeeds when it already does.
    ASSERT_TRUE(QDir().mkpath(DataFolder::path()));
    QFile blocker(DataFolder::bundlesFolder());
    // Opening for writing creates an empty file, which now occupies the folder's path.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Framework framework(folder());
    framework.start();
    const Bundle* core = framework.findBundle(Framework::coreBundleName());
    EXPECT_EQ(core->state(), BundleState::Failed);
    // The message must name the blocked path in single quotes, as in '/home/bundles' for a folder
    // at /home/bundles.
    EXPECT_TRUE(core->failure().contains(u'\'' + DataFolder::bundlesFolder() + u'\''))
        << core->failure().toStdString();
    // The others build on the core: they are not started, and only the core's reason is told.
    const Bundle* plugin = framework.findBundle(s_plugin);
    EXPECT_EQ(plugin->state(), BundleState::Failed);
    EXPECT_TRUE(plugin->failure().contains(Framework::coreBundleName()))
        << plugin->failure().toStdString();
    EXPECT_EQ(CoreBundleActivator::coreActivator(), nullptr) << "the failed core is unloaded";
    EXPECT_EQ(CoreBundleActivator::bundleContext(), nullptr);
    framework.stop();

    EXPECT_TRUE(QFileInfo(DataFolder::bundlesFolder()).isFile()) << "the file stays";
    // Clears the path so that a later test in this process can have a bundles folder there. The
    // checks after start() are non-fatal, so a failed one still lets the run reach this line.
    EXPECT_TRUE(QFile::remove(DataFolder::bundlesFolder()));
}

} // namespace
} // namespace Kelvane::Core
