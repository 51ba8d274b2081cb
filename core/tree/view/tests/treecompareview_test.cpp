/*
 * Tests a view that shows a comparison as two trees side by side and keeps them level, row for
 * row. Setting an input makes a top-level row for each pair in both trees; opening a row on either
 * side opens its partner, and blank rows fill up the shorter side. Selection, scrolling,
 * navigation between differences and search build on that pairing, so tests often act on one tree
 * and check the other. Hiding unchanged pairs takes two steps, setting the flag and then
 * refreshing, while triggering the matching action does both if the flag changes.
 */
#include "viewtesting.h"

#include <core/compare/diffcolors.h>
#include <core/compare/ui/comparisonactionset.h>
#include <core/services/failures/failures.h>
#include <core/tree/view/treecompareactions.h>
#include <core/tree/view/treecomparefindtarget.h>
#include <core/tree/view/treecomparenavigator.h>
#include <core/tree/view/treecompareview.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <tests/support/qtprinters.h>

#include <random>

namespace Kelvane::TreeView {
namespace {

using Compare::DiffKind;
using Compare::DiffSide;
using Testing::Comparison;
using Testing::visibleRows;
using Testing::visibleTexts;
using Tree::Element;
using Tree::PairNode;

// Left: a folder on the left only with nested content, a folder on both sides with a changed
// file deep down, an unchanged folder and a changed file; right: a folder on the right only.
const char* const fixtureLeft = R"(
1 D same -
2 F s1 1
1 D onlyleft -
2 F a 1
2 D nested -
3 F n1 1
3 F n2 1
3 D inner -
4 F i1 1
2 F b 1
1 D both -
2 D deep -
3 F x 1
3 F y 1
2 F c 1
1 F changed 1
)";
// Paired by group and name, the top level reads same, onlyleft, both, onlyright, changed. Below
// both, deep holds x (contents 1 and 2) and y (left only), followed by c (equal) and extra (right
// only).
const char* const fixtureRight = R"(
1 D same -
2 F s1 1
1 D both -
2 D deep -
3 F x 2
2 F c 1
2 F extra 1
1 D onlyright -
2 F r1 1
1 F changed 2
)";

// Builds the view on the two fixtures above, next to a line edit that can take the keyboard focus
// away from it. The window is not shown here; tests that need a real layout or key presses show it
// themselves.
class ViewTest : public testing::Test
{
protected:
    ViewTest()
        : comparison(fixtureLeft, fixtureRight)
    {
        auto* layout = new QVBoxLayout(&window);
        view = new TreeCompareView(&window, QAbstractItemView::ExtendedSelection, contents, labels);
        other = new QLineEdit(&window);
        layout->addWidget(view);
        layout->addWidget(other);
        window.resize(500, 400);
        view->setInput(comparison.root());
    }

    // Finds the row of a pair by name and side. The name is looked up among pair nodes, so content
    // rows inside a one-sided folder are reached through child() instead. The result is null for a
    // pair that has no row, such as an unchanged one that is being hidden.
    QTreeWidgetItem* rowOf(const QString& name, DiffSide side)
    {
        return view->rowOf(Element::of(static_cast<const PairNode*>(comparison.node(name))), side);
    }
    void expectAligned()
    {
        EXPECT_EQ(visibleRows(*view->leftTree()).size(), visibleRows(*view->rightTree()).size())
            << visibleTexts(*view->leftTree()).join(QLatin1Char('|')).toStdString() << " / "
            << visibleTexts(*view->rightTree()).join(QLatin1Char('|')).toStdString();
    }

