/*
 * Checks that core settings survive the trip through their file and that an unusable file costs
 * the user as little as possible. Each CoreSettings test makes its own SettingsFolder and
 * constructs CoreSettings on a path inside it; construction already reads the file, or writes the
 * defaults where none exists. Edits go through table() and reach the disk with storeSettings().
 * Damage is watched from two sides: the messages gathered by ReportedProblems and the copy kept
 * beside the file under a ".damaged-" name. The WordList test at the end needs no file.
 */
#include <core/settings/settings/coresettings.h>

#include "settingsfiles.h"

#include <core/services/failures/failures.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/settings/settings/wordlist.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>

#include <gtest/gtest.h>


namespace Kelvane::Settings {
namespace {

using Testing::SettingsFolder;

TEST(CoreSettingsTest, AFirstStartWritesTheDefaults)
{
    SettingsFolder folder;
    const QString path = folder.path(CoreSettings::FILE_NAME);
    {
        // The object is const and storeSettings() is not called, so the file checked after this
        // block comes from construction alone.
        const CoreSettings settings(path);
        EXPECT_TRUE(settings.showTrayIcon());
        EXPECT_EQ(settings.fileListLimit(), 100);
        EXPECT_EQ(settings.textFont().family(), CoreSettings::DEFAULT_FONT_NAME);
        EXPECT_EQ(settings.textFont().pointSize(), 10);
    }
    ASSERT_TRUE(QFile::exists(path));
    const QString text = Testing::readFile(path);
    // The list holds the key names, not their values: the loop proves that each key was written,
    // while the values were checked through the getters above.
    for (const QString& key : {CoreSettings::TRAY_ICON_KEY, CoreSettings::FILE_LIST_LIMIT_KEY,
                               CoreSettings::FONT_NAME_KEY, CoreSettings::FONT_HEIGHT_KEY}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(text.contains(key));
    }
}

TEST(CoreSettingsTest, AStoredFileIsReadBack)
{
    SettingsFolder folder;
    const QString path = folder.path(CoreSettings::FILE_NAME);
    {
        CoreSettings settings(path);
        // The flag, limit and height stored here differ from the defaults true, 100 and 10, so a
        // reader that fell back to its defaults would fail the checks below.
        settings.table().setValue(CoreSettings::TRAY_ICON_KEY, false);
        settings.table().setValue(CoreSettings::FILE_LIST_LIMIT_KEY, 7);
        settings.table().setValue(CoreSettings::FONT_NAME_KEY, QStringLiteral("Serif"));
        settings.table().setValue(CoreSettings::FONT_HEIGHT_KEY, 14);
        ASSERT_TRUE(settings.storeSettings());
    }
    const CoreSettings settings(path);
    EXPECT_FALSE(settings.showTrayIcon());
    EXPECT_EQ(settings.fileListLimit(), 7);
    EXPECT_EQ(settings.textFont().family(), QStringLiteral("Serif"));
    EXPECT_EQ(settings.textFont().pointSize(), 14);
}

TEST(CoreSettingsTest, AFolderAtThePathIsReportedOnceKeptAsideAndReplacedByTheDefaults)
{
    SettingsFolder folder;
    const QString path = folder.path(CoreSettings::FILE_NAME);
    // One mkpath call makes a folder at the settings path and a child in it. The child later
    // proves that the folder was moved aside with its content.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    // The collector has to exist before the settings are constructed, because the report is made
    // during construction.
    Testing::ReportedProblems problems;
    {
        const CoreSettings settings(path);
        EXPECT_EQ(settings.fileListLimit(), 100);
    }
    ASSERT_EQ(problems.messages().size(), 1);
    // The end of the kept name is not fixed, hence the wildcard. QDir::Dirs restricts the list to
    // folders, so a plain file of that name would not count.
    const QStringList kept
        = QDir(folder.path(QString()))
              .entryList({CoreSettings::FILE_NAME + QStringLiteral(".damaged-*")}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder.path(kept.front() + QStringLiteral("/inside"))));
    // The closing quote matters: the kept name starts with the same path, so a search for the path
    // alone would also be met by a message that names only the kept folder.
    EXPECT_TRUE(problems.messages().front().contains(path + u'\''))
        << problems.messages().front().toStdString();
    EXPECT_TRUE(problems.messages().front().contains(kept.front()))
        << problems.messages().front().toStdString();
    EXPECT_TRUE(Testing::readFile(path).contains(CoreSettings::FILE_LIST_LIMIT_KEY));

