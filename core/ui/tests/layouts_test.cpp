/*
 * Checks the UI kit's layout descriptions and the two Qt layouts built from them. The first tests
 * compare plain values: margins, spacings, alignment, spans and size hints. The later ones put
 * labels into real widgets and read back the cells or pixel positions that result, so a change to
 * a kit default, such as the spacing of 5, shows up in both groups.
 */
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Ui {
namespace {

// A layout made by the kit next to the numbers expected of it; the name only marks the row in a
// failure message.
struct GridCase
{
    const char* name;
    GridLayout layout;
    int columns, marginWidth, marginHeight, horizontalSpacing, verticalSpacing;
};

TEST(UiKitLayouts, GridLayoutsKeepTheProductsMarginsAndSpacings)
{
    const GridCase cases[] = {
        {"gridLayout", UiKit::gridLayout(3), 3, 0, 0, 5, 5},
        {"gridLayoutColumns", UiKit::gridLayoutColumns(3), 3, 5, 5, 5, 5},
        {"gridLayoutTight", UiKit::gridLayoutTight(3), 3, 0, 0, 0, 0},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.layout.numColumns, c.columns);
        EXPECT_EQ(c.layout.marginWidth, c.marginWidth);
        EXPECT_EQ(c.layout.marginHeight, c.marginHeight);
        EXPECT_EQ(c.layout.horizontalSpacing, c.horizontalSpacing);
        EXPECT_EQ(c.layout.verticalSpacing, c.verticalSpacing);
    }
}

TEST(UiKitLayouts, FillLayoutsAreHorizontalWithTheirMargins)
{
    // The margin goes to both sides alike, while the last number stays 0 in all three.
    EXPECT_EQ(UiKit::fillLayout(), (FillLayout {LayoutKind::HORIZONTAL, 0, 0, 0}));
    EXPECT_EQ(UiKit::fillLayoutMargins(7), (FillLayout {LayoutKind::HORIZONTAL, 7, 7, 0}));
    EXPECT_EQ(UiKit::fillLayoutMargins5(), (FillLayout {LayoutKind::HORIZONTAL, 5, 5, 0}));
}

TEST(UiKitLayouts, LayoutDataChangesOnlyTheNamedDirection)
{
    // Starts from a default value and sets only the vertical fields. As whole values are compared,
    // this also shows that the horizontal fields keep their defaults.
    GridData fillVertical;
    fillVertical.verticalAlignment = GridAlignment::Fill;
    fillVertical.verticalSpan = 2;
    fillVertical.grabExcessVerticalSpace = true;
    EXPECT_EQ(UiKit::gridDataFill(LayoutKind::VERTICAL, 2), fillVertical);

    GridData fillOne;
    fillOne.horizontalAlignment = GridAlignment::Fill;
    fillOne.grabExcessHorizontalSpace = true;
    EXPECT_EQ(UiKit::gridDataFillOne(LayoutKind::HORIZONTAL), fillOne);

    // Fills its cell and carries a width hint, but unlike gridDataFillOne it does not grab free
    // space.
    GridData align;
    align.horizontalAlignment = GridAlignment::Fill;
    align.widthHint = 70;
    EXPECT_EQ(UiKit::gridDataAlign(LayoutKind::HORIZONTAL, 70), align);

    const GridData both = UiKit::gridDataFillBoth();
    EXPECT_EQ(both.horizontalAlignment, GridAlignment::Fill);
    EXPECT_EQ(both.verticalAlignment, GridAlignment::Fill);
    EXPECT_TRUE(both.grabExcessHorizontalSpace);
    EXPECT_TRUE(both.grabExcessVerticalSpace);
    EXPECT_EQ(both.widthHint, GridData::DEFAULT);
}

// The first number holds the bits required, the second the value searched. Asking for no bits is
// always met; 3 is not in 1 because the bit worth 2 is missing; 196 is in 197, where the extra bit
// does no harm.
TEST(UiKitLayouts, HasAllBits)
{
    struct Case
    {
        int bits, value;
        bool expected;
    };
    const Case cases[] = {{0, 0, true}, {0, 0x7fffffff, true}, {0, -1, true},       {3, 1, false},
                          {3, 3, true}, {3, 7, true},          {196, 196 | 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " in " + std::to_string(c.value));
        EXPECT_EQ(UiKit::hasAllBits(c.bits, c.value), c.expected);
    }
}

TEST(GridFlowLayout, PlacesControlsRowByRowAroundSpannedCells)
{
    QWidget parent;
    auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(3), &parent);
    // Adding them to the layout makes them children of parent. Being declared after it, they are
    // destroyed first and leave its child list, so parent never tries to delete an object on the
    // stack.
    QLabel a, b, c, d, e;
    GridData tall;
    tall.verticalSpan = 2;
    layout->add(&a, tall);
    layout->add(&b, UiKit::gridDataFill(LayoutKind::HORIZONTAL, 2));
    layout->add(&c);
    layout->add(&d);
    // The tall a fills column 0 of rows 0 and 1, and b the rest of row 0. That leaves c and d
    // columns 1 and 2 of row 1, so e starts row 2, where its span of 9 is cut to 3.
    layout->add(&e, UiKit::gridDataFill(LayoutKind::HORIZONTAL, 9));

    // Reads a control's place back as row, column, row span and column span.
    const auto cell = [layout](QWidget* control) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(layout->indexOf(control), &row, &column, &rowSpan, &columnSpan);
        return std::tuple(row, column, rowSpan, columnSpan);
    };
    EXPECT_EQ(cell(&a), std::tuple(0, 0, 2, 1));
    EXPECT_EQ(cell(&b), std::tuple(0, 1, 1, 2));
    EXPECT_EQ(cell(&c), std::tuple(1, 1, 1, 1)); // beside the tall control
    EXPECT_EQ(cell(&d), std::tuple(1, 2, 1, 1));
    EXPECT_EQ(cell(&e), std::tuple(2, 0, 1, 3)); // a span wider than the grid is cut
    EXPECT_EQ(layout->horizontalSpacing(), 5);
    EXPECT_EQ(layout->contentsMargins(), QMargins(5, 5, 5, 5));
}