    Comparison comparison;
    Testing::ItemAccessor contents;
    Testing::ItemLabels labels;
    // Owns view and other as child widgets. It is declared after comparison, contents and labels,
    // so it is destroyed before them and the view never outlives the data it was built on.
    QWidget window;
    TreeCompareView* view = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(ViewTest, TopLevelRowsPairUp)
{
    EXPECT_EQ(visibleTexts(*view->leftTree()),
              (QStringList {QStringLiteral("same"), QStringLiteral("onlyleft"),
                            QStringLiteral("both"), QString(), QStringLiteral("changed")}));
    EXPECT_EQ(visibleTexts(*view->rightTree()),
              (QStringList {QStringLiteral("same"), QString(), QStringLiteral("both"),
                            QStringLiteral("onlyright"), QStringLiteral("changed")}));
    // A one-sided pair is coloured differently in the two trees: the row with the element uses the
    // one-sided difference colour, while the empty row opposite takes the difference background as
    // its foreground.
    EXPECT_EQ(rowOf(QStringLiteral("onlyleft"), DiffSide::LEFT)->foreground(0).color(),
              Compare::DiffColors::diffColor(DiffKind::ONE_SIDED));
    EXPECT_EQ(rowOf(QStringLiteral("onlyleft"), DiffSide::RIGHT)->foreground(0).color(),
              Compare::DiffColors::differenceBackground());
}

// Random sequences of expand and collapse, by the view and by the trees themselves, never
// leave the two trees with different row counts.
TEST_F(ViewTest, RandomExpansionKeepsTheTreesAligned)
{
    // The fixed seed repeats the same sequence on each run, so a failing step can be reached
    // again.
    std::mt19937 random(42);
    for (int round = 0; round < 20; ++round) {
        view->setInput(comparison.root());
        for (int step = 0; step < 60; ++step) {
            PairTreeWidget* tree = random() % 2 ? view->leftTree() : view->rightTree();
            QList<QTreeWidgetItem*> rows;
            for (QTreeWidgetItem* row : visibleRows(*tree)) {
                if (row->childCount() > 0)
                    rows.append(row);
            }
            // The size of the list is the divisor for the random index below, so an empty list has
            // to be skipped.
            if (rows.isEmpty())
                continue;
            QTreeWidgetItem* row = rows[qsizetype(random() % unsigned(rows.size()))];
            // Toggling the item goes through the tree widget, while setRowExpanded() enters at the
            // view. The trees have to stay level whichever way is taken and however the two are
            // mixed.
            if (random() % 2)
                row->setExpanded(!row->isExpanded()); // as the user's click does
            else
                view->setRowExpanded(row, !row->isExpanded());
            // Steps stay below 100, so the number names both loops: 307 is step 7 of round 3,
            // counted from 0.
            SCOPED_TRACE(round * 100 + step);
            expectAligned();
            // A failed EXPECT in the helper does not end the test; leaving here keeps the first
            // uneven step from being buried under later ones.
            if (HasFailure())
                return;
        }
    }
}

TEST_F(ViewTest, OneSidedFolderGetsPaddingBelowTheEmptyRow)
{
    view->setRowExpanded(rowOf(QStringLiteral("onlyleft"), DiffSide::LEFT), true);
    EXPECT_EQ(visibleTexts(*view->leftTree()).mid(1, 4),
              (QStringList {QStringLiteral("onlyleft"), QStringLiteral("a"),
                            QStringLiteral("nested"), QStringLiteral("b")}));
    // The blank rows follow the right tree's empty row directly.
    EXPECT_EQ(visibleTexts(*view->rightTree()).mid(1, 5),
              (QStringList {QString(), QString(), QString(), QString(), QStringLiteral("both")}));
    // A nested content row adds padding on the right under the same pair.
    QTreeWidgetItem* nested = view->leftTree()->topLevelItem(1)->child(1);
    ASSERT_EQ(nested->text(0), QStringLiteral("nested"));
    view->setRowExpanded(nested, true);
    expectAligned();
    // Five top-level rows, three for the children of onlyleft (a, nested, b) and three for those
    // of nested (n1, n2, inner) make 11. inner stays closed, so i1 does not count.
    EXPECT_EQ(visibleRows(*view->rightTree()).size(), 5 + 6);
    view->setRowExpanded(rowOf(QStringLiteral("onlyleft"), DiffSide::LEFT), false);
    expectAligned();
    // Closing the folder takes away the blank rows for nested as well, although nested was not
    // closed itself; one top-level row per pair remains.
    EXPECT_EQ(view->rightTree()->topLevelItemCount(), 5);
}

TEST(TreeCompareView, ThreeAgainstOneContentRowsGiveTwoPaddingRows)
{
    // p and q differ by name only: the list differ pairs them by position as CHANGED.
    Comparison comparison("1 D p -\n2 F a 1\n2 F b 1\n2 F c 1", "1 D q -\n2 F z 1");
    Testing::ItemAccessor contents;
    Testing::ItemLabels labels;
    TreeCompareView view(nullptr, QAbstractItemView::SingleSelection, contents, labels);
    view.setInput(comparison.root());
    QTreeWidgetItem* right = view.rightTree()->topLevelItem(0);
    ASSERT_EQ(comparison.root()->child(0)->state(), DiffKind::CHANGED);
    view.setRowExpanded(view.leftTree()->topLevelItem(0), true);
    ASSERT_TRUE(right->isExpanded());
    // The left side has a, b and c and the right only z, so 3 - 1 = 2 blank rows follow z.
    ASSERT_EQ(right->childCount(), 3);
    EXPECT_EQ(right->child(0)->text(0), QStringLiteral("z"));
    EXPECT_TRUE(view.isPaddingRow(right->child(1)));
    EXPECT_TRUE(view.isPaddingRow(right->child(2)));
    EXPECT_EQ(right->child(0)->foreground(0).color(), Compare::DiffColors::contentForeground());
}

TEST(TreeCompareView, HideUnchangedOnEqualTreesEmptiesBoth)
{
    Comparison comparison("1 D a -\n2 F f 1", "1 D a -\n2 F f 1");
    Testing::ItemAccessor contents;
    Testing::ItemLabels labels;
    TreeCompareView view(nullptr, QAbstractItemView::SingleSelection, contents, labels);
    view.setInput(comparison.root());
    EXPECT_EQ(view.leftTree()->topLevelItemCount(), 1);
    // Setting the flag leaves the rows alone; refresh() applies it. Folder a and its file are
    // equal on both sides, so no row is left, and firstDiff() answers null when there is no
    // difference to go to.
    view.setHideUnchanged(true);
    view.refresh();
    EXPECT_EQ(view.leftTree()->topLevelItemCount(), 0);
    EXPECT_EQ(view.rightTree()->topLevelItemCount(), 0);
    EXPECT_EQ(view.navigator().firstDiff(), nullptr);
}

TEST_F(ViewTest, SelectionMirrorsWhileLinked)
{
    QSignalSpy changes(view, &TreeCompareView::selectionChanged);
    rowOf(QStringLiteral("both"), DiffSide::RIGHT)->setSelected(true);
    const Element both
        = Element::of(static_cast<const PairNode*>(comparison.node(QStringLiteral("both"))));
    ASSERT_EQ(view->selectionList().size(), 1);
    EXPECT_EQ(view->selectionList().front(), SelectionEntry(both, both));
    EXPECT_TRUE(rowOf(QStringLiteral("both"), DiffSide::LEFT)->isSelected());
    // Mirroring the selection into the left tree must not report a change of its own: one
    // selection gives one signal, carrying the side it was made on.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front().front().value<DiffSide>(), DiffSide::RIGHT);

    // A content row of the right tree reads (none, element) after the swap.
    view->setRowExpanded(rowOf(QStringLiteral("onlyright"), DiffSide::RIGHT), true);
    // Without this the row of both would stay selected, since setSelected() adds to an extended
    // selection, and the list would hold two entries.
    view->rightTree()->clearSelection();
    QTreeWidgetItem* r1 = rowOf(QStringLiteral("onlyright"), DiffSide::RIGHT)->child(0);
    r1->setSelected(true);
    ASSERT_EQ(view->selectionList().size(), 1);
    EXPECT_EQ(view->selectionList().front(),
              SelectionEntry(Element(), comparison.right().find(QStringLiteral("r1"))));

    // Unlinked: the other tree's selection is cleared and the list stays as it was.
    view->setLinkTrees(false);
    const QList<SelectionEntry> before = view->selectionList();
    rowOf(QStringLiteral("same"), DiffSide::LEFT)->setSelected(true);
    EXPECT_TRUE(view->rightTree()->selectedItems().isEmpty());
    EXPECT_EQ(view->selectionList(), before);
}

TEST_F(ViewTest, ScrollingIsLinked)
{
    // The window is made low so that the opened tree does not fit; without a scroll range both
    // bars would agree at 0 and the test would show nothing.
    window.resize(300, 120);
    window.show();
    view->expandAll();
    // Scroll ranges follow from the layout, which needs the pending events handled first.
    QApplication::processEvents();
    QScrollBar* left = view->leftTree()->verticalScrollBar();
    ASSERT_GT(left->maximum(), 3);
    left->setValue(left->pageStep());
    EXPECT_EQ(view->rightTree()->verticalScrollBar()->value(), left->value());
    view->setLinkTrees(false);
    left->setValue(0);
    EXPECT_NE(view->rightTree()->verticalScrollBar()->value(), 0);
}

TEST_F(ViewTest, RefreshKeepsExpandedRowsAndTheAnchor)
{
    window.resize(300, 150);
    window.show();
    view->setRowExpanded(rowOf(QStringLiteral("both"), DiffSide::LEFT), true);
    view->setRowExpanded(rowOf(QStringLiteral("deep"), DiffSide::LEFT), true);
    view->setRowExpanded(rowOf(QStringLiteral("same"), DiffSide::LEFT), true);
    QApplication::processEvents();
    // The first visible row is "s1", inside the unchanged folder.
    view->leftTree()->scrollToItem(rowOf(QStringLiteral("same"), DiffSide::LEFT)->child(0),
                                   QAbstractItemView::PositionAtTop);
    // The bar counts rows, not pixels: same is row 0, so having s1 at the top gives 1.
    ASSERT_EQ(view->leftTree()->verticalScrollBar()->value(), 1);

    view->setHideUnchanged(true);
    view->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(rowOf(QStringLiteral("both"), DiffSide::LEFT)->isExpanded());
    EXPECT_TRUE(rowOf(QStringLiteral("deep"), DiffSide::RIGHT)->isExpanded());
    EXPECT_EQ(rowOf(QStringLiteral("same"), DiffSide::LEFT), nullptr);
    expectAligned();
    // The anchor stepped back past the hidden rows to none: the top.
    EXPECT_EQ(view->leftTree()->verticalScrollBar()->value(), 0);

    // Without hiding: the first visible row stays, and so do the selection and expansion.
    view->setHideUnchanged(false);
    view->refresh();
    QApplication::processEvents();
    view->setSelectedNodes({comparison.node(QStringLiteral("x"))});
    view->leftTree()->verticalScrollBar()->setValue(2);
    QTreeWidgetItem* anchor = view->leftTree()->itemAt(1, 1);
    // The anchor is remembered as an element, so the check also holds if the refresh replaces the
    // row objects.
    const Element anchorElement = view->elementOf(anchor);
    view->refresh();
    QApplication::processEvents();
    EXPECT_EQ(view->elementOf(view->leftTree()->itemAt(1, 1)), anchorElement);
    EXPECT_EQ(view->rightTree()->verticalScrollBar()->value(),
              view->leftTree()->verticalScrollBar()->value());
    EXPECT_TRUE(rowOf(QStringLiteral("x"), DiffSide::LEFT)->isSelected());
    EXPECT_TRUE(rowOf(QStringLiteral("deep"), DiffSide::LEFT)->isExpanded());
}

TEST_F(ViewTest, ExpandDifferencesOpensPairsButNotContents)
{
    // Opens the pairs that lead down to differences. onlyleft is a difference itself, but what
    // lies in it is content of one side, so it stays closed until expandAll().
    view->expandDifferences();
    EXPECT_TRUE(rowOf(QStringLiteral("both"), DiffSide::LEFT)->isExpanded());
    EXPECT_TRUE(rowOf(QStringLiteral("deep"), DiffSide::LEFT)->isExpanded());
    EXPECT_FALSE(rowOf(QStringLiteral("onlyleft"), DiffSide::LEFT)->isExpanded());
    expectAligned();
    view->expandAll();
    EXPECT_TRUE(rowOf(QStringLiteral("onlyleft"), DiffSide::LEFT)->isExpanded());
    expectAligned();
    view->collapseAll();
    expectAligned();
    EXPECT_EQ(visibleRows(*view->leftTree()).size(), 5);
}

TEST(TreeCompareView, ExpandDifferencesStopsAtALeftOnlyFolderThreeLevelsDown)
{
    // a, b and c exist on both sides and lead to the difference, gone; opening stops there even
    // though gone has the file f inside.
    Comparison comparison("1 D a -\n2 D b -\n3 D c -\n4 D gone -\n5 F f 1",
                          "1 D a -\n2 D b -\n3 D c -");
    Testing::ItemAccessor contents;
    Testing::ItemLabels labels;
    TreeCompareView view(nullptr, QAbstractItemView::SingleSelection, contents, labels);
    view.setInput(comparison.root());
    view.expandDifferences();
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(view.isExpanded(
            Element::of(static_cast<const PairNode*>(comparison.node(QString::fromLatin1(name))))))
            << name;
    const Element gone
        = Element::of(static_cast<const PairNode*>(comparison.node(QStringLiteral("gone"))));
    EXPECT_FALSE(view.isExpanded(gone));
    view.expandAll();
    EXPECT_TRUE(view.isExpanded(gone));
    EXPECT_EQ(visibleRows(*view.leftTree()).size(), visibleRows(*view.rightTree()).size());
}

// Navigation: the differences of the fixture in pre-order are onlyleft, x and y (below
// both/deep), extra, onlyright and changed.
TEST_F(ViewTest, Navigation)
{
    TreeCompareNavigator& navigator = view->navigator();
    const auto node = [this](const char* name) {
        return static_cast<const void*>(comparison.node(QString::fromLatin1(name)));
    };
    EXPECT_EQ(navigator.firstDiff(), node("onlyleft"));
    EXPECT_EQ(navigator.lastDiff(), node("changed"));
    EXPECT_EQ(navigator.nextDiff(), node("onlyleft")); // nothing selected: the first

    struct Step
    {
        const char* from;
        bool forward;
        const char* expected;
    };
    // At either end the navigator stays put instead of wrapping round: next from changed is
    // changed, previous from onlyleft is onlyleft. same and both are no differences themselves and
    // only mark the place to search from, so next after same and previous before both each give
    // onlyleft.
    const Step steps[] = {{"onlyleft", true, "x"},
                          {"x", true, "y"},
                          {"y", true, "extra"},
                          {"changed", true, "changed"},
                          {"onlyleft", false, "onlyleft"},
                          {"extra", false, "y"},
                          {"same", true, "onlyleft"},
                          {"both", false, "onlyleft"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.from) + (step.forward ? " next" : " previous"));
        navigator.selectDiff(node(step.from));
        EXPECT_EQ(step.forward ? navigator.nextDiff() : navigator.previousDiff(),
                  node(step.expected));
    }

