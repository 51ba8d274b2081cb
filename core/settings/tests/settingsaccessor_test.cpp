/*
 * Checks a table of settings with two levels, a key's own value and its default, and the text form
 * it is saved in. The first group of tests drives the setters, typed getters and changed flag in
 * memory. The second sends tables through a structured writer into a buffer, or loads them from
 * lines of text through a structured reader. The helpers writtenText and readText carry that
 * traffic, and writing also clears the changed flag, which markClean relies on. Each test builds
 * its own tables, so nothing passes from one test to the next.
 */
#include <core/settings/settings/settingsaccessor.h>

#include <core/services/failures/failures.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <tests/support/qtprinters.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Kelvane::Settings {
namespace {

// A text literal would silently pick the boolean overload.
template<typename Table>
concept TakesTextLiterals = requires(Table& table)
{
    // A character pointer becomes bool by a built-in conversion, which overload resolution prefers
    // to the user-defined one to QString, so "text" would arrive as true.
    table.setValue(QString(), "text");
}
|| requires(Table& table)
{
    table.setDefault(QString(), "text");
};
// The two halves of the concept are joined by "or", so a single setter that accepts a literal
// makes it true and stops the build here.
static_assert(!TakesTextLiterals<SettingsAccessor>);

const QString s_storedKey = QStringLiteral("key");

// Serialises both levels into memory. The writer is closed before the buffer is read, so the
// returned text is the finished document.
QString writtenText(SettingsAccessor& table)
{
    QBuffer buffer;
    Core::StructuredWriter writer(buffer, QStringLiteral("memory"));
    table.writeTables(writer);
    writer.close();
    return QString::fromUtf8(buffer.data());
}

// Loads the table from lines, each ended by LF, so the entry at index n is line n + 1 in a
// reported problem. The name given here is the one a ParseProblem returns as its source. An
// exception from readTables passes straight to the caller.
void readText(SettingsAccessor& table, const QStringList& lines)
{
    auto reader = Core::StructuredReader::fromText(lines.join(u'\n') + u'\n',
                                                   QStringLiteral("settings.txt"));
    table.readTables(reader);
    reader.close();
}

/// Writes the table somewhere, which clears its changed flag.
void markClean(SettingsAccessor& table)
{
    (void)writtenText(table);
}

// Runs each row through every typed getter. The number getters need the whole text to be a number,
// so "12a" and " 7" give 0 rather than 12 or 7, and a value that can't be parsed does not fall
// back to the default.
TEST(SettingsAccessorTest, TypedGettersParseTheTextOfTheValueElseTheDefault)
{
    struct Case
    {
        const char* name;
        // Null and empty differ here: null leaves the setter out, while empty text is stored as a
        // value and hides the default. That is why the "empty" row reads 0 although its default is
        // 7.
        QString value; // null: no value of its own
        QString fallback; // null: no default
        int expectedInt;
        qint64 expectedLong;
        double expectedDouble;
        bool expectedBoolean;
    };
    // The rows mark where the getters part ways. "2147483648" is one more than the largest 32-bit
    // int, so getInt gives 0 while getLong still reads it. "2.5" and "1e3" are numbers for
    // getDouble only. Just the exact text "true" counts as true, so "True" gives false even over a
    // default of "true".
    const Case cases[] = {
        {"digits and a letter", QStringLiteral("12a"), QString(), 0, 0, 0.0, false},
        {"default only", QString(), QStringLiteral("7"), 7, 7, 7.0, false},
        {"value over default", QStringLiteral("8"), QStringLiteral("7"), 8, 8, 8.0, false},
        {"neither", QString(), QString(), 0, 0, 0.0, false},
        {"leading blank", QStringLiteral(" 7"), QString(), 0, 0, 0.0, false},
        {"trailing blank", QStringLiteral("7 "), QString(), 0, 0, 0.0, false},
        {"plus sign", QStringLiteral("+5"), QString(), 5, 5, 5.0, false},
        {"negative", QStringLiteral("-5"), QString(), -5, -5, -5.0, false},
        {"empty", QString(QLatin1String("")), QStringLiteral("7"), 0, 0, 0.0, false},
        {"beyond 32 bits", QStringLiteral("2147483648"), QString(), 0, 2147483648LL, 2147483648.0,
         false},
        {"fraction", QStringLiteral("2.5"), QString(), 0, 0, 2.5, false},
        {"exponent", QStringLiteral("1e3"), QString(), 0, 0, 1000.0, false},
        {"true", QStringLiteral("true"), QString(), 0, 0, 0.0, true},
        {"true in other case", QStringLiteral("True"), QStringLiteral("true"), 0, 0, 0.0, false},
        {"true as default", QString(), QStringLiteral("true"), 0, 0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsAccessor table;
        if (!c.fallback.isNull())
            table.setDefault(s_storedKey, c.fallback);
        // putValue refuses a null text with an exception, so a row without a value of its own has
        // to skip the call.
        if (!c.value.isNull())
            table.putValue(s_storedKey, c.value);
        EXPECT_EQ(table.getInt(s_storedKey), c.expectedInt);
        EXPECT_EQ(table.getLong(s_storedKey), c.expectedLong);
        EXPECT_EQ(table.getDouble(s_storedKey), c.expectedDouble);
        // The expected numbers in the table are all exactly representable as float, so the cast
        // loses nothing.
        EXPECT_EQ(table.getFloat(s_storedKey), static_cast<float>(c.expectedDouble));
        EXPECT_EQ(table.getBoolean(s_storedKey), c.expectedBoolean);
        // getString hands back the raw text even where the number getters give 0. In the "neither"
        // row the expected text is null and the returned one empty, which QString compares as
        // equal.
        EXPECT_EQ(table.getString(s_storedKey), !c.value.isNull() ? c.value : c.fallback);
    }
}

// Puts 7 in the defaults and 9 over it: the default getters must still see 7 while getInt sees 9.
// The default's text is "7", not "true", so it reads as false.
TEST(SettingsAccessorTest, DefaultGettersReadTheDefaultsLevelOnly)
{
    SettingsAccessor table;
    table.setDefault(s_storedKey, 7);
    table.setValue(s_storedKey, 9);
    EXPECT_EQ(table.getDefaultInt(s_storedKey), 7);
    EXPECT_EQ(table.getDefaultLong(s_storedKey), 7);
    EXPECT_EQ(table.getDefaultDouble(s_storedKey), 7.0);
    EXPECT_EQ(table.getDefaultFloat(s_storedKey), 7.0f);
    EXPECT_EQ(table.getDefaultString(s_storedKey), QStringLiteral("7"));
    EXPECT_FALSE(table.getDefaultBoolean(s_storedKey));
    EXPECT_EQ(table.getInt(s_storedKey), 9);

    // An unknown key gives an empty text that is not null. The separate isNull check is needed
    // because comparing with an empty text would accept both.
    const QString unknown = QStringLiteral("unknown");
    EXPECT_TRUE(table.getString(unknown).isEmpty());
    EXPECT_FALSE(table.getString(unknown).isNull());
    EXPECT_TRUE(table.getDefaultString(unknown).isEmpty());
}

// The getters parse text, so a number survives only if the setter writes enough digits to recover
// exactly the same one. The comparisons are therefore exact, with no tolerance.
TEST(SettingsAccessorTest, EveryKindReadsBackWhatWasSet)
{
    SettingsAccessor table;
    // Covers the ends of the range: 5e-324 is the smallest positive double, and infinity has no
    // digits at all, so its text must be understood on the way back too.
    const double doubles[] = {0.1,
                              -1e300,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              123456789.125};
    for (const double value : doubles) {
        table.setValue(s_storedKey, value);
        EXPECT_EQ(table.getDouble(s_storedKey), value);
        table.setDefault(s_storedKey, value);
        EXPECT_EQ(table.getDefaultDouble(s_storedKey), value);
    }
    // 1e-45f rounds to the smallest positive float, and 16777216 is 2 to the power 24, the point
    // from which floats can no longer hold every whole number.
    const float floats[] = {0.1f, -3.4e38f, 1e-45f, 16777216.0f};
    for (const float value : floats) {
        table.setValue(s_storedKey, value);
        EXPECT_EQ(table.getFloat(s_storedKey), value);
    }
    // Widened to double, 0.1f would print as 0.10000000149011612. The text "0.1" shows that the
    // float is formatted in its own precision.
    table.setValue(s_storedKey, 0.1f);
    EXPECT_EQ(table.getString(s_storedKey), QStringLiteral("0.1"))
        << "the shortest form of the float";

    for (const int value :
         {std::numeric_limits<int>::min(), -1, 0, std::numeric_limits<int>::max()}) {
        table.setValue(s_storedKey, value);
        EXPECT_EQ(table.getInt(s_storedKey), value);
    }
    // The largest qint64, 9223372036854775807, has no exact double, so this fails if a long ever
    // takes a detour through floating point.
    for (const qint64 value :
         {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        table.setValue(s_storedKey, value);
        EXPECT_EQ(table.getLong(s_storedKey), value);
    }
    table.setValue(s_storedKey, true);
    EXPECT_TRUE(table.getBoolean(s_storedKey));
    table.setValue(s_storedKey, false);
    EXPECT_FALSE(table.getBoolean(s_storedKey));

    // NaN is unequal to itself, so the result is tested with isnan instead of being compared.
    table.setValue(s_storedKey, std::nan(""));
    EXPECT_TRUE(std::isnan(table.getDouble(s_storedKey)));
}

// What counts is whether the call changes what the key reads as now, not whether it differs from
// the default. With a default of 5, setting 5 stores nothing. After 6 has been set, setting 5 does
// change the reading, so 5 is stored as the key's own value.
TEST(SettingsAccessorTest, SetValueStoresOnlyWhatChangesTheReading)
{
    SettingsAccessor table;
    table.setDefault(s_storedKey, 5);
    EXPECT_FALSE(table.isDirty()) << "defaults never change the table";

    table.setValue(s_storedKey, 5);
    EXPECT_FALSE(table.isDirty());
    EXPECT_TRUE(table.isDefault(s_storedKey)) << "a value equal to the default is not stored";

    table.setValue(s_storedKey, 6);
    EXPECT_TRUE(table.isDirty());
    table.setValue(s_storedKey, 5);
    EXPECT_FALSE(table.isDefault(s_storedKey)) << "back to the default's value, but as its own";
    EXPECT_EQ(table.getInt(s_storedKey), 5);

    // A key without value or default reads as empty text, 0 and false, so setting just those
    // leaves the table unchanged and the key absent. -0.0 is included because it compares equal to
    // 0.0.
    SettingsAccessor empty;
    empty.setValue(QStringLiteral("unknown"), QString(QLatin1String("")));
    EXPECT_FALSE(empty.isDirty());
    EXPECT_FALSE(empty.contains(QStringLiteral("unknown")));
    empty.setValue(QStringLiteral("zero"), 0);
    empty.setValue(QStringLiteral("zero"), -0.0);
    empty.setValue(QStringLiteral("zero"), false);
    EXPECT_FALSE(empty.isDirty()) << "an absent key reads as zero, -0.0 included";
}

// NaN compares unequal to everything, including a NaN already stored, so setting it marks the
// table as changed every time. The second round is the one that meets the stored NaN.
TEST(SettingsAccessorTest, NotANumberIsAlwaysAChange)
{
    for (const bool asFloat : {false, true}) {
        SCOPED_TRACE(asFloat ? "float" : "double");
        SettingsAccessor table;
        for (int round = 0; round < 2; ++round) {
            // The flag has to be cleared in each round; otherwise the second would pass on the
            // flag left by the first.
            markClean(table);
            ASSERT_FALSE(table.isDirty());
            if (asFloat)
                table.setValue(s_storedKey, std::nanf(""));
            else
                table.setValue(s_storedKey, std::nan(""));
            EXPECT_TRUE(table.isDirty()) << "round " << round;
        }
    }
}

// A null text is refused by all three setters and by the constructor. The checks after the throws
// show that a refused call leaves neither an entry nor a changed flag. Empty text is a legal value
// and is not refused.
TEST(SettingsAccessorTest, AbsentTextIsRefusedAndNothingIsStored)
{
    SettingsAccessor table;
    EXPECT_THROW(table.setValue(s_storedKey, QString()), Core::UncheckedFailure);
    EXPECT_THROW(table.putValue(s_storedKey, QString()), Core::UncheckedFailure);
    EXPECT_THROW(table.setDefault(s_storedKey, QString()), Core::UncheckedFailure);
    EXPECT_FALSE(table.contains(s_storedKey));
    EXPECT_FALSE(table.isDirty());
    EXPECT_THROW(SettingsAccessor {QString()}, Core::UncheckedFailure);
    EXPECT_NO_THROW(SettingsAccessor {QStringLiteral("named")});
}

// Three questions on four kinds of key: contains is true for an entry at either level, isDefault
// only for a default with no value of its own over it, and keys joins both levels.
TEST(SettingsAccessorTest, ContainsIsDefaultAndKeys)
{
    SettingsAccessor table;
    table.setDefault(QStringLiteral("b"), 1);
    table.setDefault(QStringLiteral("both"), 1);
    table.setValue(QStringLiteral("both"), 2);
    table.setValue(QStringLiteral("a"), 3);

    EXPECT_TRUE(table.contains(QStringLiteral("b")));
    EXPECT_TRUE(table.isDefault(QStringLiteral("b")));
    EXPECT_FALSE(table.isDefault(QStringLiteral("both")));
    EXPECT_FALSE(table.isDefault(QStringLiteral("a"))) << "a value without a default";
    EXPECT_FALSE(table.isDefault(QStringLiteral("none")));
    EXPECT_FALSE(table.contains(QStringLiteral("none")));
    // "both" has an entry at each level but is listed once, and the list is sorted although "b"
    // was added before "a".
    EXPECT_EQ(table.keys(),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("both")}));
}

// Covers the three outcomes of a reset: a key with only a default is left as it is, an own value
// is overwritten with the default, and a value without a default is removed.
TEST(SettingsAccessorTest, SetToDefault)
{
    SettingsAccessor table;
    table.setDefault(QStringLiteral("withDefault"), 1);
    table.setValue(QStringLiteral("withDefault"), 2);
    table.setValue(QStringLiteral("withoutDefault"), 3);
    table.setDefault(QStringLiteral("defaultOnly"), 4);
    // The setup has marked the table as changed, so the flag is cleared for the checks below to
    // show the effect of setToDefault alone.
    markClean(table);

    table.setToDefault(QStringLiteral("defaultOnly"));
    EXPECT_FALSE(table.isDirty()) << "nothing to reset";
    EXPECT_TRUE(table.isDefault(QStringLiteral("defaultOnly")));

    table.setToDefault(QStringLiteral("withDefault"));
    EXPECT_TRUE(table.isDirty());
    EXPECT_EQ(table.getInt(QStringLiteral("withDefault")), 1);
    EXPECT_FALSE(table.isDefault(QStringLiteral("withDefault")))
        << "the default becomes the key's own value";

    table.setToDefault(QStringLiteral("withoutDefault"));
    EXPECT_FALSE(table.contains(QStringLiteral("withoutDefault")))
        << "no default to put back: the key is left without a value";
    EXPECT_EQ(table.getInt(QStringLiteral("withoutDefault")), 0);
}

// Fills two tables with the same entries in opposite orders and expects identical text, so the
// order of insertion must not show in the file.
TEST(SettingsFileFormatTest, WritingIsDeterministicAndSortedByKey)
{
    const QStringList keys = {QStringLiteral("zeta"), QStringLiteral("alpha"),
                              QStringLiteral("mid"), QStringLiteral("Beta")};
    SettingsAccessor forwards;
    SettingsAccessor backwards;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        forwards.setDefault(keys[i], static_cast<int>(i));
        forwards.setValue(keys[i], static_cast<int>(i) + 10);
        // Walks the list from its end: with four keys, i = 0 gives j = 3. The numbers follow the
        // key's index, so "alpha" gets the default 1 and the value 11 in both tables.
        const qsizetype j = keys.size() - 1 - i;
        backwards.setDefault(keys[j], static_cast<int>(j));
        backwards.setValue(keys[j], static_cast<int>(j) + 10);
    }
    const QString text = writtenText(forwards);
    EXPECT_EQ(text, writtenText(backwards));
    // Finds the first place where the key stands in quotes. The quotes keep it from matching
    // inside a longer word.
    const auto at = [&text](const char* key) {
        return text.indexOf(QStringLiteral("\"%1\"").arg(QLatin1String(key)));
    };
    // The order goes by character code, not by alphabet: capital B comes before small a.
    EXPECT_LT(at("Beta"), at("alpha"));
    EXPECT_LT(at("alpha"), at("mid"));
    EXPECT_LT(at("mid"), at("zeta"));
    EXPECT_FALSE(forwards.isDirty());
}

