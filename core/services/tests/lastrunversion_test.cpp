/*
 * Checks how LastRunVersion turns a small version file into an optional version. A missing file
 * gives the zero version, a well-formed one gives the version in its lastRun element, and a
 * damaged one gives no value and reports a problem. The tests write the file first, then make a
 * new LastRunVersion on it, and read the reports from the recorder in the fixture.
 */
#include <core/services/plugin/datafolder.h>
#include <core/services/plugin/lastrunversion.h>
#include <core/services/plugin/versionattribute.h>
#include <core/services/text/structuredwriter.h>

#include <platform/version.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kelvane::Core {
namespace {

using Platform::Version;

class LastRunVersionTest : public ::testing::Test
{
protected:
    // The folder is new for each test, so the file is missing until a test writes it.
    QString file() const { return m_folder.filePath(QStringLiteral("version.txt")); }
    // Replaces the whole content, because WriteOnly truncates. The file is closed on return, so
    // the bytes can be read straight afterwards.
    void write(const QByteArray& content) const
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    Testing::ProblemRecorder problems;

private:
    QTemporaryDir m_folder;
};

TEST_F(LastRunVersionTest, IsTheVersionFileInTheDataFolder)
{
    EXPECT_EQ(LastRunVersion::versionFile(), DataFolder::path() + QStringLiteral("/version.txt"));
}

// Zero and unknown are different answers: a missing file is an ordinary first run and reports
// nothing, while a damaged one gives nullopt.
TEST_F(LastRunVersionTest, WithoutAFileTheLastRunIsVersionZero)
{
    EXPECT_EQ(LastRunVersion(file()).previousVersion(), Version());
    EXPECT_TRUE(problems.texts().isEmpty());
}

TEST_F(LastRunVersionTest, ReadsTheVersionOfTheFilesOneElement)
{
    const Version version(1, 4, 2, QStringLiteral("beta"));
    {
        // The writer is closed and gone before the file is read.
        StructuredWriter writer(file());
        VersionAttribute::writeVersion(writer, version, QStringLiteral("lastRun"));
        writer.endElement(QStringLiteral("lastRun"));
        writer.close();
    }
    EXPECT_EQ(LastRunVersion(file()).previousVersion(), version);
    write("Kelvane structured text 1, UTF-8\n<lastRun version=\"2.0.1\"/>\n");
    EXPECT_EQ(LastRunVersion(file()).previousVersion(), Version(2, 0, 1));
    EXPECT_TRUE(problems.texts().isEmpty());
}

// The rows fail at different depths: the header line, the element name, the version text, the
// missing end tag and the missing element.
TEST_F(LastRunVersionTest, ADamagedFileIsReportedOnceAndTheLastRunIsUnknown)
{
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"not the format", "just some text\n"},
        {"another element", "Kelvane structured text 1, UTF-8\n<other version=\"1.0.0\"/>\n"},
        {"not a version", "Kelvane structured text 1, UTF-8\n<lastRun version=\"new\"/>\n"},
        {"no end", "Kelvane structured text 1, UTF-8\n<lastRun version=\"1.0.0\">\n"},
        {"blank line", "Kelvane structured text 1, UTF-8\n\n"},
    };
    int reported = 0;
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        write(damaged.content);
        EXPECT_EQ(LastRunVersion(file()).previousVersion(), std::nullopt);
        // The recorder keeps earlier reports, so the expected total grows by exactly one with each
        // row.
        EXPECT_EQ(problems.texts().size(), ++reported);
    }
    // A folder exists but cannot be read as a file, so it counts as damaged and not as missing.
    ASSERT_TRUE(QDir().mkdir(file() + QStringLiteral(".folder")));
    EXPECT_EQ(LastRunVersion(file() + QStringLiteral(".folder")).previousVersion(), std::nullopt)
        << "a folder in the file's place";
}

} // namespace
} // namespace Kelvane::Core