    // Two selected differences: the later one for next, the earlier for previous.
    view->setSelectedNodes(
        {comparison.node(QStringLiteral("x")), comparison.node(QStringLiteral("onlyright"))});
    // onlyright is already selected, so next answers with it and not with changed behind it;
    // previous likewise gives x, not onlyleft.
    EXPECT_EQ(navigator.nextDiff(), node("onlyright"));
    EXPECT_EQ(navigator.previousDiff(), node("x"));

    // From a content row inside the left-only folder: the next differing pair after it.
    view->setRowExpanded(rowOf(QStringLiteral("onlyleft"), DiffSide::LEFT), true);
    view->setSelection({});
    view->leftTree()->setFocus();
    // child(1) is nested, which has no pair of its own and counts as lying inside onlyleft: next
    // leaves the folder for x, previous goes to the folder itself.
    rowOf(QStringLiteral("onlyleft"), DiffSide::LEFT)->child(1)->setSelected(true);
    EXPECT_EQ(navigator.nextDiff(), node("x"));
    EXPECT_EQ(navigator.previousDiff(), node("onlyleft"));

    EXPECT_THROW(navigator.selectDiff(nullptr), Core::UncheckedFailure);
}

TEST_F(ViewTest, SelectDiffShowsTheRowAndTells)
{
    QSignalSpy changes(view, &TreeCompareView::selectionChanged);
    const PairNode* x = comparison.node(QStringLiteral("x"));
    // x sits two closed folders down, so selectDiff() has to open them before there is a row to
    // select. The pair exists on both sides, and in that case the signal names the left.
    view->navigator().selectDiff(x);
    const Element element = Element::of(x);
    ASSERT_NE(view->rowOf(element, DiffSide::LEFT), nullptr);
    EXPECT_TRUE(view->rowOf(element, DiffSide::LEFT)->isSelected());
    EXPECT_TRUE(view->rowOf(element, DiffSide::RIGHT)->isSelected());
    EXPECT_EQ(view->selectionList(), (QList<SelectionEntry> {SelectionEntry(element, element)}));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front().front().value<DiffSide>(), DiffSide::LEFT);
    // A pair on the right only comes from the right tree.
    view->navigator().selectDiff(comparison.node(QStringLiteral("onlyright")));
    EXPECT_EQ(changes.back().front().value<DiffSide>(), DiffSide::RIGHT);
}

