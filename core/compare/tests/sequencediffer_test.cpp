/*
 * Checks the sequence and character differs against a plain longest common subsequence table and
 * against event lists written by hand. Recorder classes turn the callbacks of emitDifferences into
 * Event values, while the random tests compare matched index pairs or lengths directly. Many
 * sequence tests repeat their input with a keyed and an unkeyed matcher, and the direct table
 * limit selects a further path. Other tests cover capacity, the work limit, cancelling and the
 * table dump. Sequences are loaded first, and emission then reports the result of that load.
 */
#include <core/compare/chardiffer.h>
#include <core/compare/comparisoncancelled.h>
#include <core/compare/comparisontoolarge.h>
#include <core/compare/listdiffer.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <atomic>
#include <limits>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace Kelvane::Compare {
namespace {

// One callback as a value. A one-sided event still carries both indices, the other one being the
// position reached on that side: {'b', 3, 4} is item 4 of B while A stands at 3.
struct Event
{
    char kind; // 'm' match, 'c' changed, 'a' only A, 'b' only B
    int a;
    int b;
    friend bool operator==(const Event&, const Event&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints events in a
// form such as m(0,1).
void PrintTo(const Event& event, std::ostream* out)
{
    *out << event.kind << '(' << event.a << ',' << event.b << ')';
}

// Equality of letters through keys (the interned path of the engine).
class KeyedLetters : public ItemMatcher<QString>
{
public:
    bool equal(const QString& a, const QString& b) const override { return a == b; }
    bool hasKey() const override { return true; }
    // The view points into the item, so it is valid only as long as the item. Keys are equal
    // exactly when equal() is true, which lets both matchers expect the same result.
    QStringView key(const QString& item) const override { return item; }
};

// The same equality without keys (the generic path), counting its calls in order.
class CountingLetters : public ItemMatcher<QString>
{
public:
    bool equal(const QString& a, const QString& b) const override
    {
        ++calls;
        return a == b;
    }
    // Mutable because equal() is const and the tests reset the count through a const matcher.
    mutable long calls = 0;
};

class Recorder : public SequenceDiffer<QString>
{
public:
    using SequenceDiffer<QString>::SequenceDiffer;
    std::vector<Event> events;

protected:
    void onChanged(int a, int b) override { events.push_back({'c', a, b}); }
    void onMatch(int a, int b) override { events.push_back({'m', a, b}); }
    void onOnlyA(int a, int b) override { events.push_back({'a', a, b}); }
    void onOnlyB(int a, int b) override { events.push_back({'b', a, b}); }
};

class CharRecorder : public CharDiffer
{
public:
    using CharDiffer::CharDiffer;
    std::vector<Event> events;

protected:
    void onChanged(int a, int b) override { events.push_back({'c', a, b}); }
    void onMatch(int a, int b) override
    {
        // This override replaces CharDiffer's own handling of a match, so the base has to be
        // called for that handling to take place.
        CharDiffer::onMatch(a, b);
        events.push_back({'m', a, b});
    }
    void onOnlyA(int a, int b) override { events.push_back({'a', a, b}); }
    void onOnlyB(int a, int b) override { events.push_back({'b', a, b}); }
};

// Makes one item of each character up to the terminating zero; "" gives an empty sequence.
std::vector<QString> items(const char* letters)
{
    std::vector<QString> result;
    for (const char* p = letters; *p; ++p)
        result.push_back(QString(QLatin1Char(*p)));
    return result;
}

// The literal table walk: the whole length and direction tables, filled row by row with the
// step from above preferred on ties, walked back from the last cell.
struct Reference
{
    // The pairs of the chosen common subsequence in rising order: matchA[t] is matched with
    // matchB[t], so both vectors have the same length.
    std::vector<int> matchA;
    std::vector<int> matchB;
};

// length[i][k] is the longest common subsequence of the first i + 1 items of A and the first k + 1
// of B. For "ab" and "ba" the rows are 0 1 and 1 1. The last cell ties, so the walk steps up to
// (0, 1) and matches the "a", not the "b".
Reference referenceWalk(const std::vector<int>& a, const std::vector<int>& b)
{
    Reference result;
    const int n = int(a.size());
    const int m = int(b.size());
    // Without this return the walk would start at a last cell that does not exist. The result is
    // two empty vectors.
    if (n == 0 || m == 0)
        return result;
    std::vector<std::vector<int>> length(n, std::vector<int>(m));
    std::vector<std::vector<char>> direction(n, std::vector<char>(m));
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < m; ++k) {
            if (a[i] == b[k]) {
                length[i][k] = (i > 0 && k > 0 ? length[i - 1][k - 1] : 0) + 1;
                // The direction codes are 2 for a match, which steps diagonally, 1 for a step up
                // and 0 for a step left.
                direction[i][k] = 2;
            } else if (i == 0) {
                // The first row has nothing above it, so a mismatch can only carry the value from
                // the left, or 0 in the first column.
                length[i][k] = k > 0 ? length[i][k - 1] : 0;
                direction[i][k] = 0;
            } else {
                const int left = k > 0 ? length[i][k - 1] : 0;
                const int up = length[i - 1][k];
                // The comparison is strict, so a tie counts as a step up. Many pairs have several
                // longest subsequences, and this choice fixes which one the engine has to report.
                length[i][k] = up < left ? left : up;
                direction[i][k] = up < left ? 0 : 1;
            }
        }
    }
    int i = n - 1;
    int k = m - 1;
    // The last cell holds the number of matches, so t is the index of the last one and the vectors
    // fill from back to front. A length of 0 gives t = -1, empty vectors and no walk.
    int t = length[i][k] - 1;
    result.matchA.resize(t + 1);
    result.matchB.resize(t + 1);
    // The loop ends when the matches are placed, not at the edge of the table. The current cell's
    // length stays t + 1, so while t >= 0 a match still lies above, to the left or here, and
    // neither index can drop below 0 before it is found.
    while (t >= 0) {
        switch (direction[i][k]) {
        case 2:
            result.matchA[t] = i--;
            result.matchB[t] = k--;
            --t;
            break;
        case 1:
            --i;
            break;
        default:
            --k;
        }
    }
    return result;
}

// Decimal text keeps different values different, also for alphabets of several hundred values, and
// makes keys longer than one character.
std::vector<QString> asItems(const std::vector<int>& values)
{
    std::vector<QString> result;
    result.reserve(values.size());
    for (const int value : values)
        result.push_back(QString::number(value));
    return result;
}

// Compares both engine paths with the literal walk for one pair of sequences.
void expectSameAsReference(const std::vector<int>& a, const std::vector<int>& b)
{
    const Reference expected = referenceWalk(a, b);
    const std::vector<QString> itemsA = asItems(a);
    const std::vector<QString> itemsB = asItems(b);
    const KeyedLetters keyed;
    const CountingLetters generic;
    for (const ItemMatcher<QString>* matcher :
         std::initializer_list<const ItemMatcher<QString>*> {&keyed, &generic}) {
        for (const int directLimit : {0, SequenceDifferBase::defaultDirectTableLimit}) {
            // Pairs with more cells than the limit are not run as "direct". The test for
            // directLimit > 0 keeps the first run: with a limit of 0, a pair of 3 and 4 items has
            // 12 cells and would otherwise be skipped too.
            if (directLimit > 0 && a.size() * b.size() > std::size_t(directLimit))
                continue;
            const char* path
                = directLimit == 0 ? (matcher == &keyed ? "keyed" : "generic") : "direct";
            Recorder differ(int(a.size()), int(b.size()), *matcher);
            differ.setDirectTableLimit(directLimit);
            differ.loadSequences(itemsA, itemsB);
            const std::span<const int> matchA = differ.matchIndexA();
            const std::span<const int> matchB = differ.matchIndexB();
            // The index pairs are compared, not just their number, so a different subsequence of
            // the same length fails as well.
            ASSERT_EQ(std::vector<int>(matchA.begin(), matchA.end()), expected.matchA) << path;
            ASSERT_EQ(std::vector<int>(matchB.begin(), matchB.end()), expected.matchB) << path;
        }
    }
}

// Letters repeat after 26 values, so 26 prints as "a" again. The caller uses at most 4 values,
// which keeps its traces exact.
std::string describe(const std::vector<int>& values)
{
    std::string text;
    for (const int value : values)
        text += char('a' + value % 26);
    return text;
}

TEST(SequenceDifferTest, MatchesTheLiteralTableWalkOnShortRandomSequences)
{
    // The fixed seed repeats the same sequences in each run with a given standard library, so a
    // failing round can be found again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        // Cycles through alphabets of 1 to 4 letters. With one letter every cell is a match; with
        // few letters ties are frequent, which tests the choice between up and left. The sizes are
        // drawn separately and may be 0.
        const int letters = 1 + round % 4;
        std::uniform_int_distribution<int> letter(0, letters - 1);
        std::uniform_int_distribution<int> size(0, 12);
        std::vector<int> a(size(random));
        std::vector<int> b(size(random));
        for (int& value : a)
            value = letter(random);
        for (int& value : b)
            value = letter(random);
        SCOPED_TRACE(describe(a) + " / " + describe(b));
        expectSameAsReference(a, b);
        // A failed ASSERT in the helper leaves only the helper, so the loop has to stop itself.
        if (HasFatalFailure())
            return;
    }
}

