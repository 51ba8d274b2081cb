/*
 * Exercises the rule language that describes a list of input files: parts separated by commas,
 * each a name pattern with an optional count in braces. The tests go both ways, from a setting
 * text to a pattern that is matched against names or entries, and from entries to a suggested text
 * that must parse back and match them. Text that cannot be parsed still gives a pattern,
 * recognisable by its fallback text, so callers get no exception. Sorting and the canonical form
 * are checked as well.
 */
#include <core/settings/settings/inputpattern.h>

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace Kelvane::Settings {
namespace {

using namespace Qt::StringLiterals;

// Calling this twice with one name gives two separate entries with equal paths, which the tests
// use to form runs. The name enters the path as it is, without escaping.
std::shared_ptr<Core::FileEntry> entry(const QString& name, bool folder = false)
{
    auto result = folder ? Core::FileEntry::folder(0, true) : Core::FileEntry::file(0, true, 1);
    result->setPath(Core::ItemPath::topLevel(u"local"_s, u"/data/"_s + name));
    return result;
}

TEST(InputPatternTest, MatchesTextsAsTheWindowsOfItsParts)
{
    struct Case
    {
        const char* pattern;
        QStringList texts;
        bool matches;
    };
    // Parts take neighbouring texts in list order and the whole list must be used up. With
    // "*.txt{2..2}" one text is too few, two match, and a third is left over, so the match fails.
    // A part without braces takes exactly one text.
    const Case cases[] = {
        {"a.txt", {u"a.txt"_s}, true},
        {"a.txt", {u"a.txt"_s, u"a.txt"_s}, false},
        {"a.txt", {u"b.txt"_s}, false},
        {"*.txt{2..2}", {u"a.txt"_s, u"b.txt"_s}, true},
        {"*.txt{2..2}", {u"a.txt"_s}, false},
        {"*.txt{2..2}", {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}, false},
        {"*.txt{2}", {u"a.txt"_s, u"b.txt"_s}, true},
        // The first part's window reaches the png and does not stop early.
        {"*.txt{1..*},*.png", {u"a.txt"_s, u"b.png"_s}, false},
        {"*.txt{1..*}", {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}, true},
        {"*.txt,*.png", {u"a.txt"_s, u"b.png"_s}, true},
        {"*.txt,*.png", {u"a.txt"_s}, false},
        {"*", {u"anything"_s}, true},
        {"src/", {u"src/"_s}, true},
        {"", {u""_s}, false}, // an empty name matches no input, even an empty text
        {"*.txt", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(
            InputPattern::parseSettingText(QString::fromUtf8(c.pattern)).matchesTexts(c.texts),
            c.matches);
    }
}

TEST(InputPatternTest, CanonicalTextParsesBackToAnEqualPattern)
{
    struct Case
    {
        const char* text;
        const char* canonical;
    };
    // A single count n is written as the range n..n, an open end as the largest 32-bit int, and
    // the range 1..1 is left out because it is what a part without braces means.
    const Case cases[] = {
        {"*.txt{3}", "*.txt{3..3}"},
        {"*.txt{1..*}", "*.txt{1..2147483647}"},
        {"a,b{2..5}", "a,b{2..5}"},
        {"a{1..1}", "a"},
        {"a,b,", "a,b"}, // a trailing empty part is dropped, as the split does
        {"a{1..2..3}", "?"}, // four pieces
        {"a{x}", "?"},
        {"a{-1}", "?"},
        {",", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const InputPattern pattern = InputPattern::parseSettingText(QString::fromUtf8(c.text));
        EXPECT_EQ(pattern.text(), QString::fromUtf8(c.canonical));
        // This must hold for the fallback too: "a{x}" becomes "?", and parsing "?" has to give an
        // equal pattern again.
        EXPECT_EQ(InputPattern::parseSettingText(pattern.text()), pattern);
        // Ordering and equality have to agree, or sorted collections would treat equal patterns as
        // different.
        EXPECT_EQ(pattern.compareTo(InputPattern::parseSettingText(pattern.text())), 0);
    }
}

TEST(InputPatternTest, SuggestsEndingsAndRunsForEntries)
{
    const QList<std::shared_ptr<Core::FileEntry>> entries
        = {entry(u"a.txt"_s),    entry(u"b.txt"_s),     entry(u"c.txt"_s), entry(u"d.png"_s),
           entry(u"Makefile"_s), entry(u"src"_s, true), entry(u"trail."_s)};
    const QString text = InputPattern::formatSettingText(entries);
    // The three neighbouring txt files become one part with count 3, and the single png needs no
    // count. Makefile has no ending and "trail." has nothing after its dot, so both keep their
    // full names; the folder is marked by a slash.
    EXPECT_EQ(text, u"*.txt{3},*.png,Makefile,src/,trail."_s);
    EXPECT_TRUE(InputPattern::parseSettingText(text).matches(entries));
}

TEST(InputPatternTest, TheSuggestedRuleMatchesTheFilesItWasMadeFrom)
{
    // Names that hold the pattern's own separators, braces, escapes and count words.
    const QStringList awkward
        = {u"a,b"_s, u"x{2}"_s,        u"a{1..2}.txt"_s,     u"a.b,c"_s,   u"{"_s,
           u"}"_s,   u"back\\slash"_s, u"end\\"_s,           u"a..b"_s,    u"..."_s,
           u"*"_s,   u"*.txt"_s,       u"sp ace.t{x}"_s,     u"x{1..*}"_s, u",,"_s,
           u"?"_s,   u"ü,ß{}.α,β"_s,   u"two.dots.tar{gz}"_s};
    for (const QString& name : awkward) {
        SCOPED_TRACE(name.toStdString());
        // The same awkward name is tried as a file and as a folder, since a folder's text gets a
        // slash after the escaped name.
        for (const bool folder : {false, true}) {
            const QList<std::shared_ptr<Core::FileEntry>> one = {entry(name, folder)};
            const QString text = InputPattern::formatSettingText(one);
            const InputPattern rule = InputPattern::parseSettingText(text);
            EXPECT_TRUE(rule.matches(one)) << text.toStdString();
            // rule.text() must escape the name again; otherwise a name such as "a,b" would come
            // back as two parts.
            EXPECT_EQ(InputPattern::parseSettingText(rule.text()), rule);
        }
        // Runs and several parts: the same name twice, then a plain file.
        const QList<std::shared_ptr<Core::FileEntry>> three
            = {entry(name), entry(name), entry(u"plain.png"_s)};
        const QString text = InputPattern::formatSettingText(three);
        EXPECT_TRUE(InputPattern::parseSettingText(text).matches(three)) << text.toStdString();
    }
    // An escaped name is that name alone: the rule for "a,b" is not a rule for "a" then "b".
    EXPECT_FALSE(InputPattern::parseSettingText(u"a\\,b"_s).matchesTexts({u"a"_s, u"b"_s}));
    // In the parsed text a backslash stands before each brace, so this is one file named x{2} and
    // not the name x with a count of 2.
    EXPECT_EQ(InputPattern::parseSettingText(u"x\\{2\\}"_s).names(), QStringList {u"x{2}"_s});
    // A dangling escape or a stray closing brace is no pattern.
    EXPECT_EQ(InputPattern::parseSettingText(u"a\\"_s).text(), InputPattern::FALLBACK_NAME);
    EXPECT_EQ(InputPattern::parseSettingText(u"a}"_s).text(), InputPattern::FALLBACK_NAME);
}

TEST(InputPatternTest, SortsFewerPartsThenShorterNamesThenText)
{
    QList<InputPattern> patterns
        = {InputPattern::parseSettingText(u"a,b"_s), InputPattern::parseSettingText(u"*.html"_s),
           InputPattern::parseSettingText(u"*.c"_s), InputPattern::parseSettingText(u"*.h"_s)};
    std::sort(patterns.begin(), patterns.end());
    QStringList texts;
    for (const InputPattern& pattern : patterns)
        texts.append(pattern.text());
    // "a,b" comes last despite its short names, because the number of parts decides first. Among
    // single parts "*.html" follows the three-character names, and "*.c" precedes "*.h" by text.
    EXPECT_EQ(texts, (QStringList {u"*.c"_s, u"*.h"_s, u"*.html"_s, u"a,b"_s}));
}

} // namespace
} // namespace Kelvane::Settings
