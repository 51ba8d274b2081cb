/*
 * Checks the score matrix matcher and the similarity pairer against a slow reference model and
 * worked numbers. The random tests give the same cells to the reference and to the matcher, then
 * demand the same cells back in the same order. The EmitPairs fixture goes one step further and
 * reads the child nodes that a filled matcher puts under a root. The pairer tests first check
 * single measures and the weighted score, then a whole run that turns elements into scored pairs.
 */
#include "pairtesting.h"

#include <core/services/failures/failures.h>
#include <core/tree/pairs/pairtreemodel.h>
#include <core/tree/pairs/scorematrixmatcher.h>
#include <core/tree/pairs/similaritypairer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace Kelvane::Tree {
namespace {

using Compare::DiffKind;

// A NaN is unequal even to itself, so tests that use it must compare through ScoreCell and not
// with ==.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/// The matcher as literally described: an ordered set of cells; a take removes the greatest
/// cell and every cell of its row and column by one pass over the set.
class LiteralMatcher
{
public:
    // Makes the score part of a cell's identity in the set: two cells of one row and column with
    // different scores are both kept, and only a cell that compares as 0 to a present one is a
    // repeat.
    struct Less
    {
        bool operator()(const ScoreCell& a, const ScoreCell& b) const
        {
            return ScoreCell::compare(a, b) < 0;
        }
    };

    // Returns false for a repeated cell and leaves the set as it was. The random test uses this
    // answer to decide whether the real matcher has to throw.
    bool setScore(int left, int right, double score)
    {
        return m_cells.insert(ScoreCell(left, right, score)).second;
    }
    bool hasNext() const { return !m_cells.empty(); }
    // Needs a non-empty set, so callers ask hasNext() first. With (0, 0, 1), (0, 1, 3) and (1, 0,
    // 2), the take returns (0, 1, 3), drops (0, 0, 1) for its row and leaves (1, 0, 2).
    ScoreCell takeBest()
    {
        // A copy, not a reference: the loop below erases this very cell, since it matches its own
        // row, and still needs its row and column afterwards.
        const ScoreCell best = *m_cells.rbegin();
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            if (it->left() == best.left() || it->right() == best.right())
                it = m_cells.erase(it);
            else
                ++it;
        }
        return best;
    }

private:
    std::set<ScoreCell, Less> m_cells;
};

// The scores go through ScoreCell::compare because == would call a correct NaN different and would
// let -0.0 pass for 0.0.
bool sameCell(const ScoreCell& a, const ScoreCell& b)
{
    return a.left() == b.left() && a.right() == b.right() && ScoreCell::compare(a, b) == 0;
}

// Marks a set sign bit with "neg", so that a failure message tells the two zeros and the two NaNs
// apart however the library prints them.
std::string text(const ScoreCell& cell)
{
    return "(" + std::to_string(cell.left()) + ", " + std::to_string(cell.right()) + ", "
        + std::to_string(cell.score()) + (std::signbit(cell.score()) ? " neg" : "") + ")";
}