// Longer sequences cross word boundaries, checkpoints and recomputed blocks, frozen words and
// the all-ones region: random letters, and mutated copies over larger alphabets.
TEST(SequenceDifferTest, MatchesTheLiteralTableWalkOnLongAndSimilarSequences)
{
    std::mt19937 random(77);
    for (int round = 0; round < 60; ++round) {
        // Every third round uses 2 to 6 letters, giving many matches by chance. The others grow
        // from 27 letters in round 1 to 433 in round 59, where most matches come from the copying
        // below.
        const int letters = round % 3 == 0 ? 2 + round % 5 : 20 + round * 7;
        std::uniform_int_distribution<int> letter(0, letters - 1);
        // Sizes run from 60 to 1187 in the first 50 rounds, then from 2000 to 2090 in the last
        // ten.
        const int size = round < 50 ? 60 + round * 23 : 1500 + round * 10;
        std::vector<int> a(size);
        for (int& value : a)
            value = letter(random);
        std::vector<int> b;
        std::uniform_real_distribution<double> chance(0, 1);
        // The rate cycles through 0.08, 0.16, 0.24 and 0.32 and is split into thirds. At 0.24 a
        // draw below 0.08 drops the item, one below 0.16 replaces it with a random letter, and one
        // below 0.24 keeps it and adds a random letter after it. Higher draws copy it.
        const double changeRate = (round % 4 + 1) * 0.08;
        for (const int value : a) {
            const double draw = chance(random);
            if (draw < changeRate / 3)
                continue;
            if (draw < changeRate * 2 / 3)
                b.push_back(letter(random));
            else if (draw < changeRate)
                b.insert(b.end(), {value, letter(random)});
            else
                b.push_back(value);
        }
        // Every fifth round also shuffles the first third of B, so that items common to both sides
        // stand in a different order there.
        if (round % 5 == 4)
            std::shuffle(b.begin(), b.begin() + b.size() / 3, random);
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameAsReference(a, b);
        if (HasFatalFailure())
            return;
    }
}

