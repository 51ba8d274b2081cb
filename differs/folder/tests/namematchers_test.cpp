/*
 * Checks how two lists of names are planned into rows, by equal names and by similar names. Two
 * tests hold a shortcut against a plainer way of getting the same rows: the sorted merge against
 * the common subsequence, and the similarity pairer against a full score matrix. Their names are
 * random but come from fixed seeds, so a failing round fails again on the next run. The other
 * tests pin small cases worked out by hand. The fixture turns names into elements and planned rows
 * into text, which keeps expectations and failures readable.
 */
#include <differs/folder/namematchers.h>

#include <core/compare/comparisoncancelled.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/pairs/scorematrixmatcher.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <deque>

namespace Kelvane::Folder {
namespace {

using namespace Qt::StringLiterals;

class NameMatcherTest : public testing::Test
{
protected:
    // Puts the names into "/f" of "mem" in the order given, without sorting or dropping repeats,
    // since the tests rely on unsorted and repeated input.
    std::vector<Tree::Element> items(const QStringList& names)
    {
        std::vector<Tree::Element> list;
        for (const QString& name : names) {
            const CachedItem& item = m_items.emplace_back(
                Core::FileItem(Core::ItemPath::topLevel(u"mem"_s, u"/f/"_s + name)), false);
            list.push_back(item.element());
        }
        return list;
    }
    // Writes a row as state, left name and right name, with "-" for an absent side, as in
    // "ONE_SIDED b -".
    static QStringList text(const std::vector<PlannedPair>& pairs)
    {
        QStringList lines;
        for (const PlannedPair& pair : pairs) {
            lines.append(QLatin1String(Core::enumName(pair.state).data(),
                                       qsizetype(Core::enumName(pair.state).size()))
                         + u' ' + (pair.left ? elementName(pair.left) : u"-"_s) + u' '
                         + (pair.right ? elementName(pair.right) : u"-"_s));
        }
        return lines;
    }

    // A deque leaves its elements where they are when it grows at the end, so elements from an
    // earlier items() call are not disturbed by later calls. The items stay until the test ends.
    std::deque<CachedItem> m_items;
};

TEST_F(NameMatcherTest, NameSimilarityScoresTheCommonCharactersOverTheLongerName)
{
    struct Case
    {
        QString a;
        QString b;
        double score;
    };
    // All 10 characters of report.txt occur in order in the 11 of report2.txt, which gives 10/11;
    // a.txt and b.txt share ".txt", 4 of 5. In the row with 'm' a full count would give 240/241,
    // but the capped 120 of 241 falls just under 0.5 and so becomes 0. Two empty names count as
    // equal, which avoids dividing by a length of 0.
    const Case cases[] = {
        {u"report.txt"_s, u"report2.txt"_s, 10.0 / 11.0},
        {u"a.txt"_s, u"b.txt"_s, 4.0 / 5.0},
        {u"ab"_s, u"cd"_s, 0.0},
        {u"abcd"_s, u"abxy"_s, 0.5}, // 0.5 itself stays
        {u"abcd"_s, u"axyz"_s, 0.0}, // 0.25 becomes 0
        {u"abc"_s, u"abcdefg"_s, 0.0}, // under half the longer: no common part reaches 0.5
        {QString(241, u'n'), QString(241, u'n'), 1.0}, // equal names before the capped count
        {QString(241, u'n'), QString(240, u'n') + u'm', 0.0}, // 120 of 241
        {QString(), QString(), 1.0},
    };
    NameSimilarityPairer pairer;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.a.left(20) + u" / "_s + c.b.left(20)).toStdString());
        EXPECT_DOUBLE_EQ(pairer.nameSimilarity(c.a, c.b), c.score);
    }
}