// 10,000 random matrices with many ties, NaN, both zeros and repeated cells, and scores
// added between takes: the sort-once matcher and the ordered set take the same cells.
TEST(ScoreMatrixMatcher, TakesWhatTheOrderedSetTakes)
{
    // The fixed seed gives the same rounds in every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(20261217);
    const double scores[] = {0.0,
                             -0.0,
                             1.0,
                             2.0,
                             -1.0,
                             0.5,
                             nan,
                             -nan,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (int round = 0; round < 10000; ++round) {
        const int leftCount = 1 + int(random() % 7);
        const int rightCount = 1 + int(random() % 7);
        ScoreMatrixMatcher fast(leftCount, rightCount);
        LiteralMatcher literal;
        std::string trace;
        // Up to 39 steps on at most 7 by 7 places: small matrices make repeated cells and shared
        // rows frequent.
        const int steps = int(random() % 40);
        for (int step = 0; step < steps; ++step) {
            // About one step in six takes instead of adding, so the matcher also has to accept new
            // scores after it has begun to give cells out.
            if (random() % 6 == 0) {
                // Both must agree on being empty before either is asked for a cell, because a take
                // from an empty matcher is a failure of its own.
                ASSERT_EQ(fast.hasNext(), literal.hasNext()) << round << trace;
                if (literal.hasNext()) {
                    const ScoreCell expected = literal.takeBest();
                    const ScoreCell taken = fast.takeBest();
                    ASSERT_TRUE(sameCell(taken, expected))
                        << round << ": " << text(taken) << " instead of " << text(expected);
                    trace += " take";
                }
                continue;
            }
            const int left = int(random() % unsigned(leftCount));
            const int right = int(random() % unsigned(rightCount));
            const double score = scores[random() % std::size(scores)];
            trace += " " + text(ScoreCell(left, right, score));
            // The reference goes first and decides the expectation: a new cell must be accepted
            // without a throw, a repeat must be refused. The refusal must also leave the matcher
            // unchanged, or later takes would differ.
            if (literal.setScore(left, right, score))
                ASSERT_NO_THROW(fast.setScore(left, right, score)) << round << trace;
            else
                ASSERT_THROW(fast.setScore(left, right, score), Core::IllegalArgument)
                    << round << trace;
        }
        // Empties both after the last step. The reference sets the number of takes, and the check
        // after the loop catches a matcher that still holds a cell.
        while (literal.hasNext()) {
            ASSERT_TRUE(fast.hasNext()) << round << trace;
            const ScoreCell expected = literal.takeBest();
            const ScoreCell taken = fast.takeBest();
            ASSERT_TRUE(sameCell(taken, expected))
                << round << trace << ": " << text(taken) << " instead of " << text(expected);
        }
        ASSERT_FALSE(fast.hasNext()) << round << trace;
    }
}

// Full matrices of random sizes and scores with many ties, NaN and both zeros: taking all
// cells at once gives the cells, in the order, that the ordered set gives.
TEST(ScoreMatrixMatcher, TakingAFullMatrixAtOnceTakesWhatTheOrderedSetTakes)
{
    std::mt19937 random(20261218);
    const double scores[] = {0.0, -0.0, 1.0, 2.0, 0.5, 1.5, nan};
    for (int round = 0; round < 3000; ++round) {
        // Sizes run from 0 to 39, so some rounds have no rows or no columns and must give an empty
        // result.
        const int leftCount = int(random() % 40);
        const int rightCount = int(random() % 40);
        // Few distinct scores in some rounds (ties everywhere), many in others.
        const bool fine = round % 2 == 0;
        // Filled row by row: cell (left, right) lies at left * rightCount + right. With 3 columns,
        // cell (2, 1) is at index 7.
        std::vector<double> matrix;
        LiteralMatcher literal;
        for (int left = 0; left < leftCount; ++left) {
            for (int right = 0; right < rightCount; ++right) {
                // The fine rounds draw from 1000 values, the others from 7. A 39 by 39 matrix has
                // 1521 cells, so even a fine round can't be free of ties at that size.
                const double score
                    = fine ? double(random() % 1000) / 7 : scores[random() % std::size(scores)];
                matrix.push_back(score);
                literal.setScore(left, right, score);
            }
        }
        const std::vector<ScoreCell> taken
            = ScoreMatrixMatcher::takeAll(leftCount, rightCount, matrix);
        std::size_t index = 0;
        while (literal.hasNext()) {
            const ScoreCell expected = literal.takeBest();
            // Asserted before the access, so a result that is too short ends the test and isn't
            // read past its end.
            ASSERT_LT(index, taken.size()) << round;
            ASSERT_TRUE(sameCell(taken[index], expected))
                << round << ": " << text(taken[index]) << " instead of " << text(expected);
            ++index;
        }
        // Catches surplus cells. Each take uses up one row and one column, so a full 5 by 3 matrix
        // gives exactly 3 cells.
        EXPECT_EQ(index, taken.size()) << round;
    }
    // A 2 by 2 matrix needs 4 scores; 3 must be refused.
    const std::vector<double> three(3, 1.0);
    EXPECT_THROW(ScoreMatrixMatcher::takeAll(2, 2, three), Core::IllegalArgument);
}

// Pins a total order of scores: negative infinity, the finite numbers with -0.0 just below 0.0,
// infinity, and NaN above them all. Each case is checked in both directions, so a comparison that
// answers "less" both ways fails too.
TEST(ScoreMatrixMatcher, ScoreOrder)
{
    struct Case
    {
        double lower;
        double higher;
    };
    const Case cases[] = {{-0.0, 0.0},
                          {1.0, nan},
                          {std::numeric_limits<double>::infinity(), -nan},
                          {-std::numeric_limits<double>::infinity(), -1e300},
                          {-2.0, -1.0},
                          {0.0, std::numeric_limits<double>::denorm_min()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + " < " + std::to_string(c.higher));
        EXPECT_LT(ScoreCell::compareScores(c.lower, c.higher), 0);
        EXPECT_GT(ScoreCell::compareScores(c.higher, c.lower), 0);
    }
    // The sign matters for zero but not for NaN: both NaNs are one score.
    EXPECT_EQ(ScoreCell::compareScores(nan, -nan), 0);
}

// All four scores are 1.0, so position alone decides. (2, 0) wins by its row and removes nothing
// else; of (0, 2), (1, 1) and (1, 2), row 1 beats row 0 and column 2 beats column 1. Taking (1, 2)
// removes the other two, which leaves the matcher empty.
TEST(ScoreMatrixMatcher, TiesGoToTheHigherLeftThenTheHigherRight)
{
    ScoreMatrixMatcher matcher(3, 3);
    matcher.setScore(0, 2, 1.0);
    matcher.setScore(2, 0, 1.0);
    matcher.setScore(1, 1, 1.0);
    matcher.setScore(1, 2, 1.0);
    const ScoreCell first = matcher.takeBest();
    EXPECT_EQ(first.left(), 2);
    EXPECT_EQ(first.right(), 0);
    const ScoreCell second = matcher.takeBest();
    EXPECT_EQ(second.left(), 1);
    EXPECT_EQ(second.right(), 2);
    EXPECT_FALSE(matcher.hasNext());
}

TEST(ScoreMatrixMatcher, FailuresOfTheCaller)
{
    ScoreMatrixMatcher matcher(2, 2);
    EXPECT_THROW(matcher.takeBest(), Core::UncheckedFailure);
    matcher.setScore(0, 0, 1.0);
    EXPECT_THROW(matcher.setScore(0, 0, 1.0), Core::IllegalArgument);
    // The same place with another score is a new cell, not a repeat.
    EXPECT_NO_THROW(matcher.setScore(0, 0, 2.0));
    // Valid indexes of a 2 by 2 matcher are 0 and 1 on both sides.
    EXPECT_THROW(matcher.setScore(2, 0, 1.0), Core::IllegalArgument);
    EXPECT_THROW(matcher.setScore(0, -1, 1.0), Core::IllegalArgument);
    EXPECT_THROW(ScoreMatrixMatcher(-1, 0), Core::IllegalArgument);
    // The cell taken is gone: the same cell may be added again.
    matcher.takeBest();
    // The take above gave (0, 0, 2.0) and removed (0, 0, 1.0) with it, as both share the row and
    // column, so this score is no longer a repeat.
    EXPECT_NO_THROW(matcher.setScore(0, 0, 2.0));
}

struct Named
{
    QString name;
};

// Lets a test fill a matcher with plain numbers and read the resulting nodes as text. Row i of the
// matrix stands for leftElements[i] and column j for rightElements[j].
class EmitPairs : public testing::Test
{
protected:
    // Only notes the nodes it is given and adds no children, so the tree stays one level deep and
    // the count tells how many pairs were handed on for expansion.
    class Recorder : public PairExpander
    {
    public:
        void expand(PairNode& node) override { expanded.push_back(&node); }
        std::vector<PairNode*> expanded;
    };

    // Writes each child as state, left name and right name, with "-" for a missing side, in the
    // order in which the children were added.
    QStringList emitted(ScoreMatrixMatcher& matcher)
    {
        PairNode root(DiffKind::SAME, {}, {});
        matcher.emitPairs(root, recorder, leftElements, rightElements);
        QStringList result;
        for (const auto& kid : root.children()) {
            const auto* l = kid->left().as<Named>();
            const auto* r = kid->right().as<Named>();
            result.append(QString::fromLatin1(Core::enumName(kid->state())) + QLatin1Char(' ')
                          + (l ? l->name : QStringLiteral("-")) + QLatin1Char(' ')
                          + (r ? r->name : QStringLiteral("-")));
        }
        // Only the count is kept for the tests: the root ends with this call, so the recorded node
        // pointers are not for use after it.
        expandedCount = int(recorder.expanded.size());
        return result;
    }

    void SetUp() override
    {
        for (Named& n : left)
            leftElements.push_back(Element::of(&n));
        for (Named& n : right)
            rightElements.push_back(Element::of(&n));
    }

    Named left[3] = {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}};
    Named right[2] = {{QStringLiteral("x")}, {QStringLiteral("y")}};
    std::vector<Element> leftElements;
    std::vector<Element> rightElements;
    Recorder recorder;
    int expandedCount = 0;
};