TEST(SequenceDifferTest, ReportsTheEventStreamOfTheWalk)
{
    struct Case
    {
        const char* name;
        const char* a;
        const char* b;
        std::vector<Event> expected;
    };
    // Between matches, leftover items are paired as changed while both sides have some, and the
    // surplus is one-sided. For "pqr" and "pstr" the matches are (0, 0) and (2, 3): "q" pairs with
    // "s" as c(1,1), and "t" is left as b(2,2). Items after the last match are treated in the same
    // way.
    const Case cases[] = {
        {"both empty", "", "", {}},
        {"A empty", "", "xy", {{'b', 0, 0}, {'b', 0, 1}}},
        {"B empty", "xy", "", {{'a', 0, 0}, {'a', 1, 0}}},
        {"nothing in common", "abc", "xy", {{'c', 0, 0}, {'c', 1, 1}, {'a', 2, 2}}},
        {"identical", "abc", "abc", {{'m', 0, 0}, {'m', 1, 1}, {'m', 2, 2}}},
        {"gap with surplus on B",
         "pqr",
         "pstr",
         {{'m', 0, 0}, {'c', 1, 1}, {'b', 2, 2}, {'m', 2, 3}}},
        {"surplus after the last match",
         "pqr",
         "psrtu",
         {{'m', 0, 0}, {'c', 1, 1}, {'m', 2, 2}, {'b', 3, 3}, {'b', 3, 4}}},
        {"one-sided B after the last match at (2, 3)",
         "abc",
         "axbcz",
         {{'m', 0, 0}, {'b', 1, 1}, {'m', 1, 2}, {'m', 2, 3}, {'b', 3, 4}}},
        {"ties prefer the step from above", "ab", "ba", {{'b', 0, 0}, {'m', 0, 1}, {'a', 1, 2}}},
        {"late match of a repeated item", "aa", "a", {{'a', 0, 0}, {'m', 1, 0}}},
    };
    const KeyedLetters keyed;
    const CountingLetters generic;
    for (const Case& c : cases) {
        for (const ItemMatcher<QString>* matcher :
             std::initializer_list<const ItemMatcher<QString>*> {&keyed, &generic}) {
            SCOPED_TRACE(std::string(c.name) + (matcher == &keyed ? " keyed" : " generic"));
            const std::vector<QString> a = items(c.a);
            const std::vector<QString> b = items(c.b);
            Recorder differ(int(a.size()), int(b.size()), *matcher);
            // Keeps these small cases off the direct table, so that the keyed and the generic path
            // are each tested.
            differ.setDirectTableLimit(0);
            differ.loadSequences(a, b);
            differ.emitDifferences();
            EXPECT_EQ(differ.events, c.expected);
            const std::vector<Event> first = differ.events;
            // The recorder appends, so without this the second emission would be added to the
            // first.
            differ.events.clear();
            differ.emitDifferences();
            EXPECT_EQ(differ.events, first) << "a second emission reports the same stream";
        }
    }
}

