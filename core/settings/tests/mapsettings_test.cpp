/*
 * Tests the life of MapSettings between memory and file, using a small subclass with four
 * defaults. The values live in a SettingsAccessor table, where a key can have a default, a value
 * of its own, or both. bindFile has to come before loadSettings or storeSettings; loading replaces
 * the table's unsaved edits, and storing writes its content and leaves it clean. Wrong calls
 * throw, whereas damaged files and failed writes are reported to the fixture's collector, whose
 * messages add up within a test. The last tests check that copies are independent of their source.
 */
#include "settingsfiles.h"

#include <core/settings/settings/mapsettings.h>
#include <core/settings/settings/settingsaccessor.h>

#include <core/services/failures/failures.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <tests/support/qtprinters.h>

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <gtest/gtest.h>

namespace Kelvane::Settings {
namespace {

using Testing::readFile;
using Testing::ReportedProblems;
using Testing::SettingsFolder;

// The four keys cover a text, an int, a double and a flag, so a loop over them passes through each
// kind of value.
const QString s_name = QStringLiteral("name");
const QString s_count = QStringLiteral("count");
const QString s_ratio = QStringLiteral("ratio");
const QString s_enabled = QStringLiteral("enabled");

/// Settings of a plug-in type as a bundle would write them.
class SampleSettings : public MapSettings
{
public:
    SampleSettings() = default;
    // Takes over the table. Its own values stay, but initialiseDefaults later overwrites its
    // defaults for the four keys above.
    explicit SampleSettings(std::unique_ptr<SettingsAccessor> table)
        : MapSettings(std::move(table))
    { }
    // The reader is only borrowed: the caller keeps it and closes it after construction.
    explicit SampleSettings(Core::StructuredReader& reader)
        : MapSettings(reader)
    { }

    std::unique_ptr<Core::SettingsInterface> copy() const override
    {
        // copyTable builds a new table, so later edits on either side do not reach the other. Only
        // the table is handed on, not the file this object is bound to.
        return std::make_unique<SampleSettings>(copyTable(table()));
    }

