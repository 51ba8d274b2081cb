/*
 * Checks that an ItemPath and its text form turn into each other without loss. The text joins the
 * path's segments with bars and puts a written type in angle brackets before its segment. One
 * table pins the escapes in both directions, a second pins texts whose bare bars and stray
 * percents must keep their plain reading, and a seeded random run writes paths with text() and
 * parses them again.
 */
#include <core/services/vfs/itempath.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <random>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;

// A bar inside a name is written as %7C so that it does not split the segment. A percent is
// escaped only where it would read back as a code: %7C in a name becomes %257C, while %20 stays as
// it is. In a written type the closing bracket needs a code too, so z|>p becomes z%7C%3Ep.
TEST(ItemPathTextTest, BarsAndEscapesInNamesSurviveTheTextForm)
{
    const struct
    {
        const char* label;
        ItemPath path;
        QString text;
    } cases[] = {
        {"bar in a local name", ItemPath::topLevel(u"local"_s, u"/tmp/a|b.txt"_s),
         u"local|/tmp/a%7Cb.txt"_s},
        {"percent left alone", ItemPath::topLevel(u"local"_s, u"/dl/50% off%20x.pdf"_s),
         u"local|/dl/50% off%20x.pdf"_s},
        {"percent before a code", ItemPath::topLevel(u"local"_s, u"/x/%7C and %25"_s),
         u"local|/x/%257C and %2525"_s},
        {"bar in a member name",
         ItemPath(QStringList {u"local"_s, QString()}, QStringList {u"/m.zip"_s, u"d/x|y"_s},
                  QStringList {u"m.zip"_s, u"x|y"_s}, 0),
         u"local|/m.zip|d/x%7Cy"_s},
        {"bar and bracket in a written type",
         ItemPath(QStringList {u"local"_s, u"z|>p"_s}, QStringList {u"/m.zip"_s, u"x"_s},
                  QStringList {u"m.zip"_s, u"x"_s}, 0),
         u"local|/m.zip|<z%7C%3Ep>x"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.path.text(), c.text);
        EXPECT_EQ(ItemPath(c.text), c.path);
    }
    // Lower-case hex digits are read as well, though text() writes upper case.
    EXPECT_EQ(ItemPath(u"local|/tmp/a%7cb.txt"_s).lastSegment(), u"/tmp/a|b.txt"_s);
}

// A bare bar separates, so a|b.txt gives two segments. %25 is undone only in front of something
// that makes it an escaped code, which .pdf does not, so 100%25.pdf keeps its characters.
TEST(ItemPathTextTest, TextsWrittenBeforeTheEscapeReadAsBefore)
{
    const struct
    {
        QString text;
        QStringList segments;
    } cases[] = {
        {u"local|/tmp/a|b.txt"_s, {u"/tmp/a"_s, u"b.txt"_s}},
        {u"local|/dl/100%25.pdf"_s, {u"/dl/100%25.pdf"_s}},
        {u"local|/dl/a%20b%2F%"_s, {u"/dl/a%20b%2F%"_s}},
        {u"local|C:\\x\\m.zip|<zip>d\\y.txt"_s, {u"C:\\x\\m.zip"_s, u"d\\y.txt"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ItemPath path(c.text);
        // Ends the test on a differing count, because the loop below indexes the expected list by
        // the path's count.
        ASSERT_EQ(path.segmentCount(), c.segments.size());
        for (int i = 0; i < path.segmentCount(); ++i)
            EXPECT_EQ(path.segmentAt(i), c.segments[i]);
    }
}

// Random names over the characters that could confuse the text form: the separator, both
// name separators, blanks, the escape and what follows it in an escape, brackets and
// non-ASCII letters.
QString randomName(std::mt19937& random)
{
    // The percent stands three times so that it is drawn more often, which makes runs such as %7C
    // and %25 likelier.
    static const QString alphabet = u"ab |\\/%%%7Cc253E<>.é日\u00a0"_s;
    std::uniform_int_distribution<int> length(1, 8);
    // Both bounds are included, hence the size less one.
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString name;
    for (int i = length(random); i > 0; --i)
        name += alphabet[pick(random)];
    return name;
}

TEST(ItemPathTextTest, EveryPathReadsBackFromItsText)
{
    // The fixed seed repeats the same engine sequence in each run, so a failing round comes back.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> depth(0, 3);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int round = 0; round < 5000; ++round) {
        ItemPath path = ItemPath::topLevel(u"local"_s, u"/"_s + randomName(random));
        for (int i = depth(random); i > 0; --i)
            path = path.child(randomName(random));
        if (coin(random) == 1) {
            // A member of the item as a container, with its type given or implied.
            const QString type = coin(random) == 1 ? randomName(random) : QString();
            const QString member = randomName(random);
            // Only level 0 of the path built above is carried over; its deeper levels are dropped
            // here.
            path = ItemPath(QStringList {path.typeAt(0), type},
                            QStringList {path.segmentAt(0), u"m"_s},
                            QStringList {path.nameAt(0), u"m"_s}, 0)
                       .child(member);
        }
        const ItemPath again(path.text());
        // Segments and types are compared one by one below as well, so the check does not rest on
        // operator== alone.
        ASSERT_EQ(again, path) << path.text().toStdString();
        ASSERT_EQ(again.segmentCount(), path.segmentCount());
        for (int i = 0; i < path.segmentCount(); ++i) {
            ASSERT_EQ(again.segmentAt(i), path.segmentAt(i)) << path.text().toStdString();
            ASSERT_EQ(again.typeAt(i), path.typeAt(i)) << path.text().toStdString();
        }
    }
}

} // namespace
} // namespace Kelvane::Core