TEST(SequenceDifferTest, FreshDifferReportsNothingAndCapacityCutsSilently)
{
    const KeyedLetters matcher;
    // Nothing is loaded into this differ, so a capacity of 4 alone must not yield items to report.
    Recorder fresh(4, matcher);
    EXPECT_EQ(fresh.lcsLength(), 0);
    fresh.emitDifferences();
    EXPECT_TRUE(fresh.events.empty());

    // Room for 2 items of A and 3 of B cuts the texts to "ab" and "abc". The "c" is then only in
    // B, and "d" is reported on neither side.
    Recorder cut(2, 3, matcher);
    cut.loadSequences(items("abcd"), items("abcd"));
    EXPECT_EQ(cut.countA(), 2);
    EXPECT_EQ(cut.countB(), 3);
    cut.emitDifferences();
    EXPECT_EQ(cut.events, (std::vector<Event> {{'m', 0, 0}, {'m', 1, 1}, {'b', 2, 2}}));
}

TEST(SequenceDifferTest, GenericMatcherIsCalledOncePerCell)
{
    const CountingLetters matcher;
    for (const int directLimit : {0, SequenceDifferBase::defaultDirectTableLimit}) {
        // The matcher is shared by both rounds, so the count starts again for each limit. Five
        // items against seven make 35 cells, and the exact check fails on a repeated comparison as
        // well as on a skipped one.
        matcher.calls = 0;
        Recorder differ(5, 7, matcher);
        differ.setDirectTableLimit(directLimit);
        differ.loadSequences(items("abcab"), items("bacbaab"));
        EXPECT_EQ(matcher.calls, 5 * 7);
    }
}