// Sorted listings take the merge; it must pair exactly as the sequence differ does, its rows
// in name order.
TEST_F(NameMatcherTest, TheSortedMergeGivesTheRowsOfTheCommonSubsequence)
{
    ExactNameMatcher matcher;
    QRandomGenerator random(20);
    const QStringList alphabet {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s,
                                u"g"_s, u"h"_s, u"i"_s, u"j"_s, u"k"_s, u"l"_s};
    for (int round = 0; round < 3000; ++round) {
        QStringList left;
        QStringList right;
        for (const QString& name : alphabet) {
            // The two bits of the pick choose the sides: 0 is neither, 1 left, 2 right, 3 both. As
            // the alphabet is walked in order, both lists come out sorted and free of repeats,
            // which the merge requires.
            const int pick = random.bounded(4);
            if (pick & 1)
                left.append(name);
            if (pick & 2)
                right.append(name);
        }
        SCOPED_TRACE(QString(left.join(u',') + u" / "_s + right.join(u',')).toStdString());
        const auto a = items(left);
        const auto b = items(right);
        std::vector<PlannedPair> merged;
        std::vector<PlannedPair> general;
        ASSERT_TRUE(matcher.planByMerge(a, b, merged));
        matcher.planByCommonSubsequence(a, b, general);
        // The merged rows are checked for order as they come, whereas the general rows are sorted
        // by the test, because their order may differ between matches.
        ASSERT_TRUE(std::is_sorted(merged.begin(), merged.end(), PairNameOrder()));
        std::stable_sort(general.begin(), general.end(), PairNameOrder());
        // The text is compared first because it shows readable names on failure; the second check
        // then covers the pairs themselves.
        ASSERT_EQ(text(merged), text(general));
        ASSERT_EQ(merged, general);
    }
    std::vector<PlannedPair> none;
    // The merge declines a list that is out of order or repeats a name, and leaves the output
    // untouched, so a caller can go on to the general way with the same vector.
    EXPECT_FALSE(matcher.planByMerge(items({u"b"_s, u"a"_s}), items({u"a"_s}), none));
    EXPECT_FALSE(matcher.planByMerge(items({u"a"_s}), items({u"a"_s, u"a"_s}), none));
    EXPECT_TRUE(none.empty());
    // With b before a on the left, the rows follow the lists and not the name order: b alone, then
    // the pair a, then x.
    matcher.plan(items({u"b"_s, u"a"_s}), items({u"a"_s, u"x"_s}), none);
    EXPECT_EQ(text(none), (QStringList {u"ONE_SIDED b -"_s, u"SAME a a"_s, u"ONE_SIDED - x"_s}));
}