// Going to a difference once moved the selection but left the current row behind, so the
// next Down started from the old row.
TEST_F(ViewTest, DownGoesOnFromTheDifferenceGoneTo)
{
    window.show();
    QTreeWidget* left = view->leftTree();
    ASSERT_GT(left->topLevelItemCount(), 0);
    left->setCurrentItem(left->topLevelItem(0));
    const PairNode* x = comparison.node(QStringLiteral("x"));
    view->navigator().selectDiff(x);
    QTreeWidgetItem* at = view->rowOf(Element::of(x), DiffSide::LEFT);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(left->currentItem(), at);
    QTreeWidgetItem* below = left->itemBelow(at);
    ASSERT_NE(below, nullptr);
    // Down starts from the current row, not from the selected one, and in an extended selection it
    // moves the selection along; from x it goes to y.
    QTest::keyClick(left, Qt::Key_Down);
    EXPECT_EQ(left->currentItem(), below);
    EXPECT_TRUE(below->isSelected());
    EXPECT_FALSE(at->isSelected());
}

TEST_F(ViewTest, FindSearchesTheFocusedSide)
{
    TreeCompareFindTarget& find = view->findTarget();
    const QRegularExpression r1(QStringLiteral("r1"));
    // r1 is content under the right-only folder: not found from the left.
    EXPECT_EQ(find.find(r1, true, 0), -1);
    EXPECT_EQ(find.currentText(), QStringLiteral("(no selection)"));
    window.show();
    view->rightTree()->setFocus();
    QApplication::processEvents();
    // Where the right tree cannot get the focus, the search would still run on the left, and the
    // rest could not be checked.
    if (view->focusedSide() != DiffSide::RIGHT)
        GTEST_SKIP() << "no focus on this platform";
    // r1 lies in a folder that has not been opened, yet the search finds it and makes it the only
    // selection.
    const int index = find.find(r1, true, 0);
    EXPECT_GT(index, 0);
    EXPECT_EQ(find.currentIndex(), index);
    EXPECT_EQ(find.currentText(), QStringLiteral("r1"));
    EXPECT_EQ(view->selectionList(),
              (QList<SelectionEntry> {
                  SelectionEntry(Element(), comparison.right().find(QStringLiteral("r1")))}));
    // Backward from there: the pair "both" comes before.
    EXPECT_GT(find.find(QRegularExpression(QStringLiteral("^both$")), false, index), 0);
    EXPECT_EQ(find.currentText(), QStringLiteral("both"));
}

