/*
 * Checks how ModuleLinks reads the needed libraries and run path of a shared library, with the
 * platform library loaded in this process as the sample. The first test reads that file whole. The
 * second writes empty, foreign and cut-off contents to a temporary file and expects no needed
 * entries from any of them.
 */
#include <platform/moduledependencies.h>
#include <tests/support/qtprinters.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace Kelvane::Platform {
namespace {

/// The file of the platform library this test runs against.
QString platformLibraryPath()
{
    // dladdr maps the address of a function to the file it was loaded from. An empty result tells
    // the caller that the lookup failed.
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&ModuleLinks::read), &info) == 0 || !info.dli_fname)
        return QString();
    // Canonical, so that symbolic links are resolved before the folder is compared with the run
    // path.
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

TEST(ModuleLinksTest, ListsWhatALibraryNeedsAndWhereItsOwnFolderLeads)
{
    const QString library = platformLibraryPath();
    ASSERT_FALSE(library.isEmpty());
    const ModuleLinks links = ModuleLinks::read(library);
    EXPECT_TRUE(links.needed.contains(QStringLiteral("libQt6Core.so.6")))
        << links.needed.join(u' ').toStdString();
    // The run path "$ORIGIN/../lib" leads back to the library's own folder.
    const QString ownFolder = QFileInfo(library).absolutePath();
    bool leadsHome = false;
    // canonicalFilePath resolves ".." and links, and is empty for a folder that does not exist, so
    // such an entry cannot match.
    for (const QString& folder : links.runPath)
        leadsHome = leadsHome || QFileInfo(folder).canonicalFilePath() == ownFolder;
    EXPECT_TRUE(leadsHome) << links.runPath.join(u':').toStdString();
    EXPECT_FALSE(links.runPathBeforeEnvironment);
}

TEST(ModuleLinksTest, AFileThatIsNoWholeModuleListsNothing)
{
    const QString library = platformLibraryPath();
    QFile original(library);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The last two are prefixes of the real library: they start like a valid module, so the reader
    // has to notice that the rest is gone.
    const QList<QByteArray> contents {QByteArray(), QByteArray("not a module"), bytes.left(64),
                                      bytes.left(bytes.size() / 3)};
    for (const QByteArray& content : contents) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("broken.so"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the buffered bytes, so that the read below sees the whole content.
        file.close();
        const ModuleLinks links = ModuleLinks::read(path);
        EXPECT_TRUE(links.needed.isEmpty()) << content.size();
        // Loading the needs of such a file does nothing, and leaves its own load to fail.
        loadModuleDependencies(path);
    }
}

} // namespace
} // namespace Kelvane::Platform