// Sends a table through text and back, then compares key by key at both levels. "number" has a
// value over its default, "flag" only a value, and the others only a default.
TEST(SettingsFileFormatTest, WriteThenReadGivesTheSameTable)
{
    SettingsAccessor table;
    // Holds the characters that have a meaning in the markup, and a line break. The "&amp;" is
    // literal text, so the writer must escape its ampersand or it would read back as a plain "&".
    table.setDefault(QStringLiteral("text"), QStringLiteral("a \"quoted\" &amp; <tag>\nline"));
    table.setDefault(QStringLiteral("number"), 1.5);
    table.setDefault(QStringLiteral("empty"), QString(QLatin1String("")));
    table.setValue(QStringLiteral("number"), 2.25);
    table.setValue(QStringLiteral("flag"), true);
    const QString text = writtenText(table);

    SettingsAccessor read;
    readText(read, text.split(u'\n', Qt::SkipEmptyParts));
    EXPECT_EQ(read.keys(), table.keys());
    for (const QString& key : table.keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(read.getString(key), table.getString(key));
        EXPECT_EQ(read.getDefaultString(key), table.getDefaultString(key));
        EXPECT_EQ(read.isDefault(key), table.isDefault(key));
    }
    // Writing the copy again compares the whole document, including anything the getters above
    // don't show.
    EXPECT_EQ(writtenText(read), text);
}