    // Counts the calls of initialiseDefaults. The member is set to 0 after the base constructor
    // has finished, and virtual calls made during that constructor would not reach this class, so
    // a count of 1 means that the defaults were set after the base part was built.
    int defaultsSet = 0;

protected:
    void initialiseDefaults() override
    {
        // Setting defaults does not make the table dirty, so a new object has nothing to store. A
        // second call would undo defaults that came from a file, which is why the tests watch this
        // count.
        ++defaultsSet;
        table().setDefault(s_name, QStringLiteral("plain"));
        table().setDefault(s_count, 3);
        table().setDefault(s_ratio, 0.5);
        table().setDefault(s_enabled, true);
    }
};

/// Settings whose write leaves an element open, as a faulty subclass would.
class UnclosedSettings : public SampleSettings
{
public:
    void write(Core::StructuredWriter& writer) override
    {
        // The regular content is written first, so the fault appears only at the end of an
        // otherwise complete text. The element "child" is the innermost one left open, and the
        // failure message is expected to name it.
        MapSettings::write(writer);
        writer.startElement(QStringLiteral("unclosed"));
        writer.startElement(QStringLiteral("child"));
    }
};

// GoogleTest builds a new fixture object for each test, so files and messages do not carry over
// from one test to the next.
class MapSettingsTest : public ::testing::Test
{
protected:
    SettingsFolder folder;
    ReportedProblems problems;
};

TEST_F(MapSettingsTest, DefaultsAreSetOnceBeforeAnyUse)
{
    SampleSettings settings;
    // This read is a first use and already finds the default, without an explicit call to set it.
    EXPECT_EQ(settings.table().getInt(s_count), 3);
    EXPECT_EQ(settings.table().getString(s_name), QStringLiteral("plain"));
    EXPECT_FALSE(settings.table().isDirty());
    EXPECT_EQ(settings.defaultsSet, 1);
}

TEST_F(MapSettingsTest, MissingFileIsCreatedWithTheDefaultsOnFirstUse)
{
    const QString file = folder.path(QStringLiteral("sample.settings"));
    SampleSettings first;
    // Binding only notes the path: the next line checks that no file has appeared before the
    // store.
    first.bindFile(file);
    ASSERT_FALSE(QFileInfo(file).isFile());
    EXPECT_TRUE(first.storeSettings());
    EXPECT_TRUE(QFileInfo(file).isFile());
    // The defaults themselves are written, although no key has a value of its own.
    EXPECT_TRUE(readFile(file).contains(QLatin1String("\"plain\"")));

    SampleSettings second;
    second.bindFile(file);
    second.loadSettings();
    for (const QString& key : {s_name, s_count, s_ratio, s_enabled}) {
        SCOPED_TRACE(key.toStdString());
        // What was stored as a default has to come back as a default. If it returned as a value of
        // its own, a later change to the default would no longer take effect for this key.
        EXPECT_TRUE(second.table().isDefault(key));
        // getString also works for the numbers and the flag, which lets one loop compare all four
        // keys.
        EXPECT_EQ(second.table().getString(key), first.table().getString(key));
    }
    EXPECT_TRUE(problems.messages().isEmpty()) << problems.messages().join(u'\n').toStdString();
}

TEST_F(MapSettingsTest, StoreThenLoadGivesTheSameValuesAndDefaults)
{
    const QString file = folder.path(QStringLiteral("sample.settings"));
    SampleSettings stored;
    stored.bindFile(file);
    // The line break and the quotes would break a one-line record if written raw. The ampersand
    // sequence at the end must come back unchanged, not decoded into a single character.
    stored.table().setValue(s_name, QStringLiteral("line\nbreak \"and\" quotes &amp;"));
    // 0.1 has no exact binary form, so the exact comparison after loading requires that enough
    // digits are written to restore the same double.
    stored.table().setValue(s_ratio, 0.1);
    stored.table().setValue(s_count, 3); // its default: not stored
    // A default that the code does not know; only the file can bring it to the loaded object.
    stored.table().setDefault(QStringLiteral("extra"), 9);
    ASSERT_TRUE(stored.table().isDirty());
    ASSERT_TRUE(stored.storeSettings());
    EXPECT_FALSE(stored.table().isDirty());

    SampleSettings loaded;
    // Made before the file is bound, and still dropped: loading starts again from the defaults and
    // the file, not from the current table.
    loaded.table().setValue(s_enabled, false); // an edit that loading drops
    loaded.bindFile(file);
    loaded.loadSettings();
    EXPECT_FALSE(loaded.table().isDirty());
    EXPECT_TRUE(loaded.table().getBoolean(s_enabled));
    EXPECT_TRUE(loaded.table().isDefault(s_enabled));
    EXPECT_EQ(loaded.table().getString(s_name), stored.table().getString(s_name));
    EXPECT_EQ(loaded.table().getDouble(s_ratio), 0.1);
    EXPECT_TRUE(loaded.table().isDefault(s_count)) << "a value equal to its default";
    EXPECT_EQ(loaded.table().getDefaultInt(QStringLiteral("extra")), 9);

    // Storing what was loaded writes the same file again.
    const QString text = readFile(file);
    SampleSettings again;
    again.bindFile(file);
    again.loadSettings();
    ASSERT_TRUE(again.storeSettings());
    // Equal text means that a round trip changes neither the order of the records nor the way
    // numbers are written.
    EXPECT_EQ(readFile(file), text);
    EXPECT_TRUE(problems.messages().isEmpty()) << problems.messages().join(u'\n').toStdString();
}

TEST_F(MapSettingsTest, LoadingAgainDropsTheEditsThatWereNotStored)
{
    const QString file = folder.path(QStringLiteral("sample.settings"));
    SampleSettings settings;
    settings.bindFile(file);
    settings.table().setValue(s_count, 4);
    ASSERT_TRUE(settings.storeSettings());

    settings.table().setValue(s_count, 5);
    settings.table().setValue(s_name, QStringLiteral("edited"));
    settings.loadSettings();
    // The stored 4 returns in place of the edited 5, while the name, which had no stored value,
    // falls back to its default.
    EXPECT_EQ(settings.table().getInt(s_count), 4);
    EXPECT_EQ(settings.table().getString(s_name), QStringLiteral("plain"));
    EXPECT_TRUE(settings.table().isDefault(s_name));
    EXPECT_FALSE(settings.table().isDirty());
}

TEST_F(MapSettingsTest, DefaultsInTheFileReplaceTheCodeDefaultsKeyByKey)
{
    // The file gives count a default of 8, where the code says 3, and has no record for name. The
    // record is a string, so getInt also shows that the text "8" is converted on reading.
    const QString file = folder.write(
        QStringLiteral("sample.settings"),
        {QStringLiteral("header"), QStringLiteral("<settings>"), QStringLiteral("<defaults>"),
         QStringLiteral("<string key=\"count\" value=\"8\"/>"),
         QStringLiteral("<string key=\"unknown\" value=\"u\"/>"), QStringLiteral("</defaults>"),
         QStringLiteral("<values/>"), QStringLiteral("</settings>")});
    SampleSettings settings;
    settings.bindFile(file);
    settings.loadSettings();
    EXPECT_EQ(settings.table().getInt(s_count), 8);
    EXPECT_EQ(settings.table().getString(s_name), QStringLiteral("plain"));
    ASSERT_TRUE(settings.storeSettings());
    EXPECT_TRUE(readFile(file).contains(QLatin1String("\"unknown\"")))
        << "an unknown default is written back";
}

TEST_F(MapSettingsTest, ConstructorsOverATableAndOverAReader)
{
    auto table = std::make_unique<SettingsAccessor>();
    // 99 competes with the code's default of 3 for the same key, while "other" is known only to
    // this table.
    table->setDefault(s_count, 99);
    table->setDefault(QStringLiteral("other"), 1);
    table->setValue(s_name, QStringLiteral("own"));
    SampleSettings overTable(std::move(table));
    EXPECT_EQ(overTable.table().getInt(s_count), 3) << "the code's defaults are set again";
    EXPECT_EQ(overTable.table().getInt(QStringLiteral("other")), 1);
    EXPECT_EQ(overTable.table().getString(s_name), QStringLiteral("own"));

    auto reader = Core::StructuredReader::fromText(
        QStringLiteral("header\n<settings>\n<defaults>\n<string key=\"count\" value=\"8\"/>\n"
                       "</defaults>\n<values>\n<string key=\"ratio\" value=\"2\"/>\n</values>\n"
                       "</settings>\n"),
        QStringLiteral("memory"));
    SampleSettings overReader(reader);
    // The reader is closed before the checks, so the settings must have taken everything they need
    // during construction.
    reader.close();
    EXPECT_EQ(overReader.table().getInt(s_count), 8) << "the reader's default wins";
    EXPECT_EQ(overReader.table().getString(s_name), QStringLiteral("plain"));
    EXPECT_EQ(overReader.table().getDouble(s_ratio), 2.0);
    EXPECT_FALSE(overReader.table().isDefault(s_ratio));
    EXPECT_FALSE(overReader.table().isDirty());
    // The code's defaults were set once, after the base constructor had used the reader, and yet
    // the reader's 8 stands against the code's 3. Whoever changes the order of these steps has to
    // keep that precedence.
    EXPECT_EQ(overReader.defaultsSet, 1);
}

TEST_F(MapSettingsTest, LoadingAndStoringWithoutAFileFailBeforeTouchingAnything)
{
    SampleSettings settings;
    EXPECT_FALSE(settings.isBound());
    EXPECT_THROW(settings.loadSettings(), Core::IllegalArgument);
    EXPECT_THROW((void)settings.storeSettings(), Core::IllegalArgument);

    // One path names nothing and the other is the folder itself. Binding accepts both without
    // looking at the disk; loading refuses them because neither is a regular file.
    for (const QString& path :
         {folder.path(QStringLiteral("missing.settings")), folder.path(QString())}) {
        SCOPED_TRACE(path.toStdString());
        settings.bindFile(path);
        EXPECT_TRUE(settings.isBound());
        EXPECT_THROW(settings.loadSettings(), Core::IllegalArgument);
    }
    // These are errors of the caller, so they are thrown and not added to the reported problems.
    EXPECT_TRUE(problems.failures().empty());
}

TEST_F(MapSettingsTest, ADamagedFileIsReportedOnceWithItsLineAndNeverThrown)
{
    struct Case
    {
        const char* name;
        QString line4; // the record that breaks the file, on line 4
        int expectedLine;
    };
    // Each record breaks a different rule while the rest of the file stays the same. "12a" is not
    // a whole number, and the closing settings tag arrives while defaults is still open.
    const Case cases[] = {
        {"syntax error", QStringLiteral("<string key=\"a\" value=\"b\"/> x"), 4},
        {"blank line", QString(QLatin1String("")), 4},
        {"unknown record type", QStringLiteral("<colour key=\"c\" value=\"red\"/>"), 4},
        {"bad typed value", QStringLiteral("<int key=\"count\" value=\"12a\"/>"), 4},
        {"missing attribute", QStringLiteral("<string key=\"count\"/>"), 4},
        {"wrong nesting", QStringLiteral("</settings>"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.write(
            QStringLiteral("damaged.settings"),
            {QStringLiteral("header"), QStringLiteral("<settings>"), QStringLiteral("<defaults>"),
             c.line4, QStringLiteral("</defaults>"), QStringLiteral("<values>"),
             QStringLiteral("<string key=\"name\" value=\"lost\"/>"), QStringLiteral("</values>"),
             QStringLiteral("</settings>")});
        // A collector of its own for each case, so that the expected count is 1 every time and
        // does not grow with the loop.
        ReportedProblems reported;
        SampleSettings settings;
        // An unsaved edit, to show that a load that meets damage drops edits just as a good one
        // does.
        settings.table().setValue(s_ratio, 4.0);
        settings.bindFile(file);
        EXPECT_NO_THROW(settings.loadSettings());

        ASSERT_EQ(reported.messages().size(), 1);
        // The message has to hold the absolute path and the line between colons, for example
        // "damaged.settings:4:" at the end of the path.
        const QString where = QFileInfo(file).absoluteFilePath() + u':'
            + QString::number(c.expectedLine) + u':';
        EXPECT_TRUE(reported.messages().front().contains(where))
            << reported.messages().front().toStdString();
        // The fault lies in the defaults, ahead of the values, so the record with "lost" is not
        // reached and the code's default applies.
        EXPECT_EQ(settings.table().getString(s_name), QStringLiteral("plain"));
        EXPECT_EQ(settings.table().getInt(s_count), 3);
        EXPECT_TRUE(settings.table().isDefault(s_ratio)) << "an edit that was never stored";
    }
}

TEST_F(MapSettingsTest, ReadingStopsAtTheFaultAndKeepsWhatCameBefore)
{
    // The text stops inside the values with no closing tags. Both records come before that point
    // and are therefore kept, unlike the value in the test above.
    const QString file = folder.write(QStringLiteral("damaged.settings"),
                                      {QStringLiteral("header"), QStringLiteral("<settings>"),
                                       QStringLiteral("<defaults/>"), QStringLiteral("<values>"),
                                       QStringLiteral("<string key=\"name\" value=\"read\"/>"),
                                       QStringLiteral("<string key=\"count\" value=\"5\"/>")});
    SampleSettings settings;
    settings.bindFile(file);
    settings.loadSettings();
    EXPECT_EQ(settings.table().getString(s_name), QStringLiteral("read"));
    EXPECT_EQ(settings.table().getInt(s_count), 5);
    ASSERT_EQ(problems.failures().size(), 1u) << "the end of the text";
}

TEST_F(MapSettingsTest, AFailedStoreKeepsTheOldFileAndSaysSo)
{
    const QString file = folder.path(QStringLiteral("sample.settings"));
    SampleSettings good;
    good.bindFile(file);
    ASSERT_TRUE(good.storeSettings());
    const QString before = readFile(file);

    UnclosedSettings faulty;
    // If the faulty write reached the file, this value would make its text differ from the one
    // saved in "before".
    faulty.table().setValue(s_name, QStringLiteral("never written"));
    faulty.bindFile(file);
    // A failed write is told by the return value and a report, not by an exception.
    EXPECT_FALSE(faulty.storeSettings());
    EXPECT_EQ(readFile(file), before);
    ASSERT_EQ(problems.messages().size(), 1);
    EXPECT_TRUE(problems.messages().front().contains(QLatin1String("child")))
        << problems.messages().front().toStdString();

    SampleSettings nowhere;
    // Storing does not create the folders above the file, so this fails as well. It adds a second
    // message to the one from the faulty write.
    nowhere.bindFile(folder.path(QStringLiteral("no/such/folder/sample.settings")));
    EXPECT_FALSE(nowhere.storeSettings());
    EXPECT_EQ(problems.messages().size(), 2);
}

TEST_F(MapSettingsTest, CopyTableKeepsDefaultsAndOnlyTheValuesThatDiffer)
{
    // Four situations are set up: a default alone, a value that differs from its default, a value
    // without a default, and a value equal to its default.
    SettingsAccessor source;
    source.setDefault(QStringLiteral("same"), 1);
    source.setDefault(QStringLiteral("differs"), 1);
    source.setValue(QStringLiteral("differs"), 2);
    source.setValue(QStringLiteral("valueOnly"), QStringLiteral("v"));
    source.setDefault(QStringLiteral("pinned"), 4);
    source.setValue(QStringLiteral("pinned"), 5);
    source.setValue(QStringLiteral("pinned"), 4); // its own value, equal to the default

    const auto copy = MapSettings::copyTable(source);
    EXPECT_EQ(copy->keys(), source.keys());
    for (const QString& key : source.keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(copy->getString(key), source.getString(key));
    }
    EXPECT_TRUE(copy->isDefault(QStringLiteral("same")));
    // The source ends with value 4 over default 4. The copy receives just the default, so it reads
    // the same now but would follow a later change of that default.
    EXPECT_TRUE(copy->isDefault(QStringLiteral("pinned"))) << "equal to its default: not copied";
    EXPECT_FALSE(copy->isDefault(QStringLiteral("differs")));
    // Asking for a default that was never set gives an empty text and does not throw.
    EXPECT_EQ(copy->getDefaultString(QStringLiteral("valueOnly")), QString(QLatin1String("")));
    EXPECT_FALSE(copy->isDefault(QStringLiteral("valueOnly")));
    // Two keys were copied as values of their own, and values that differ from the defaults count
    // as unsaved in the new table.
    EXPECT_TRUE(copy->isDirty());

    copy->setValue(QStringLiteral("same"), 7);
    copy->setDefault(QStringLiteral("differs"), 8);
    EXPECT_EQ(source.getInt(QStringLiteral("same")), 1) << "shares nothing with the source";
    EXPECT_EQ(source.getDefaultInt(QStringLiteral("differs")), 1);
}

TEST_F(MapSettingsTest, CopyOfSettingsAtTheirDefaultsIsClean)
{
    SampleSettings settings;
    const auto copy = settings.copy();
    // copy() returns the interface type. A cast to a reference throws if the type is wrong, so the
    // test fails here and does not go on with a null pointer.
    auto& copied = dynamic_cast<SampleSettings&>(*copy);
    EXPECT_FALSE(copied.table().isDirty());
    for (const QString& key : {s_name, s_count, s_ratio, s_enabled})
        EXPECT_TRUE(copied.table().isDefault(key)) << key.toStdString();

    settings.table().setValue(s_count, 10);
    const auto changed = settings.copy();
    auto& changedCopy = dynamic_cast<SampleSettings&>(*changed);
    // 10 differs from the default 3, so it is copied as a value and leaves the copy dirty, unlike
    // the clean copy above.
    EXPECT_TRUE(changedCopy.table().isDirty());
    EXPECT_EQ(changedCopy.table().getInt(s_count), 10);
    changedCopy.table().setValue(s_count, 11);
    EXPECT_EQ(settings.table().getInt(s_count), 10);
}

} // namespace
} // namespace Kelvane::Settings