TEST(SequenceDifferTest, WorkAboveTheLimitFailsInAnOrderlyWay)
{
    std::vector<QString> a;
    std::vector<QString> b;
    // A alternates "ababab" while B runs "aaabbb", so the two have much in common without being
    // equal.
    for (int i = 0; i < 3000; ++i) {
        a.push_back(QString(QLatin1Char("ab"[i % 2])));
        b.push_back(QString(QLatin1Char("ab"[(i / 3) % 2])));
    }
    const KeyedLetters matcher;
    Recorder differ(3000, matcher);
    differ.loadSequences(a, b);
    ASSERT_GT(differ.lcsLength(), 0);
    // The work is measured by a load that succeeds, so the limit can be tested at its exact edge
    // without a fixed number here.
    const qint64 needed = differ.lastWork();

    differ.setWorkLimit(needed - 1);
    try {
        differ.loadSequences(a, b);
        FAIL() << "expected ComparisonTooLarge";
    } catch (const ComparisonTooLarge& failure) {
        EXPECT_EQ(failure.countA(), 3000);
        EXPECT_TRUE(failure.message().contains(QLatin1String("3000 items")));
    }
    // The load before this one had a length above 0, so 0 shows that the failure discarded the
    // earlier result as well.
    EXPECT_EQ(differ.lcsLength(), 0);
    differ.events.clear();
    differ.emitDifferences();
    EXPECT_TRUE(differ.events.empty()) << "a failed computation reports nothing";

    // A limit equal to the work needed is enough, one less is not. The same differ is used, so
    // this also shows that it can load again after a failure.
    differ.setWorkLimit(needed);
    EXPECT_NO_THROW(differ.loadSequences(a, b));
}

TEST(CharDifferTest, PartCasesAndReuse)
{
    CharRecorder differ(120);
    // Both "a" and "b" are common subsequences of length 1; the step from above on ties selects
    // the "a".
    EXPECT_EQ(differ.commonText(u"ab", u"ba"), QStringLiteral("a"));
    EXPECT_EQ(differ.events, (std::vector<Event> {{'b', 0, 0}, {'m', 0, 1}, {'a', 1, 2}}));
    EXPECT_EQ(differ.commonText(u"ab", u"ba"), QStringLiteral("a")) << "buffer emptied first";
    EXPECT_EQ(differ.commonLength(u"ab", u"ba"), 1);
    // The letters "l" and "v" are swapped between the words, so only one of them counts: "keva" or
    // "kela", 4 either way.
    EXPECT_EQ(differ.commonLength(u"kelvane", u"kevlar"), 4);
    EXPECT_EQ(differ.commonLength(u"", u"abc"), 0);

    // With a capacity of 3 the first text is cut to "abc", so "def" adds no one-sided events
    // below.
    CharRecorder small(3);
    EXPECT_EQ(small.commonLength(u"abcdef", u"abc"), 3);
    small.events.clear();
    small.emitDifferences();
    EXPECT_EQ(small.events, (std::vector<Event> {{'m', 0, 0}, {'m', 1, 1}, {'m', 2, 2}}));
}

// The length of the literal table, filled as the walk's table is.
int tableLength(QStringView a, QStringView b)
{
    // Two rows stand in for the whole table. Each has an extra cell in front that stays 0, so the
    // first column needs no special case. For "ab" and "ba" the rows become 0 0 1 and then 0 1 1,
    // which gives 1.
    std::vector<int> above(b.size() + 1, 0);
    std::vector<int> row(b.size() + 1, 0);
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype k = 0; k < b.size(); ++k)
            row[k + 1] = a[i] == b[k] ? above[k] + 1 : std::max(above[k + 1], row[k]);
        // The finished row becomes the one above, which is why the result is read from `above`.
        // That also gives 0 for an empty `a`. The old values left in `row` are overwritten before
        // they are read.
        std::swap(above, row);
    }
    return above[b.size()];
}

