/*
 * Checks how ItemPath parses the text form of a path, normalises it and derives parents, children
 * and prefixes. Bars split a text into segments; the type of the first stands before the first
 * bar, and that of a later one is either written in angle brackets or taken from the extension of
 * the segment before it. A table runs each rule through one parameterised test, which also reads
 * derived and normalised texts back to equal paths. The remaining tests cover refused texts,
 * equality and hashing, access by index, and names that contain a bar.
 */
#include <core/services/vfs/itempath.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QString>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;

// One row per rule of the text form. An empty `parent` means the path has none.
struct PathCase
{
    // Also becomes part of the test name, so it must be unique in the table and made of letters
    // and digits.
    const char* label;
    QString input;
    // The normalised form expected from text(), which may be shorter than the input.
    QString text;
    // The number of segments, counting an empty one after a final bar: "fs|m.zip|" has 2.
    int segments;
    QString lastSegment;
    QString name;
    // The type of the last segment, without brackets, whether it was written or taken from an
    // extension.
    QString lastType;
    QString parent;
    QString childB; // child("b")
};

// GoogleTest uses this to print a parameter; without it a failure would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const PathCase& c)
{
    return out << c.label;
}

// In "fs|C:/x/m.zip|<zip>y.txt" the segment before the bracket ends in .zip, so the written type
// says nothing new and is dropped from the text. After m.bin the same <zip> differs from the
// extension and has to stay, or the path would read back with another type.
const PathCase s_cases[] = {
    {"FileSystemRoot", u"fs|"_s, u"fs|"_s, 1, u""_s, u""_s, u"fs"_s, u""_s, u"fs|b"_s},
    {"TrailingBackslashDropped", u"fs|C:\\dir\\"_s, u"fs|C:\\dir"_s, 1, u"C:\\dir"_s, u"dir"_s,
     u"fs"_s, u"fs|C:"_s, u"fs|C:\\dir/b"_s},
    {"DefaultTypeNotWritten", u"fs|C:/x/m.zip|<zip>y.txt"_s, u"fs|C:/x/m.zip|y.txt"_s, 2,
     u"y.txt"_s, u"y.txt"_s, u"zip"_s, u"fs|C:/x/m.zip"_s, u"fs|C:/x/m.zip|y.txt/b"_s},
    {"OtherTypeKept", u"fs|C:/x/m.bin|<zip>y.txt"_s, u"fs|C:/x/m.bin|<zip>y.txt"_s, 2, u"y.txt"_s,
     u"y.txt"_s, u"zip"_s, u"fs|C:/x/m.bin"_s, u"fs|C:/x/m.bin|<zip>y.txt/b"_s},
    {"TypeFromExtension", u"fs|C:/x/m.zip|y.txt"_s, u"fs|C:/x/m.zip|y.txt"_s, 2, u"y.txt"_s,
     u"y.txt"_s, u"zip"_s, u"fs|C:/x/m.zip"_s, u"fs|C:/x/m.zip|y.txt/b"_s},
    {"InnerLeadingSlashDropped", u"fs|C:/x/m.zip|/y.txt"_s, u"fs|C:/x/m.zip|y.txt"_s, 2, u"y.txt"_s,
     u"y.txt"_s, u"zip"_s, u"fs|C:/x/m.zip"_s, u"fs|C:/x/m.zip|y.txt/b"_s},
    {"DrivePath", u"fs|C:/a"_s, u"fs|C:/a"_s, 1, u"C:/a"_s, u"a"_s, u"fs"_s, u"fs|C:"_s,
     u"fs|C:/a/b"_s},
    {"DriveParentIsRoot", u"fs|C:"_s, u"fs|C:"_s, 1, u"C:"_s, u"C:"_s, u"fs"_s, u"fs|"_s,
     u"fs|C:/b"_s},
    {"InnerFolderParent", u"fs|C:/m.zip|d/y.txt"_s, u"fs|C:/m.zip|d/y.txt"_s, 2, u"d/y.txt"_s,
     u"y.txt"_s, u"zip"_s, u"fs|C:/m.zip|d"_s, u"fs|C:/m.zip|d/y.txt/b"_s},
    {"ContainerRoot", u"fs|m.zip|"_s, u"fs|m.zip|"_s, 2, u""_s, u""_s, u"zip"_s, u"fs|m.zip"_s,
     u"fs|m.zip|b"_s},
    {"NestedContainers", u"fs|a.zip|in.jar|x"_s, u"fs|a.zip|in.jar|x"_s, 3, u"x"_s, u"x"_s,
     u"jar"_s, u"fs|a.zip|in.jar"_s, u"fs|a.zip|in.jar|x/b"_s},
    {"EmptyTypeKept", u"fs|m.zip|<>x"_s, u"fs|m.zip|<>x"_s, 2, u"x"_s, u"x"_s, u""_s, u"fs|m.zip"_s,
     u"fs|m.zip|<>x/b"_s},
    {"PosixFile", u"local|/home/u/a.txt"_s, u"local|/home/u/a.txt"_s, 1, u"/home/u/a.txt"_s,
     u"a.txt"_s, u"local"_s, u"local|/home/u"_s, u"local|/home/u/a.txt/b"_s},
    {"PosixTrailingSlash", u"local|/tmp/dir/"_s, u"local|/tmp/dir"_s, 1, u"/tmp/dir"_s, u"dir"_s,
     u"local"_s, u"local|/tmp"_s, u"local|/tmp/dir/b"_s},
    {"PosixTopName", u"local|/a"_s, u"local|/a"_s, 1, u"/a"_s, u"a"_s, u"local"_s, u"local|/"_s,
     u"local|/a/b"_s},
    {"PosixRootFolder", u"local|/"_s, u"local|/"_s, 1, u"/"_s, u""_s, u"local"_s, u"local|"_s,
     u"local|/b"_s},
    {"NulRemoved", u"lo\0cal|/a\0b"_s, u"local|/ab"_s, 1, u"/ab"_s, u"ab"_s, u"local"_s,
     u"local|/"_s, u"local|/ab/b"_s},
    {"InnerSegmentStartingWithBracket", u"fs|m.zip|<zip><x"_s, u"fs|m.zip|<zip><x"_s, 2, u"<x"_s,
     u"<x"_s, u"zip"_s, u"fs|m.zip"_s, u"fs|m.zip|<zip><x/b"_s},
};

