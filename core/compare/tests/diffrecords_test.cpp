/*
 * Pins down the small value types of a comparison: the kinds and sides of a difference, the block
 * that holds a range per side, and the colour for each kind. Much of it concerns bad input: an
 * enum value cast from an unknown number must raise IllegalArgument and not fall through to some
 * default.
 */
#include <core/compare/diffblock.h>
#include <core/compare/diffcolors.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

namespace Kelvane::Compare {
namespace {

TEST(DiffRecordsTest, KindsAndSides)
{
    // The comparison is sensitive to order, so reordering or adding enumerators fails here.
    EXPECT_EQ(Core::enumValues<DiffKind>(),
              (std::vector<DiffKind> {DiffKind::SAME, DiffKind::CHANGED, DiffKind::ONE_SIDED,
                                      DiffKind::CONTAINS_CHANGES}));
    EXPECT_FALSE(isDifference(DiffKind::SAME));
    EXPECT_TRUE(isDifference(DiffKind::CHANGED));
    EXPECT_TRUE(isDifference(DiffKind::ONE_SIDED));
    // A block that merely contains changes does not count as a difference itself.
    EXPECT_FALSE(isDifference(DiffKind::CONTAINS_CHANGES));
    EXPECT_THROW(isDifference(static_cast<DiffKind>(7)), Core::IllegalArgument);

    EXPECT_EQ(other(DiffSide::LEFT), DiffSide::RIGHT);
    EXPECT_EQ(other(DiffSide::RIGHT), DiffSide::LEFT);
    EXPECT_EQ(pick(DiffSide::LEFT, 1, 2), 1);
    EXPECT_EQ(pick(DiffSide::RIGHT, 1, 2), 2);
    EXPECT_THROW(other(static_cast<DiffSide>(2)), Core::IllegalArgument);
    EXPECT_THROW(pick(static_cast<DiffSide>(2), 1, 2), Core::IllegalArgument);
}

TEST(DiffRecordsTest, SideOfUsesIdentityAndTheFirstTestWins)
{
    const QString first = QStringLiteral("x");
    const QString second = QStringLiteral("x");
    const QString stranger = QStringLiteral("x");
    // All three strings equal "x", so comparing values would call even the stranger LEFT; only the
    // addresses tell them apart.
    EXPECT_EQ(sideOf(&first, &first, &second), DiffSide::LEFT);
    EXPECT_EQ(sideOf(&second, &first, &second), DiffSide::RIGHT);
    // One object on both sides matches both tests, and left is tested first.
    EXPECT_EQ(sideOf(&first, &first, &first), DiffSide::LEFT);
    EXPECT_THROW(sideOf(&stranger, &first, &second), Core::IllegalArgument);
}

TEST(DiffRecordsTest, BlockAccessorsAndTextForm)
{
    // The left range 1 to 1 is empty because the block exists only on the right, where it runs
    // from 1 to 3.
    DiffBlock block(DiffKind::ONE_SIDED, DiffSide::RIGHT, 1, 1, 1, 3);
    EXPECT_EQ(block.toString(),
              QStringLiteral("kind=ONE_SIDED side=RIGHT leftStart=1 leftEnd=1 rightStart=1 "
                             "rightEnd=3"));
    EXPECT_EQ(block.start(DiffSide::RIGHT), 1);
    EXPECT_EQ(block.end(DiffSide::RIGHT), 3);
    // The left range is briefly 4 to 1 until the next call sets its end, so the setters can't
    // insist on start <= end.
    block.setStart(DiffSide::LEFT, 4);
    block.setEnd(DiffSide::LEFT, 6);
    EXPECT_EQ(block.start(DiffSide::LEFT), 4);
    EXPECT_EQ(block.end(DiffSide::LEFT), 6);
    EXPECT_THROW(block.start(static_cast<DiffSide>(5)), Core::IllegalArgument);
    EXPECT_THROW(block.setEnd(static_cast<DiffSide>(5), 0), Core::IllegalArgument);

    // Without a side the text form leaves the "side=" field out altogether.
    DiffBlock changed(DiffKind::CHANGED, std::nullopt, 0, 2, 0, 2);
    EXPECT_EQ(changed.toString(),
              QStringLiteral("kind=CHANGED leftStart=0 leftEnd=2 rightStart=0 rightEnd=2"));
    // The two blocks differ in kind, side and ranges, so equality afterwards shows that all of
    // these were taken over, the side included.
    changed.copyFrom(block);
    EXPECT_EQ(changed, block);
}

TEST(DiffRecordsTest, Colours)
{
    EXPECT_EQ(DiffColors::diffColor(DiffKind::SAME), QColor(0, 170, 0));
    EXPECT_EQ(DiffColors::diffColor(DiffKind::ONE_SIDED), QColor(0, 0, 170));
    EXPECT_EQ(DiffColors::diffColor(DiffKind::CHANGED), QColor(220, 0, 0));
    EXPECT_EQ(DiffColors::diffColor(DiffKind::CONTAINS_CHANGES), QColor(255, 112, 0));
    EXPECT_EQ(DiffColors::differenceBackground(), QColor(255, 200, 200));
    EXPECT_EQ(DiffColors::contentForeground(), QColor(100, 100, 100));
    EXPECT_THROW(DiffColors::diffColor(static_cast<DiffKind>(9)), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::Compare
