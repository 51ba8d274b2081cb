/*
 * Checks how byte sizes are written, how a name's extension is found and which icon an entry gets.
 * Size texts follow the process-wide default locale, so those tests set it themselves and change
 * it back to keep it from leaking into others. Icon tests compare cache keys, since the point is
 * whether the same stored icon comes back.
 */
#include "uitestsupport.h"

#include <core/services/vfs/fileentry.h>
#include <core/ui/resources/namedresource.h>
#include <core/ui/resources/resourcetools.h>

#include <tests/support/qtprinters.h>

#include <QLocale>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

/// Runs a test in the C locale and restores the default afterwards.
class CLocale
{
public:
    // The member is built before this body runs, and a default-constructed QLocale is a copy of
    // the current default. That is how the former locale is already saved when the C locale
    // replaces it.
    CLocale() { QLocale::setDefault(QLocale::c()); }
    ~CLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST(ResourceTools, FormatsByteSizesInStepsOfAThousand)
{
    const CLocale locale;
    struct Case
    {
        qint64 bytes;
        const char* text;
    };
    // The unit is chosen from the unrounded number, so 999999 gives "1000 KB" and not "1.0 MB".
    // One decimal is written while the count is below 100 units: 99999 is 99.999 and rounds to
    // "100.0 KB", but 100000 gives "100 KB". Halves go up, as 1950 and 100500 show. GB is the
    // largest unit, whatever the size.
    const Case cases[] = {
        {0, "0 b"},
        {999, "999 b"},
        {1000, "1.0 KB"},
        {1949, "1.9 KB"},
        {1950, "2.0 KB"},
        {99949, "99.9 KB"},
        {99999, "100.0 KB"},
        {100000, "100 KB"},
        {100499, "100 KB"},
        {100500, "101 KB"},
        {999999, "1000 KB"},
        {1000000, "1.0 MB"},
        {2500000, "2.5 MB"},
        {999999999, "1000 MB"},
        {1000000000, "1.0 GB"},
        {120000000000, "120 GB"},
        {std::numeric_limits<qint64>::max(), "9223372037 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Commas are taken out so that the table holds whether or not the locale groups thousands,
        // as it might in the last row.
        EXPECT_EQ(ResourceTools::formatByteSize(c.bytes).remove(QLatin1Char(',')),
                  QString::fromLatin1(c.text));
    }
}

TEST(ResourceTools, WritesNumbersInTheDefaultLocale)
{
    // German writes the decimal sign as a comma, which shows that the text does not come from a
    // fixed format. The text is made before the default changes again, and checked after.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = ResourceTools::formatByteSize(2500000);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text, QStringLiteral("2,5 MB"));
}

TEST(ResourceTools, FindsTheExtensionAfterTheLastDot)
{
    struct Case
    {
        const char* name;
        const char* extension;
    };
    // A name without a dot and one that ends in a dot both give an empty extension. A leading dot
    // counts like any other, so ".hidden" has the extension "hidden".
    const Case cases[] = {
        {"a.txt", "txt"},  {"archive.tar.gz", "gz"}, {"noext", ""},
        {"trailing.", ""}, {".hidden", "hidden"},    {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResourceTools::nameExtension(QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.extension));
    }
}

class ResourceToolsIcons : public Testing::UiTest
{
protected:
    // QIcon has no equality operator; copies of one icon share this key.
    static qint64 keyOf(const QIcon& icon) { return icon.cacheKey(); }

    ResourceTools tools;
};

TEST_F(ResourceToolsIcons, GivesFoldersTheFolderIconAndNamesWithoutExtensionTheFileIcon)
{
    const qint64 file = keyOf(tools.icon(ResourceTools::FILE_KEY));
    const qint64 folder = keyOf(tools.icon(ResourceTools::FOLDER_KEY));
    EXPECT_FALSE(tools.icon(ResourceTools::ARCHIVE_KEY).isNull());
    EXPECT_NE(file, folder);

    // The folder flag comes first: the ".txt" in the name has no influence.
    EXPECT_EQ(keyOf(tools.iconFor(true, QStringLiteral("photos.txt"))), folder);
    EXPECT_EQ(keyOf(tools.iconFor(false, QStringLiteral("README"))), file);
    EXPECT_EQ(keyOf(tools.iconFor(false, QStringLiteral("ends-with-a-dot."))), file);
    EXPECT_NE(keyOf(tools.iconFor(false, QStringLiteral("x.folder"))), folder)
        << "an extension never stands for a fixed key";

    // An entry answers by its folder flag and the last name of its path.
    Core::FileEntry folderEntry(0, true, true, 0);
    // The path ends in a name with an extension, so the folder icon can only come from the flag.
    // The file entry below has none and must get the plain file icon.
    folderEntry.setPath(
        Core::ItemPath::topLevel(QStringLiteral("local"), QStringLiteral("/a/b.txt")));
    EXPECT_EQ(keyOf(tools.iconFor(folderEntry)), folder);
    Core::FileEntry fileEntry(0, false, true, 0);
    fileEntry.setPath(
        Core::ItemPath::topLevel(QStringLiteral("local"), QStringLiteral("/a/README")));
    EXPECT_EQ(keyOf(tools.iconFor(fileEntry)), file);
}

TEST_F(ResourceToolsIcons, AsksTheSystemOncePerExtensionAndFallsBackToTheFileIcon)
{
    // This must come before the lookup by name. A plain lookup by key does not ask the system and
    // finds nothing yet; the lookup by name then stores the file icon under the extension, which
    // the last check of this group finds.
    EXPECT_TRUE(tools.icon(QStringLiteral("kelvane-unknown-type")).isNull());
    const QIcon unknown = tools.iconFor(false, QStringLiteral("a.kelvane-unknown-type"));
    EXPECT_EQ(keyOf(unknown), keyOf(tools.icon(ResourceTools::FILE_KEY)));
    EXPECT_EQ(keyOf(tools.icon(QStringLiteral("kelvane-unknown-type"))), keyOf(unknown));

    const QIcon text = tools.iconFor(false, QStringLiteral("notes.txt"));
    EXPECT_FALSE(text.isNull());
    // Another name with the same extension gets the stored icon, not a new one.
    EXPECT_EQ(keyOf(tools.iconFor(false, QStringLiteral("other.txt"))), keyOf(text));
}

} // namespace
} // namespace Kelvane::Ui