// Reading treats the two levels differently: a default already in the table stays when the file
// doesn't name it, while an own value the file lacks is dropped. The flag is cleared even though
// the table was changed before the read.
TEST(SettingsFileFormatTest, EmptySectionsKeepTheDefaultsAndClearTheChangedFlag)
{
    SettingsAccessor table;
    table.setDefault(s_storedKey, 7);
    table.setValue(QStringLiteral("other"), 1);
    ASSERT_TRUE(table.isDirty());
    readText(table,
             {QStringLiteral("header"), QStringLiteral("<settings>"), QStringLiteral("<defaults/>"),
              QStringLiteral("<values/>"), QStringLiteral("</settings>")});
    EXPECT_EQ(table.getInt(s_storedKey), 7);
    EXPECT_TRUE(table.isDefault(s_storedKey));
    EXPECT_FALSE(table.contains(QStringLiteral("other"))) << "the file holds every value";
    EXPECT_FALSE(table.isDirty());
}

// Records may carry a type other than string. They keep that type through a read and a write,
// though the typed getters don't use them.
TEST(SettingsFileFormatTest, RecordsOfEveryTypeAreReadAndWrittenBackWithTheirType)
{
    SettingsAccessor table;
    table.setDefault(QStringLiteral("i"), 7);
    readText(table,
             {
                 QStringLiteral("header"),
                 QStringLiteral("<settings>"),
                 QStringLiteral("  <defaults>"),
                 QStringLiteral("    <string key=\"unknown\" value=\"kept\"/>"),
                 QStringLiteral("  </defaults>"),
                 QStringLiteral("  <values>"),
                 QStringLiteral("    <int key=\"i\" value=\"42\"/>"),
                 QStringLiteral("    <long key=\"l\" value=\"-9000000000\"/>"),
                 QStringLiteral("    <float key=\"f\" value=\"0.5\"/>"),
                 QStringLiteral("    <double key=\"d\" value=\"1e-3\"/>"),
                 QStringLiteral("    <boolean key=\"b\" value=\"TRUE\"/>"),
                 QStringLiteral("    <string key=\"s\" value=\"x\"/>"),
                 QStringLiteral("  </values>"),
                 QStringLiteral("</settings>"),
             });
    // A default the table didn't know before is taken over from the file.
    EXPECT_EQ(table.getDefaultString(QStringLiteral("unknown")), QStringLiteral("kept"));
    EXPECT_EQ(table.getString(QStringLiteral("s")), QStringLiteral("x"));
    // Typed entries are not text: the getters look through them to the default.
    EXPECT_TRUE(table.contains(QStringLiteral("l")));
    // "i" holds a typed 42 over the default 7 and reads 7. "l" has no default to fall through to,
    // so it reads 0 although contains finds it.
    EXPECT_EQ(table.getInt(QStringLiteral("i")), 7);
    EXPECT_EQ(table.getLong(QStringLiteral("l")), 0);
    EXPECT_FALSE(table.getBoolean(QStringLiteral("b")));

    const QString text = writtenText(table);
    // Values are parsed and written anew, not copied as they stood: "1e-3" comes back as 0.001 and
    // "TRUE" as true.
    for (const char* record :
         {"<string key=\"unknown\" value=\"kept\"/>", "<int key=\"i\" value=\"42\"/>",
          "<long key=\"l\" value=\"-9000000000\"/>", "<float key=\"f\" value=\"0.5\"/>",
          "<double key=\"d\" value=\"0.001\"/>", "<boolean key=\"b\" value=\"true\"/>"}) {
        SCOPED_TRACE(record);
        EXPECT_TRUE(text.contains(QLatin1String(record)));
    }
}