TEST_F(ViewTest, ActionKeysActOncePerPressAndOnlyInTheView)
{
    // The positions in this list are the action numbers used in presses below: 0 expand
    // differences, 1 expand all, 2 collapse all, 3 hide unchanged, 4 link trees.
    QList<QAction*> actions {
        view->createExpandDifferencesAction(&window), view->createExpandAllAction(&window),
        view->createCollapseAllAction(&window), view->createHideUnchangedAction(&window),
        view->createLinkTreesAction(&window)};
    std::vector<int> runs(actions.size(), 0);
    for (qsizetype i = 0; i < actions.size(); ++i)
        QObject::connect(actions[i], &QAction::triggered, &window,
                         [&runs, i] { ++runs[std::size_t(i)]; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Press
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::size_t action;
    };
    // Ctrl+Plus runs expand all with and without Shift, while Ctrl+Equal runs expand differences.
    const Press presses[] = {{Qt::Key_Equal, Qt::ControlModifier, 0},
                             {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1},
                             {Qt::Key_Plus, Qt::ControlModifier, 1},
                             {Qt::Key_Minus, Qt::ControlModifier, 2},
                             {Qt::Key_H, Qt::ControlModifier, 3},
                             {Qt::Key_L, Qt::ControlModifier, 4}};
    for (const Press& press : presses) {
        SCOPED_TRACE(press.action);
        // The whole list of counts is compared, so a key that runs its action twice, or runs
        // another one besides, fails too.
        std::vector<int> expected = runs;
        ++expected[press.action];
        view->leftTree()->setFocus();
        QTest::keyClick(view->leftTree(), press.key, press.modifiers);
        EXPECT_EQ(runs, expected);
        other->setFocus();
        QTest::keyClick(other, press.key, press.modifiers);
        EXPECT_EQ(runs, expected);
    }
    EXPECT_TRUE(view->hideUnchanged());
    EXPECT_FALSE(view->linkTrees());
}

} // namespace
} // namespace Kelvane::TreeView