// 0.9 pairs a with y and removes 0.5, 0.1 and 0.2. Of the remaining 0.8 and 0.3, the first pairs b
// with x, which leaves c without a partner. Only the two real pairs are expanded.
TEST_F(EmitPairs, BestScoresFirstThenTheUnassigned)
{
    ScoreMatrixMatcher matcher(3, 2);
    const double scores[3][2] = {{0.5, 0.9}, {0.8, 0.1}, {0.3, 0.2}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j)
            matcher.setScore(i, j, scores[i][j]);
    }
    EXPECT_EQ(emitted(matcher),
              (QStringList {QStringLiteral("SAME a y"), QStringLiteral("SAME b x"),
                            QStringLiteral("ONE_SIDED c -")}));
    EXPECT_EQ(expandedCount, 2);
}

// A best score of NaN or 0.0 uses up its row and column but makes no pair. NaN at (1, 0) comes
// first and splits b and x, removing -1.0; then 0.0 at (2, 1) splits c and y, removing -0.5.
// Element a was never taken and follows as unassigned.
TEST_F(EmitPairs, ABestCellWithoutScoreGivesTwoOneSidedNodes)
{
    ScoreMatrixMatcher matcher(3, 2);
    matcher.setScore(2, 1, 0.0);
    matcher.setScore(2, 0, -1.0);
    matcher.setScore(0, 1, -0.5);
    matcher.setScore(1, 0, nan);
    EXPECT_EQ(emitted(matcher),
              (QStringList {QStringLiteral("ONE_SIDED b -"), QStringLiteral("ONE_SIDED - x"),
                            QStringLiteral("ONE_SIDED c -"), QStringLiteral("ONE_SIDED - y"),
                            QStringLiteral("ONE_SIDED a -")}));
    EXPECT_EQ(expandedCount, 0);
}