// Two unrelated names side by side would read as a pair.
TEST_F(NameMatcherTest, EqualNamesLeaveEveryOtherItemOnARowOfItsOwn)
{
    ExactNameMatcher matcher;
    struct Case
    {
        const char* name;
        QStringList left;
        QStringList right;
        QStringList rows;
    };
    // In the sorted case the two reports differ by one character and still get separate rows. In
    // the unsorted case the leftovers after same.txt alternate between the sides: b, c, then a
    // once the right side is used up.
    const Case cases[] = {
        {"sorted",
         {u"Report_v1.txt"_s, u"same.txt"_s},
         {u"Report_v2.txt"_s, u"same.txt"_s},
         {u"ONE_SIDED Report_v1.txt -"_s, u"ONE_SIDED - Report_v2.txt"_s,
          u"SAME same.txt same.txt"_s}},
        {"unsorted",
         {u"same.txt"_s, u"b"_s, u"a"_s},
         {u"same.txt"_s, u"c"_s},
         {u"SAME same.txt same.txt"_s, u"ONE_SIDED b -"_s, u"ONE_SIDED - c"_s, u"ONE_SIDED a -"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PlannedPair> planned;
        matcher.plan(items(c.left), items(c.right), planned);
        EXPECT_EQ(text(planned), c.rows);
    }
}

TEST_F(NameMatcherTest, SimilarPairsWithoutAScoreStayOneSided)
{
    NameSimilarityPairer pairer;
    std::vector<PlannedPair> planned;
    pairer.plan(items({u"ab"_s, u"report.txt"_s, u"zz"_s}), items({u"cd"_s, u"report2.txt"_s}),
                planned);
    // The similar pair comes first. The leftovers are then taken from the ends of both lists, zz
    // and cd, and ab follows because the right side has run out.
    EXPECT_EQ(text(planned),
              (QStringList {u"SAME report.txt report2.txt"_s, u"ONE_SIDED zz -"_s,
                            u"ONE_SIDED - cd"_s, u"ONE_SIDED ab -"_s}));
}

/// Every pair scored and put into one score matrix, taken greedily: the plain way of
/// pairing similar names, which the pairer must agree with row for row.
std::vector<PlannedPair> pairedThroughTheWholeMatrix(std::span<const Tree::Element> left,
                                                     std::span<const Tree::Element> right)
{
    NameSimilarityPairer scorer;
    const int countA = int(left.size());
    const int countB = int(right.size());
    Tree::ScoreMatrixMatcher matrix(countA, countB);
    for (int l = 0; l < countA; ++l) {
        for (int r = 0; r < countB; ++r) {
            const double score = scorer.nameSimilarity(elementName(left[std::size_t(l)]),
                                                       elementName(right[std::size_t(r)]));
            // Pairs that score 0 get no cell, so names that are too different cannot be taken as a
            // pair.
            if (score > 0)
                matrix.setScore(l, r, score);
        }
    }
    std::vector<PlannedPair> out;
    // Pairs are written in the order the matrix yields them, not in list order. The rows are
    // compared one by one, so this order is part of what the pairer must reproduce.
    while (matrix.hasNext()) {
        const Tree::ScoreCell cell = matrix.takeBest();
        out.push_back({Compare::DiffKind::SAME, left[std::size_t(cell.left())],
                       right[std::size_t(cell.right())]});
    }
    // Marks the leftovers already written by the backward walk, so that the two loops at the end
    // do not write them again.
    std::vector<bool> zeroA(std::size_t(countA), false);
    std::vector<bool> zeroB(std::size_t(countB), false);
    // Walks both lists from the end, skipping assigned items, and writes one left and one right
    // leftover per step. The bounds are tested after the skipping, as either side may run out
    // there; an empty list starts at -1 and ends the walk at once.
    for (int l = countA - 1, r = countB - 1;; --l, --r) {
        while (l >= 0 && matrix.isLeftAssigned(l))
            --l;
        while (r >= 0 && matrix.isRightAssigned(r))
            --r;
        if (l < 0 || r < 0)
            break;
        out.push_back({Compare::DiffKind::ONE_SIDED, left[std::size_t(l)], Tree::Element()});
        out.push_back({Compare::DiffKind::ONE_SIDED, Tree::Element(), right[std::size_t(r)]});
        zeroA[std::size_t(l)] = true;
        zeroB[std::size_t(r)] = true;
    }
    // What remains is written in forward order, unlike the walk above. The walk ends when one side
    // is exhausted, so at most one of these two loops adds rows.
    for (int i = 0; i < countA; ++i) {
        if (!matrix.isLeftAssigned(i) && !zeroA[std::size_t(i)])
            out.push_back({Compare::DiffKind::ONE_SIDED, left[std::size_t(i)], Tree::Element()});
    }
    for (int i = 0; i < countB; ++i) {
        if (!matrix.isRightAssigned(i) && !zeroB[std::size_t(i)])
            out.push_back({Compare::DiffKind::ONE_SIDED, Tree::Element(), right[std::size_t(i)]});
    }
    return out;
}

// Equal names are paired before anything is scored, and each name keeps only its best
// cells: the rows must still be those of scoring every pair, in the same order.
TEST_F(NameMatcherTest, SimilarPairingAgreesWithScoringEveryPair)
{
    QRandomGenerator random(46);
    // A small alphabet and short names make many near ties and many rows whose best cells
    // all go to other rows; repeated names and names on both sides are frequent.
    const QString letters = u"abcab.-"_s;
    // Names have 1 to 9 characters; a and b stand twice among the letters and so are drawn twice
    // as often as the others.
    const auto randomName = [&] {
        QString name;
        const int length = 1 + random.bounded(9);
        for (int k = 0; k < length; ++k)
            name += letters[random.bounded(int(letters.size()))];
        return name;
    };
    // One pairer serves all rounds, so anything it keeps from one plan must not change the next,
    // while the helper builds a fresh scorer per call.
    NameSimilarityPairer pairer;
    for (int round = 0; round < 1500; ++round) {
        // The first 1400 rounds have at most 11 names a side, the last 100 at most 159. A side may
        // also be empty.
        const int size = round < 1400 ? 12 : 160;
        QStringList shared;
        for (int i = random.bounded(size); i > 0; --i)
            shared.append(randomName());
        QStringList left;
        QStringList right;
        // About one name in three comes from the shared list, which brings equal names across the
        // sides and repeats within one. The emptiness test keeps the index from being drawn for an
        // empty list.
        for (int i = random.bounded(size); i > 0; --i)
            left.append(random.bounded(3) == 0 && !shared.isEmpty()
                            ? shared[random.bounded(int(shared.size()))]
                            : randomName());
        for (int i = random.bounded(size); i > 0; --i)
            right.append(random.bounded(3) == 0 && !shared.isEmpty()
                             ? shared[random.bounded(int(shared.size()))]
                             : randomName());
        SCOPED_TRACE(QString(left.join(u',') + u" / "_s + right.join(u',')).toStdString());
        const auto a = items(left);
        const auto b = items(right);
        std::vector<PlannedPair> planned;
        pairer.plan(a, b, planned);
        const std::vector<PlannedPair> expected = pairedThroughTheWholeMatrix(a, b);
        ASSERT_EQ(text(planned), text(expected));
        ASSERT_EQ(planned, expected);
    }
}

TEST_F(NameMatcherTest, SimilarPairingStopsWhenAsked)
{
    QStringList left;
    QStringList right;
    // No left name equals a right one, so pairing by equal names cannot finish the work before the
    // scoring starts.
    for (int i = 0; i < 200; ++i) {
        left.append(u"left-%1.txt"_s.arg(i));
        right.append(u"right-%1.txt"_s.arg(i));
    }
    NameSimilarityPairer pairer;
    int asked = 0;
    // Answers true on the third question only. The count of 3 afterwards shows that the pairer did
    // not ask again once told to stop, and the empty output that no partial rows were handed over.
    pairer.setStopCheck([&] { return ++asked == 3; });
    std::vector<PlannedPair> planned;
    EXPECT_THROW(pairer.plan(items(left), items(right), planned), Compare::ComparisonCancelled);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(planned.empty());
}

} // namespace
} // namespace Kelvane::Folder