// A fault ends the read at once without undoing it: records before it stay in the table and those
// after it are never reached. Callers that catch the problem therefore hold a partly loaded table.
TEST(SettingsFileFormatTest, AFaultyRecordStopsTheReadingWithItsLineAndKeepsWhatWasRead)
{
    struct Case
    {
        const char* name;
        QString record;
        // The quotes are part of the expected text, so the message must show the rejected word
        // exactly, such as '1.5 ' with its trailing blank.
        QString expectedInMessage;
    };
    // The long has twenty digits, while the largest qint64 has nineteen, so it fails on range
    // although every character is a digit.
    const Case cases[] = {
        {"unknown type", QStringLiteral("<colour key=\"c\" value=\"red\"/>"),
         QStringLiteral("'colour'")},
        {"integer with letters", QStringLiteral("<int key=\"c\" value=\"12a\"/>"),
         QStringLiteral("'12a'")},
        {"long out of range", QStringLiteral("<long key=\"c\" value=\"99999999999999999999\"/>"),
         QStringLiteral("'99999999999999999999'")},
        {"double with blank", QStringLiteral("<double key=\"c\" value=\"1.5 \"/>"),
         QStringLiteral("'1.5 '")},
        {"missing key", QStringLiteral("<string value=\"v\"/>"), QStringLiteral("key")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsAccessor table;
        table.setDefault(s_storedKey, 1);
        try {
            // The faulty record is the fifth entry, after the header, two opening tags and the
            // "before" record, which is where the expected line number 5 comes from.
            readText(table,
                     {QStringLiteral("header"), QStringLiteral("<settings>"),
                      QStringLiteral("<defaults>"),
                      QStringLiteral("<string key=\"before\" value=\"kept\"/>"), c.record,
                      QStringLiteral("<string key=\"after\" value=\"lost\"/>"),
                      QStringLiteral("</defaults>"), QStringLiteral("<values/>"),
                      QStringLiteral("</settings>")});
            // Reached only when nothing was thrown. ADD_FAILURE doesn't end the test, so the
            // checks below and the remaining rows still run.
            ADD_FAILURE() << "no problem raised";
        } catch (const Core::ParseProblem& problem) {
            EXPECT_EQ(problem.lineNumber(), 5);
            EXPECT_EQ(problem.sourceName(), QStringLiteral("settings.txt"));
            EXPECT_TRUE(problem.message().contains(c.expectedInMessage))
                << problem.message().toStdString();
        }
        EXPECT_EQ(table.getString(QStringLiteral("before")), QStringLiteral("kept"));
        EXPECT_FALSE(table.contains(QStringLiteral("after")));
        EXPECT_EQ(table.getInt(s_storedKey), 1);
    }
}

} // namespace
} // namespace Kelvane::Settings
