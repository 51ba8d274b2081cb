/*
 * Runs the differ registry against a real platform framework instead of hand-made contributions.
 * The fixture copies the core bundle and a bundle of differ types into a temporary folder. The
 * test then starts a framework on that folder, installs a problem hook and asks the registry for
 * its list. Good types must be listed and found, bad ones must reach the hook, and stopping the
 * framework must leave the registry empty.
 */
#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/vfs/fileentry.h>

#include <platform/bundle.h>
#include <platform/framework.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace Kelvane::Compare {
namespace {

using Platform::Framework;

const QString s_fixture = QStringLiteral("kelvane.test.differs");

// The real core bundle and a fixture bundle of differ types, started by the platform.
class DifferBundlesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        copy(Framework::installedBundleFolder(), Framework::coreBundleName());
        copy(QDir::cleanPath(Framework::installedBundleFolder() + QStringLiteral("/../fixtures")),
             s_fixture);
        // The registry is static, so a list loaded by an earlier test would otherwise hide what
        // this framework contributes.
        DifferRegistry::reset();
    }
    // The test's hook captures a list local to the test body, so it must not stay installed for
    // later tests.
    void TearDown() override { Core::ProblemHook::install({}); }

    void copy(const QString& from, const QString& symbolicName)
    {
        const QString fileName = symbolicName + QStringLiteral(".so");
        // A failure here is fatal but only leaves this helper; googletest then skips the test body
        // because SetUp failed.
        ASSERT_TRUE(QFile::copy(from + u'/' + fileName, m_folder.filePath(fileName)));
    }

    QTemporaryDir m_folder {Framework::installedBundleFolder()
                            + QStringLiteral("/../scenario-XXXXXX")};
};

TEST_F(DifferBundlesTest, ListsGoodTypesInCodeUnitOrderAndReportsEachBadOneOnce)
{
    Framework framework(m_folder.path());
    framework.start();
    ASSERT_NE(Core::CoreBundleActivator::bundleContext(), nullptr);
    QStringList reports;
    Core::ProblemHook::install(
        [&](std::exception_ptr failure) { reports.append(Core::failureText(failure)); });

    QStringList ids;
    for (const auto& descriptor : DifferRegistry::allDiffers())
        ids.append(descriptor->id());
    // By code unit 'B' (0x42) sorts before 'a' (0x61), so "Beta" precedes "alpha"; the default
    // stands first regardless.
    EXPECT_EQ(ids,
              (QStringList {DifferRegistry::DEFAULT_ID, QStringLiteral("Beta"),
                            QStringLiteral("alpha")}));
    // Asking again must not report the two bad types a second time, so the count below stays at 2.
    DifferRegistry::allDiffers();
    ASSERT_EQ(reports.size(), 2) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("broken.class")));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("the fixture's constructor fails")));

    const auto alpha = DifferRegistry::findDiffer(QStringLiteral("alpha"));
    EXPECT_TRUE(alpha->isPresent());
    EXPECT_EQ(alpha->iconPath(), s_fixture + QStringLiteral("/icons/alpha.png"));
    EXPECT_EQ(alpha->name(), QStringLiteral("Alpha comparison"));
    EXPECT_EQ(DifferRegistry::findDiffer(QStringLiteral("Beta"))->name(), QStringLiteral("Beta"))
        << "without a name the id names the type";
    const auto file = Core::FileEntry::file(0, true, 1);
    EXPECT_NE(alpha->differ().isApplicable({file, file}), nullptr);

    framework.stop();
    EXPECT_TRUE(DifferRegistry::loadedDiffers().isEmpty()) << "emptied before the modules unload";
}

} // namespace
} // namespace Kelvane::Compare