// Random texts over small alphabets and over many code units (to crowd the character table),
// across one and several words, through one reused differ and one that cuts at its capacity.
TEST(CharDifferTest, CommonLengthEqualsTheTableOnRandomTexts)
{
    std::mt19937 random(4101);
    std::vector<char16_t> wide;
    // Duplicates and unpaired surrogates can occur here. Neither disturbs the comparison, because
    // the table compares single QChar values.
    for (int i = 0; i < 300; ++i)
        wide.push_back(char16_t(std::uniform_int_distribution<int>(0, 0xFFFF)(random)));
    // The texts have at most 200 characters, so a capacity of 256 never cuts them, while 70 cuts
    // the longer ones.
    CharRecorder differ(256);
    CharRecorder cut(70);
    for (int round = 0; round < 4000; ++round) {
        const int letters = std::array {1, 2, 4, 26, 300}[round % 5];
        std::uniform_int_distribution<int> letter(0, letters - 1);
        // Every third round stays at 20 characters or fewer, the others go up to 200, and either
        // text may be empty.
        std::uniform_int_distribution<int> size(0, round % 3 == 0 ? 20 : 200);
        QString a;
        QString b;
        for (int n = size(random); n > 0; --n)
            a += QChar(letters == 300 ? wide[letter(random)] : char16_t(u'a' + letter(random)));
        for (int n = size(random); n > 0; --n)
            b += QChar(letters == 300 ? wide[letter(random)] : char16_t(u'a' + letter(random)));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + a.toStdString() + " / "
                     + b.toStdString());
        ASSERT_EQ(differ.commonLength(a, b), tableLength(a, b));
        EXPECT_EQ(differ.lcsLength(), tableLength(a, b));
        // Both texts are cut, so the expected length is that of their first 70 characters, not the
        // full length limited to 70.
        ASSERT_EQ(cut.commonLength(a, b), tableLength(a.left(70), b.left(70)));
        // A text made ready once gives the same lengths, whole and cut.
        ASSERT_EQ(CommonLengthPattern(a, 256).commonLength(b), tableLength(a, b));
        ASSERT_EQ(CommonLengthPattern(a, 70).commonLength(b), tableLength(a.left(70), b.left(70)));
        if (round % 50 == 0) {
            // The pairs after a length-only computation are those of a full one.
            differ.events.clear();
            differ.emitDifferences();
            const std::vector<Event> afterLength = differ.events;
            differ.load(a, b);
            differ.events.clear();
            differ.emitDifferences();
            EXPECT_EQ(afterLength, differ.events);
        }
    }
}

TEST(SequenceDifferTest, AFlagSetBeforeTheStartCancelsAndLeavesNothingToReport)
{
    const KeyedLetters keyed;
    const CountingLetters generic;
    std::atomic<bool> cancel {true};
    for (const ItemMatcher<QString>* matcher :
         std::initializer_list<const ItemMatcher<QString>*> {&keyed, &generic}) {
        for (const int directLimit : {0, SequenceDifferBase::defaultDirectTableLimit}) {
            SCOPED_TRACE(std::string(matcher == &keyed ? "keyed" : "generic")
                         + (directLimit ? " direct" : ""));
            Recorder differ(3, *matcher);
            // A load without the flag leaves a length of 2, so the 0 expected later shows that the
            // cancelled load dropped the earlier result.
            differ.loadSequences(items("abc"), items("abd"));
            ASSERT_EQ(differ.lcsLength(), 2);
            differ.setDirectTableLimit(directLimit);
            differ.setCancelFlag(&cancel);
            // The load above has already called the generic matcher. From here a count of 0 means
            // that the flag was seen before the first comparison.
            generic.calls = 0;
            EXPECT_THROW(differ.loadSequences(items("abc"), items("xbc")), ComparisonCancelled);
            EXPECT_EQ(generic.calls, 0);
            EXPECT_EQ(differ.lcsLength(), 0);
            differ.emitDifferences();
            EXPECT_TRUE(differ.events.empty()) << "a cancelled computation reports nothing";
        }
    }
    // The callbacks are empty because construction itself is expected to throw: ListDiffer
    // receives the lists and the flag in its constructor.
    class Lists : public ListDiffer<QString>
    {
    public:
        using ListDiffer<QString>::ListDiffer;

    protected:
        void onChanged(int, int) override { }
        void onMatch(int, int) override { }
        void onOnlyA(int, int) override { }
        void onOnlyB(int, int) override { }
    };
    const std::vector<QString> a = items("abc");
    try {
        Lists differ(a, a, keyed, SequenceDifferBase::defaultWorkLimit, &cancel);
        FAIL() << "expected ComparisonCancelled";
    } catch (const ComparisonTooLarge&) {
        FAIL() << "cancelling is not the same failure as too much work";
    } catch (const ComparisonCancelled&) { }
}