// Needs no state of its own; it exists to carry the PathCase parameter.
class ItemPathRules : public testing::TestWithParam<PathCase>
{
};

TEST_P(ItemPathRules, ParsesNormalisesAndDerives)
{
    const PathCase& c = GetParam();
    const ItemPath path(c.input);
    EXPECT_EQ(path.text(), c.text);
    EXPECT_EQ(path.segmentCount(), c.segments);
    EXPECT_EQ(path.lastSegment(), c.lastSegment);
    EXPECT_EQ(path.name(), c.name);
    EXPECT_EQ(path.lastType(), c.lastType);
    // A path is top level exactly when it has one segment, so the table needs no column for it.
    EXPECT_EQ(path.isTopLevel(), c.segments == 1);
    // The inner text is all that follows the first bar of the normalised text: "fs|a.zip|in.jar|x"
    // gives "a.zip|in.jar|x".
    EXPECT_EQ(path.innerText(), c.text.mid(c.text.indexOf(u'|') + 1));

    const auto parent = path.parent();
    if (c.parent.isEmpty()) {
        EXPECT_FALSE(parent.has_value());
    } else {
        ASSERT_TRUE(parent.has_value());
        EXPECT_EQ(parent->text(), c.parent);
        EXPECT_EQ(*parent, ItemPath(c.parent)); // a derived path reads back the same
    }
    const ItemPath child = path.child(u"b"_s);
    EXPECT_EQ(child.text(), c.childB);
    // A child extends the last segment and does not open a new one: "fs|C:/x/m.zip|y.txt" becomes
    // "fs|C:/x/m.zip|y.txt/b", still 2 segments.
    EXPECT_EQ(child.segmentCount(), c.segments);

    // The normalised text reads back to an equal path.
    const ItemPath again(path.text());
    EXPECT_EQ(again, path);
    // Equal paths must hash alike, or a QHash would miss a key that was stored through another
    // spelling.
    EXPECT_EQ(again.hashCode(), path.hashCode());
    EXPECT_EQ(qHash(again), qHash(path));
}

INSTANTIATE_TEST_SUITE_P(Table, ItemPathRules, testing::ValuesIn(s_cases),
                         [](const testing::TestParamInfo<PathCase>& param) {
                             // Test names end in the label, as in
                             // Table/ItemPathRules.ParsesNormalisesAndDerives/DrivePath.
                             return std::string(param.param.label);
                         });

TEST(ItemPathTest, RefusesTextsWithoutSeparatorOrWithUnclosedType)
{
    // The first three have no bar, so no type can be split off; the last opens a bracket that is
    // not closed.
    for (const QString& text : {u""_s, u"fs"_s, u"C:/a/b"_s, u"fs|m.zip|<zip"_s}) {
        SCOPED_TRACE(text.toStdString());
        try {
            ItemPath path(text);
            FAIL() << "parsed";
        } catch (const IllegalArgument& failure) {
            // The message has to quote the refused text, which is why the exception is caught here
            // instead of being checked by type alone.
            EXPECT_TRUE(failureMessage(failure).contains(text));
        }
    }
}