/// A test element with a name (null for none), bounds and two counts.
struct Shape
{
    // Not explicit and with defaults, so the case tables can write a shape as a braced list of
    // just the values they need.
    Shape(const QString& shapeName, std::optional<QRect> shapeBounds = {}, int firstCount = 0,
          int secondCount = 0)
        : name(shapeName)
        , bounds(shapeBounds)
        , first(firstCount)
        , second(secondCount)
    { }

    QString name;
    std::optional<QRect> bounds;
    int first = 0;
    int second = 0;
};

// Gives every shape the same kind, which is why each measured pair must report sameKind.
class ShapeVisitor : public PairVisitorAdapter<Shape>
{
protected:
    void bindTyped(const Shape& shape) override
    {
        setName(shape.name);
        setBounds(shape.bounds);
        setCounts(shape.first, shape.second);
        setKind(QStringLiteral("shape"));
    }
};

// Both visitors have to be bound before measureBound(), which takes no elements and compares what
// the visitors hold.
SimilarityMeasure measure(const Shape& a, const Shape& b)
{
    SimilarityPairer pairer([] { return std::make_unique<ShapeVisitor>(); });
    pairer.leftVisitor().bind(Element::of(&a));
    pairer.rightVisitor().bind(Element::of(&b));
    return pairer.measureBound();
}

