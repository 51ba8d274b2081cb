/*
 * Checks how two lists of lines are cut into blocks of same, changed and one-sided lines. Short
 * letter strings become line lists, the builder pairs them under a matcher, and the result is held
 * against a table of expected blocks or against rules that apply to whatever input was drawn. The
 * rule check walks the blocks once with running positions, so it finds gaps, overlaps and lines
 * left out at either end. A last test makes the comparison exceed its limit and reads the message
 * of the failure.
 */
#include <differs/text/exactlinematcher.h>
#include <differs/text/lineblockbuilder.h>
#include <differs/text/trimmedlinematcher.h>

#include <core/compare/comparisontoolarge.h>

#include <tests/support/qtprinters.h>

#include "texttestsupport.h"

#include <gtest/gtest.h>

#include <random>

namespace Kelvane::Text {

namespace {

using Compare::DiffKind;
using Compare::DiffSide;

QList<TextLine> linesOf(const QStringList& texts)
{
    QList<TextLine> lines;
    for (const QString& text : texts)
        lines.append(TextLine(text));
    return lines;
}

// One letter stands for one line, so "abc" gives three lines and an empty string would give a list
// without lines, not a list with one empty line.
QStringList split(const char* letters)
{
    QStringList texts;
    for (const char* p = letters; *p; ++p)
        texts.append(QString(QLatin1Char(*p)));
    return texts;
}

// The invariants of every block list, and that SAME blocks pair equal lines.
void expectWellFormed(const std::vector<TextBlock>& blocks, const QList<TextLine>& left,
                      const QList<TextLine>& right, const Compare::ItemMatcher<TextLine>& matcher)
{
    // These hold the place where the next block must start on each side and in the aligned view.
    // Each block moves them to its own ends, so a gap or an overlap shows up as a wrong start in
    // the block after it.
    int leftPosition = 0;
    int rightPosition = 0;
    int alignedPosition = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TextBlock& block = blocks[i];
        SCOPED_TRACE(block.toString().toStdString());
        ASSERT_EQ(block.leftStart(), leftPosition);
        ASSERT_EQ(block.rightStart(), rightPosition);
        ASSERT_EQ(block.alignedStart(), alignedPosition);
        const int leftCount = block.leftEnd() - block.leftStart();
        const int rightCount = block.rightEnd() - block.rightStart();
        if (block.kind() == DiffKind::ONE_SIDED) {
            // Must come before the next check, which dereferences the optional side.
            ASSERT_TRUE(block.side());
            // The side named is the one that has lines, so the count of the other side must be
            // zero. The sum below then rules out a block that is empty on both sides.
            ASSERT_EQ(*block.side() == DiffSide::LEFT ? rightCount : leftCount, 0);
            ASSERT_GT(leftCount + rightCount, 0);
        } else {
            ASSERT_FALSE(block.side());
            ASSERT_EQ(leftCount, rightCount);
        }
        // The aligned height is the larger count: 2 lines against 0 take 2 aligned lines, 3
        // against 3 take 3.
        ASSERT_EQ(block.alignedEnd() - block.alignedStart(), std::max(leftCount, rightCount));
        // The kind is part of the loop condition, so blocks of other kinds skip the line
        // comparison.
        for (int k = 0; block.kind() == DiffKind::SAME && k < leftCount; ++k)
            ASSERT_TRUE(matcher.equal(left[block.leftStart() + k], right[block.rightStart() + k]));
        // Two neighbours of the same kind and side should have been one block. CHANGED followed by
        // ONE_SIDED is allowed, which is how 3 lines against 5 are expressed.
        if (i > 0) {
            ASSERT_FALSE(blocks[i - 1].kind() == block.kind()
                         && blocks[i - 1].side() == block.side());
        }
        leftPosition = block.leftEnd();
        rightPosition = block.rightEnd();
        alignedPosition = block.alignedEnd();
    }
    // Catches blocks that stop before the last line. With two empty lists the loop does not run
    // and 0 is compared with 0.
    ASSERT_EQ(leftPosition, left.size());
    ASSERT_EQ(rightPosition, right.size());
}

TEST(LineBlockBuilderTest, BlocksOfTheTypicalCases)
{
    struct Case
    {
        const char* name;
        QStringList left;
        QStringList right;
        std::vector<TextBlock> expected;
    };
    // An empty file counts as one empty line and gives one SAME block; the last case below, with
    // no lines at all, gives no block.
    const QStringList empty {QString()};
    const Case cases[] = {
        {"identical", split("abc"), split("abc"), {{DiffKind::SAME, {}, 0, 3, 0, 3, 0, 3}}},
        {"two empty files", empty, empty, {{DiffKind::SAME, {}, 0, 1, 0, 1, 0, 1}}},
        {"one changed line",
         split("abc"),
         split("axc"),
         {{DiffKind::SAME, {}, 0, 1, 0, 1, 0, 1},
          {DiffKind::CHANGED, {}, 1, 2, 1, 2, 1, 2},
          {DiffKind::SAME, {}, 2, 3, 2, 3, 2, 3}}},
        {"a removed last line",
         split("ab"),
         split("a"),
         {{DiffKind::SAME, {}, 0, 1, 0, 1, 0, 1},
          {DiffKind::ONE_SIDED, DiffSide::LEFT, 1, 2, 1, 1, 1, 2}}},
        {"one line against three",
         split("a"),
         split("xyz"),
         {{DiffKind::CHANGED, {}, 0, 1, 0, 1, 0, 1},
          {DiffKind::ONE_SIDED, DiffSide::RIGHT, 1, 1, 1, 3, 1, 3}}},
        {"three lines replaced by five",
         split("pabcq"),
         split("pvwxyzq"),
         {{DiffKind::SAME, {}, 0, 1, 0, 1, 0, 1},
          {DiffKind::CHANGED, {}, 1, 4, 1, 4, 1, 4},
          {DiffKind::ONE_SIDED, DiffSide::RIGHT, 4, 4, 4, 6, 4, 6},
          {DiffKind::SAME, {}, 4, 5, 6, 7, 6, 7}}},
        {"an inserted line",
         split("ab"),
         split("axb"),
         {{DiffKind::SAME, {}, 0, 1, 0, 1, 0, 1},
          {DiffKind::ONE_SIDED, DiffSide::RIGHT, 1, 1, 1, 2, 1, 2},
          {DiffKind::SAME, {}, 1, 2, 2, 3, 2, 3}}},
        {"nothing at all", {}, {}, {}},
    };
    const ExactLineMatcher matcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TextLine> left = linesOf(c.left);
        const QList<TextLine> right = linesOf(c.right);
        const std::vector<TextBlock> blocks = LineBlockBuilder::compute(left, right, matcher);
        EXPECT_EQ(blocks, c.expected);
        expectWellFormed(blocks, left, right, matcher);
    }
}