TEST(GridFlowLayout, AWidthHintIsTheLeastWidthAndGrabbingTakesTheFreeSpace)
{
    QWidget parent;
    auto* layout = new GridFlowLayout(UiKit::gridLayout(2), &parent);
    auto* fixed = new QLabel(QStringLiteral("x"), &parent);
    auto* grabbing = new QLabel(QStringLiteral("y"), &parent);
    layout->add(fixed, UiKit::gridDataAlign(LayoutKind::HORIZONTAL, 70));
    layout->add(grabbing, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    parent.resize(400, 50);
    parent.show();
    // Computes the geometry now, without waiting for events, so that the positions can be read
    // right away.
    layout->activate();

    EXPECT_EQ(fixed->width(), 70);
    // In a parent 400 wide without margins, the first control takes 70 and the spacing 5, so this
    // one runs from 75 to the edge. In Qt, right() is the last pixel inside, hence 399 and not
    // 400.
    EXPECT_EQ(grabbing->geometry().right(), 399);
    EXPECT_EQ(layout->dataOf(fixed).widthHint, 70);
}

TEST(GridFlowLayout, WithoutAGrabbingControlTheFreeSpaceStaysEmpty)
{
    QWidget parent;
    auto* layout = new GridFlowLayout(UiKit::gridLayout(2), &parent);
    auto* icon = new QLabel(QStringLiteral("i"), &parent);
    auto* message = new QLabel(QStringLiteral("message"), &parent);
    layout->add(icon);
    layout->add(message);
    parent.resize(400, 200);
    parent.show();
    layout->activate();

    EXPECT_EQ(icon->x(), 0);
    // A plain Qt grid shares spare width among its columns. Here each column keeps its natural
    // width, so the message starts just 5 pixels after the icon, and both stay at the top of the
    // 200 pixel height.
    EXPECT_EQ(icon->width(), icon->sizeHint().width());
    EXPECT_EQ(message->x(), icon->width() + 5);
    EXPECT_EQ(message->y(), 0);
}

TEST(FillBoxLayout, AdoptsTheChildrenNoLayoutHolds)
{
    QWidget parent;
    auto* layout = new FillBoxLayout(UiKit::fillLayoutMargins5(), &parent);
    auto* first = new QLabel(&parent);
    auto* second = new QLabel(&parent);
    // Having parent as their parent widget does not put the labels into the layout; this call
    // does, in the order they were created. The second call finds both already held and must add
    // nothing, so the count is 2 and not 4.
    layout->adoptChildren();
    layout->adoptChildren();
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), first);
    EXPECT_EQ(layout->itemAt(1)->widget(), second);
    EXPECT_EQ(layout->direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(layout->contentsMargins(), QMargins(5, 5, 5, 5));
}

} // namespace
} // namespace Kelvane::Ui