TEST(ItemPathTest, EqualityHashAndArraysOfEquivalentTexts)
{
    const ItemPath written(u"fs|C:/x/m.zip|<zip>y.txt"_s);
    const ItemPath implied(u"fs|C:/x/m.zip|y.txt"_s);
    EXPECT_EQ(written, implied);
    QHash<ItemPath, int> map;
    map.insert(written, 1);
    // Stored under the spelling with the written type and found under the one without it, so hash
    // and equality both work on the normalised path.
    EXPECT_EQ(map.value(implied), 1);
    // Names are compared with case: y.txt and Y.txt are different paths.
    EXPECT_NE(written, ItemPath(u"fs|C:/x/m.zip|Y.txt"_s));

    const ItemPath nested(u"fs|a.zip|d/in.jar|x/y"_s);
    // Index 0 gives the type before the first bar; 1 and 2 come from the extensions of a.zip and
    // in.jar, the segments before them.
    EXPECT_EQ(nested.typeAt(0), u"fs"_s);
    EXPECT_EQ(nested.typeAt(1), u"zip"_s);
    EXPECT_EQ(nested.typeAt(2), u"jar"_s);
    EXPECT_EQ(nested.segmentAt(1), u"d/in.jar"_s);
    EXPECT_EQ(nested.nameAt(1), u"in.jar"_s);
    // prefix(i) keeps segments 0 to i inclusive. With three segments, container() drops the last
    // and so equals prefix(1).
    EXPECT_EQ(nested.prefix(0).text(), u"fs|a.zip"_s);
    EXPECT_EQ(nested.prefix(1).text(), u"fs|a.zip|d/in.jar"_s);
    EXPECT_EQ(nested.container().text(), u"fs|a.zip|d/in.jar"_s);
    // Valid indexes are 0 to 2; both the segment count itself and -1 are refused.
    EXPECT_THROW((void)nested.nameAt(3), IllegalArgument);
    EXPECT_THROW((void)nested.segmentAt(-1), IllegalArgument);
    EXPECT_THROW((void)nested.prefix(3), IllegalArgument);

    // Backslash and slash both separate names, and a text with neither is its own name.
    EXPECT_EQ(ItemPath::lastName(u"a\\b/c"_s), u"c"_s);
    EXPECT_EQ(ItemPath::lastName(u"abc"_s), u"abc"_s);
    // Just the part after the last dot counts, so "tar" is not included.
    EXPECT_EQ(ItemPath::extension(u"a.tar.gz"_s), u"gz"_s);
    EXPECT_EQ(ItemPath::extension(u"README"_s), u""_s);
}

TEST(ItemPathTest, ChildNeverDoublesASeparatorAndKeepsBarsInNames)
{
    // The folder already ends in a slash or the name begins with one, or both; in each case a
    // single slash joins them, as in "/" and "/etc" giving "/etc".
    EXPECT_EQ(ItemPath(u"local|"_s).child(u"/"_s).text(), u"local|/"_s);
    EXPECT_EQ(ItemPath(u"local|/"_s).child(u"/etc"_s).text(), u"local|/etc"_s);
    EXPECT_EQ(ItemPath(u"local|/etc"_s).child(u"/x"_s).text(), u"local|/etc/x"_s);

    // "|" is legal in POSIX names: a path made from a local path keeps it in its segment.
    const ItemPath top = ItemPath::topLevel(u"local"_s, u"/tmp/a|b/"_s);
    EXPECT_EQ(top.segmentCount(), 1);
    EXPECT_EQ(top.lastSegment(), u"/tmp/a|b"_s);
    EXPECT_EQ(top.name(), u"a|b"_s);
    // Bars in a child's name are kept in the same way, so the path stays at one segment and
    // parent() leads back to the folder.
    const ItemPath child = top.child(u"c|d"_s);
    EXPECT_EQ(child.segmentCount(), 1);
    EXPECT_EQ(child.name(), u"c|d"_s);
    EXPECT_EQ(child.parent(), top);
    // Its text escapes the bar, so that it reads back as the same path, not as a member
    // "b" of a container "/tmp/a".
    EXPECT_EQ(top.text(), u"local|/tmp/a%7Cb"_s);
    EXPECT_EQ(ItemPath(top.text()), top);
    // The child's text holds two escaped bars, one in the folder and one in the name; reading it
    // back must restore the name whole.
    EXPECT_EQ(ItemPath(child.text()).name(), u"c|d"_s);
    // For the root folder the slash is the whole path, so it is kept and not dropped as a trailing
    // one.
    EXPECT_EQ(ItemPath::topLevel(u"local"_s, u"/"_s).text(), u"local|/"_s);
}

} // namespace
} // namespace Kelvane::Core