TEST(LineBlockBuilderTest, TrimmedMatcherIgnoresOnlyLeadingAndTrailingWhitespace)
{
    const QList<TextLine> left = linesOf({QStringLiteral("  if (x)\t"), QStringLiteral("a b")});
    const QList<TextLine> right = linesOf({QStringLiteral("if (x)"), QStringLiteral("a  b")});
    const std::vector<TextBlock> trimmed
        = LineBlockBuilder::compute(left, right, TrimmedLineMatcher());
    ASSERT_EQ(trimmed.size(), 2u);
    EXPECT_EQ(trimmed[0].kind(), DiffKind::SAME);
    EXPECT_EQ(trimmed[1].kind(), DiffKind::CHANGED) << "inner whitespace counts";
    const std::vector<TextBlock> exact = LineBlockBuilder::compute(left, right, ExactLineMatcher());
    // Under the exact matcher both line pairs differ, and adjacent changed pairs form a single
    // block of two lines.
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].kind(), DiffKind::CHANGED);
}

TEST(LineBlockBuilderTest, RandomInputsGiveWellFormedBlocks)
{
    // The fixed seed repeats the same inputs on each run with the same standard library, so a
    // failing round can be replayed.
    std::mt19937 random(11);
    const TrimmedLineMatcher trimmed;
    const ExactLineMatcher exact;
    // A small pool makes equal lines frequent. "a" and " a" are equal for the trimmed matcher
    // only, which lets the two matchers give different blocks.
    const QStringList pool = {QStringLiteral("a"), QStringLiteral(" a"), QStringLiteral("b"),
                              QString(),           QStringLiteral("}"),  QStringLiteral("c\t")};
    for (int round = 0; round < 300; ++round) {
        QList<TextLine> sides[2];
        for (QList<TextLine>& side : sides) {
            // The bound is drawn once, in the loop's initialiser, and may be 0, which leaves that
            // side without lines.
            for (int i = std::uniform_int_distribution<int>(0, 30)(random); i > 0; --i)
                side.append(TextLine(pool[std::uniform_int_distribution<int>(0, 5)(random)]));
        }
        // Odd rounds use the trimmed matcher, even ones the exact one. The cast gives both
        // branches a common base type; without it the conditional has two unrelated class types.
        const Compare::ItemMatcher<TextLine>& matcher
            = round % 2 ? static_cast<const Compare::ItemMatcher<TextLine>&>(trimmed) : exact;
        SCOPED_TRACE(round);
        expectWellFormed(LineBlockBuilder::compute(sides[0], sides[1], matcher), sides[0], sides[1],
                         matcher);
        // A failed ASSERT returns only from the helper, so the test has to stop the rounds itself.
        if (HasFatalFailure())
            return;
    }
}

TEST(LineBlockBuilderTest, TooMuchWorkIsRefusedWithAMessageAboutLines)
{
    QList<TextLine> left;
    QList<TextLine> right;
    for (int i = 0; i < 2000; ++i) {
        // The left side alternates x and y line by line, while the right side changes letter after
        // every seven lines. Both hold the same two texts in a different rhythm, which leaves the
        // comparison much to search.
        left.append(TextLine(QString(QLatin1Char("xy"[i % 2]))));
        right.append(TextLine(QString(QLatin1Char("xy"[i / 7 % 2]))));
    }
    // A plain try block is used because the message is examined too; EXPECT_THROW would check the
    // type alone.
    try {
        LineBlockBuilder::compute(left, right, ExactLineMatcher(), 1000);
        FAIL() << "expected ComparisonTooLarge";
    } catch (const Compare::ComparisonTooLarge& failure) {
        EXPECT_TRUE(failure.message().contains(QLatin1String("2000 lines against 2000 lines")))
            << failure.message().toStdString();
    }
}

} // namespace
} // namespace Kelvane::Text