TEST(SimilarityPairer, Measures)
{
    const QString none;
    const QString empty = QStringLiteral("");
    struct Case
    {
        const char* name;
        Shape left;
        Shape right;
        double nameSimilarity;
        double distance;
        double size;
    };
    // A distance of -1 means that at least one side has no bounds. In "Centres" each centre is the
    // corner plus half the size in whole numbers: (1, 1) and (4, 5) are 3 and 4 apart, so 5.
    // QRect::center() would give (3, 4) for the second and a shorter distance.
    const Case cases[] = {
        {"NamesAbcAbd", {QStringLiteral("abc")}, {QStringLiteral("abd")}, 2.0 / 3, -1, 1},
        {"MissingName", {none}, {QStringLiteral("abd")}, 0, -1, 1},
        {"EmptyNames", {empty}, {empty}, 1, -1, 1},
        {"LongerNameDivides", {QStringLiteral("ab")}, {QStringLiteral("abcd")}, 0.5, -1, 1},
        {"Counts", {none, {}, 2, 4}, {none, {}, 4, 4}, 0, -1, 0.75},
        {"Centres", {none, QRect(0, 0, 3, 3)}, {none, QRect(3, 4, 2, 2)}, 0, 5, 1},
        {"OneBounds", {none, QRect(0, 0, 3, 3)}, {none}, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimilarityMeasure m = measure(c.left, c.right);
        EXPECT_DOUBLE_EQ(m.nameSimilarity, c.nameSimilarity);
        EXPECT_DOUBLE_EQ(m.centreDistance, c.distance);
        EXPECT_DOUBLE_EQ(m.sizeSimilarity, c.size);
        EXPECT_TRUE(m.sameKind);
    }
}

TEST(SimilarityPairer, Closeness)
{
    // The weights stand in the order name, distance, size; here only the distance counts.
    const SimilarityWeights distanceOnly {0, 1, 0};
    SimilarityMeasure m;
    m.centreDistance = -1;
    // No pair with bounds, or a span of at most 1: every pair is close.
    EXPECT_DOUBLE_EQ(SimilarityPairer::score(0, 0, distanceOnly, m), 1);
    EXPECT_DOUBLE_EQ(SimilarityPairer::score(2, 3, distanceOnly, m), 1);
    // Without bounds among pairs that have them: not close at all.
    EXPECT_DOUBLE_EQ(SimilarityPairer::score(2, 12, distanceOnly, m), 0);
    m.centreDistance = 7;
    // 7 lies halfway between the smallest distance 2 and the largest 12: (12 - 7) / (12 - 2) =
    // 0.5.
    EXPECT_DOUBLE_EQ(SimilarityPairer::score(2, 12, distanceOnly, m), 0.5);
    m.nameSimilarity = 0.5;
    m.sizeSimilarity = 0.25;
    // Name 2 * 0.5, closeness 1 * 0.5 and size 4 * 0.25 are added; the sum is not divided by the
    // weights.
    EXPECT_DOUBLE_EQ(SimilarityPairer::score(2, 12, {2, 1, 4}, m), 1 + 0.5 + 1);
}

TEST(SimilarityPairer, PairsTheMostAlike)
{
    Shape left[] = {{QStringLiteral("motor"), QRect(0, 0, 10, 10)},
                    {QStringLiteral("gain"), QRect(100, 0, 10, 10)},
                    {QStringLiteral("lonely"), QRect(50, 50, 10, 10)}};
    Shape right[] = {{QStringLiteral("gain2"), QRect(101, 0, 10, 10)},
                     {QStringLiteral("motor"), QRect(0, 1, 10, 10)}};
    std::vector<Element> l;
    std::vector<Element> r;
    for (const Shape& s : left)
        l.push_back(Element::of(&s));
    for (const Shape& s : right)
        r.push_back(Element::of(&s));
    SimilarityPairer pairer([] { return std::make_unique<ShapeVisitor>(); });
    PairNode root(DiffKind::SAME, {}, {});
    SingleChildMatcher unused;
    class Counting : public PairExpander
    {
    public:
        void expand(PairNode&) override { ++count; }
        int count = 0;
    } expander;
    pairer.run(root, expander, l, r);
    ASSERT_EQ(root.childCount(), 3);
    // Both good pairs have centres 1 apart, so the equal names put the motor pair before gain and
    // gain2. The element without a partner comes last.
    EXPECT_EQ(root.child(0)->left(), l[0]);
    EXPECT_EQ(root.child(0)->right(), r[1]);
    EXPECT_EQ(root.child(1)->left(), l[1]);
    EXPECT_EQ(root.child(1)->right(), r[0]);
    EXPECT_EQ(root.child(2)->left(), l[2]);
    EXPECT_EQ(root.child(2)->state(), DiffKind::ONE_SIDED);
    EXPECT_EQ(expander.count, 2);

    PairNode empty(DiffKind::SAME, {}, {});
    // With nothing on the right, no child is made at all, not even one-sided ones for the three
    // left elements.
    pairer.run(empty, expander, l, {});
    EXPECT_EQ(empty.childCount(), 0);
    // A visitor bound to an element of another type fails.
    int other = 0;
    EXPECT_THROW(pairer.leftVisitor().bind(Element::of(&other)), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::Tree