    // A link to a folder is a damaged file like any other: reported, kept at the next store.
    ASSERT_TRUE(QFile::remove(path));
    // QFile::link does not overwrite an existing name, which is why the file with the defaults is
    // removed first.
    ASSERT_TRUE(QFile::link(folder.path(kept.front()), path));
    const CoreSettings linked(path);
    // The collector still holds the message from the first part of the test, so 2 means one new
    // report.
    EXPECT_EQ(problems.messages().size(), 2);
}

TEST(CoreSettingsTest, ADamagedFileIsSaidOnceForAllItsReadersAndTheFirstSave)
{
    SettingsFolder folder;
    const QString path = folder.path(CoreSettings::FILE_NAME);
    {
        CoreSettings settings(path);
        settings.table().setValue(CoreSettings::TRAY_ICON_KEY, false);
        settings.table().setValue(CoreSettings::FILE_LIST_LIMIT_KEY, 7);
        ASSERT_TRUE(settings.storeSettings());
    }
    // A blank line after the values damages the file.
    QStringList lines = Testing::readFile(path).split(u'\n');
    // The search compares whole lines, with the two leading spaces, and so depends on the writer's
    // layout. If the layout changes, indexOf gives -1 and the assertion stops the test before a
    // wrong line is damaged.
    const qsizetype valuesEnd = lines.indexOf(QStringLiteral("  </values>"));
    ASSERT_GT(valuesEnd, 0) << Testing::readFile(path).toStdString();
    lines.insert(valuesEnd, QString());
    // Text that ends in a newline splits into one empty piece too many: "a\n" gives "a" and "".
    // That piece is dropped so that the inserted blank line is the only damage.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    ASSERT_EQ(folder.write(CoreSettings::FILE_NAME, lines), path);
    // Taken before any settings open the file, for the comparison with the copy that is kept
    // aside.
    const QString damaged = Testing::readFile(path);

    Testing::ReportedProblems problems;
    // The program reads the core settings three times before its first save: for the
    // update check, for the problem reports and for the preference page, which saves.
    const CoreSettings updates(path);
    const CoreSettings reports(path);
    CoreSettings page(path);
    ASSERT_TRUE(page.storeSettings());

    ASSERT_EQ(problems.messages().size(), 1) << problems.messages().join(u'\n').toStdString();
    const QStringList kept
        = QDir(folder.path(QString()))
              .entryList({CoreSettings::FILE_NAME + QStringLiteral(".damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString message = problems.messages().front();
    EXPECT_TRUE(message.contains(path + QStringLiteral("' is damaged"))) << message.toStdString();
    EXPECT_TRUE(message.contains(folder.path(kept.front()))) << message.toStdString();
    EXPECT_EQ(Testing::readFile(folder.path(kept.front())), damaged);

    // What was read before the fault, with defaults for the rest, is what every reader
    // holds and what the save wrote.
    const CoreSettings saved(path);
    // Reading the saved file adds no message, so the save left a file that reads without a fault.
    EXPECT_EQ(problems.messages().size(), 1);
    // Pointers, because an initializer list of objects would have to copy the settings.
    const std::initializer_list<const CoreSettings*> readers = {&updates, &reports, &page};
    for (const CoreSettings* settings : readers) {
        EXPECT_EQ(settings->showTrayIcon(), saved.showTrayIcon());
        EXPECT_EQ(settings->fileListLimit(), saved.fileListLimit());
    }
    EXPECT_FALSE(saved.showTrayIcon()) << "the values before the fault are kept";
    EXPECT_EQ(saved.fileListLimit(), 7);
}

TEST(CoreSettingsTest, ThereIsNoCopy)
{
    SettingsFolder folder;
    const CoreSettings settings(folder.path(CoreSettings::FILE_NAME));
    EXPECT_THROW((void)settings.copy(), Core::IllegalArgument);
}

TEST(WordListTest, SplitsTrimsAndDropsEmptyPieces)
{
    struct Case
    {
        const char* text;
        const char* normalised;
    };
    // Commas, semicolons and spaces all separate, and the remaining pieces are joined by one
    // space. In "alpha, ,beta" the piece between the commas is blank and vanishes, which leaves
    // "alpha beta".
    const Case cases[] = {
        {"alpha, ,beta", "alpha beta"},
        {"  alpha   beta  ", "alpha beta"},
        {";;alpha;beta;;", "alpha beta"},
        {"", ""},
        {" , ; ", ""},
        {"*.txt,*.md", "*.txt *.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WordList::normalise(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalised));
    }
}

} // namespace
} // namespace Kelvane::Settings