// Characters through a keyed matcher that tells when the key of `last` is read: the last
// item of B, which A lacks, so that the rows are about to be computed.
class SignallingChars : public ItemMatcher<QChar>
{
public:
    bool equal(const QChar& a, const QChar& b) const override { return a == b; }
    bool hasKey() const override { return true; }
    QStringView key(const QChar& item) const override
    {
        // Runs on the computing thread while the cancelling thread waits for it, hence the atomic.
        // It is mutable because key() is const.
        if (item == last)
            started.store(true);
        // A view of the one character in place, valid only while that item exists.
        return QStringView(&item, 1);
    }
    const QChar last = QLatin1Char('z');
    mutable std::atomic<bool> started {false};
};

TEST(SequenceDifferTest, AFlagSetFromAnotherThreadStopsALargeComputation)
{
    // Two letters at random, 400,000 of each: the whole computation would take several
    // seconds of work without bound.
    std::mt19937 random(9);
    std::vector<QChar> a(400000);
    std::vector<QChar> b(400000);
    for (QChar& c : a)
        c = QLatin1Char("ab"[random() % 2]);
    for (QChar& c : b)
        c = QLatin1Char("ab"[random() % 2]);
    b.back() = QLatin1Char('z');
    const SignallingChars matcher;
    class Differ : public SequenceDiffer<QChar>
    {
    public:
        using SequenceDiffer<QChar>::SequenceDiffer;
        int events = 0;

    protected:
        void onChanged(int, int) override { ++events; }
        void onMatch(int, int) override { ++events; }
        void onOnlyA(int, int) override { ++events; }
        void onOnlyB(int, int) override { ++events; }
    } differ(400000, matcher);
    // Removes the work limit in practice, so that the flag is what ends the computation and not
    // ComparisonTooLarge.
    differ.setWorkLimit(std::numeric_limits<qint64>::max());
    std::atomic<bool> cancel {false};
    differ.setCancelFlag(&cancel);
    // The thread waits for the key of 'z' before it sets the flag. This depends on the keyed path:
    // if that key were never read, the loop would not end and join() would wait forever.
    std::thread canceller([&] {
        while (!matcher.started.load())
            std::this_thread::yield();
        cancel.store(true);
    });
    EXPECT_THROW(differ.loadSequences(a, b), ComparisonCancelled);
    // The thread uses matcher and cancel by reference, so it must have ended before they are
    // destroyed.
    canceller.join();
    EXPECT_GT(differ.lastWork(), 0) << "the rows had started";
    // The cast comes first because 400000 * 6250 is 2,500,000,000, more than a 32-bit int can
    // hold.
    EXPECT_LT(differ.lastWork(), qint64(400000) * 6250 / 2) << "stopped well before the end";
    EXPECT_EQ(differ.lcsLength(), 0);
    differ.emitDifferences();
    EXPECT_EQ(differ.events, 0);
}

TEST(SequenceDifferTest, DumpPrintsEveryCellRowByRow)
{
    const KeyedLetters matcher;
    Recorder differ(3, matcher);
    differ.loadSequences(items("ab"), items("ba"));
    std::ostringstream out;
    differ.dumpTables(out);
    // Each cell is a direction sign followed by its length: '<' from the left, '^' from above, a
    // backslash for a match. Rows follow A and columns follow B, so the '^' in the last cell shows
    // the tie between "ab" and "ba" going to the step from above.
    EXPECT_EQ(out.str(), "<0\\1\n\\1^1\n");
}

} // namespace
} // namespace Kelvane::Compare