namespace Kelvane::TreeView {
namespace {

TEST(TreeCompareView, DifferenceCommandsFollowTheInput)
{
    // Both comparisons are declared before the window, which deletes the view, so the trees
    // outlive it.
    Testing::Comparison equal("1 F a 1", "1 F a 1");
    Testing::Comparison changed("1 F a 1\n1 F b 1", "1 F a 2\n1 F b 2");
    Testing::ItemAccessor contents;
    Testing::ItemLabels labels;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new TreeCompareView(&window, QAbstractItemView::SingleSelection, contents, labels);
    layout->addWidget(view);
    view->setInput(equal.root());
    // Fetched once under the equal input. The same action objects are checked again after the
    // input changes, so they have to be updated in place.
    const QList<QAction*> navigation = view->actionSet().navigationActions();
    for (QAction* action : navigation)
        EXPECT_FALSE(action->isEnabled());
    view->setInput(changed.root());
    for (QAction* action : navigation)
        EXPECT_TRUE(action->isEnabled());

    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->leftTree()->setFocus();
    // With nothing selected the first Ctrl+Down goes to the first difference, row 0, and the
    // second to row 1; Ctrl+Shift+Up then goes back to row 0.
    QTest::keyClick(view->leftTree(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(view->leftTree()->topLevelItem(0)->isSelected());
    QTest::keyClick(view->leftTree(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(view->leftTree()->topLevelItem(1)->isSelected());
    EXPECT_TRUE(view->rightTree()->topLevelItem(1)->isSelected());
    QTest::keyClick(view->leftTree(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(view->leftTree()->topLevelItem(0)->isSelected());
    EXPECT_FALSE(view->leftTree()->topLevelItem(1)->isSelected());
}

} // namespace
} // namespace Kelvane::TreeView

namespace Kelvane::TreeView {
namespace {

TEST(TreeCompareView, CheckBoxActionsCopyTheirStateIntoTheView)
{
    Testing::Comparison comparison("1 F a 1\n1 F b 1", "1 F a 1\n1 F b 2");
    Testing::ItemAccessor contents;
    Testing::ItemLabels labels;
    QWidget window;
    auto* view = new TreeCompareView(&window, QAbstractItemView::SingleSelection, contents, labels);
    view->setInput(comparison.root());
    QAction* hide = view->createHideUnchangedAction(&window);
    QAction* link = view->createLinkTreesAction(&window);
    EXPECT_FALSE(hide->isChecked());
    EXPECT_TRUE(link->isChecked());

    // The view already hides: the action's run finds nothing to change and rebuilds nothing.
    view->setHideUnchanged(true);
    // setHideUnchanged() did not tick the box, so this run ticks it and passes on true, which the
    // view already has. Two rows are still there; the equal pair a would be gone had anything been
    // refreshed.
    hide->trigger();
    EXPECT_TRUE(view->hideUnchanged());
    EXPECT_EQ(view->leftTree()->topLevelItemCount(), 2);
    // The run above left the box ticked, so this one clears it and the flag does change. The row
    // count is 2 either way; only the next run brings it down to 1, the row of b.
    hide->trigger();
    EXPECT_FALSE(view->hideUnchanged());
    EXPECT_EQ(view->leftTree()->topLevelItemCount(), 2);
    hide->trigger();
    EXPECT_EQ(view->leftTree()->topLevelItemCount(), 1);

    // Unlinking clears the right selection; linking again copies the left one across.
    view->leftTree()->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(view->rightTree()->topLevelItem(0)->isSelected());
    link->trigger();
    EXPECT_FALSE(view->linkTrees());
    EXPECT_FALSE(view->rightTree()->topLevelItem(0)->isSelected());
    link->trigger();
    EXPECT_TRUE(view->rightTree()->topLevelItem(0)->isSelected());
    EXPECT_EQ(view->selectionList().size(), 1);
}

} // namespace
} // namespace Kelvane::TreeView
