/*
 * Tests a view of one tree over a small in-memory item tree. Rows are made only when a parent
 * opens, so expansion, selection and search are addressed by element or position and have to cope
 * with elements that have no row yet. Every test starts from a fresh fixture with its input
 * already set and only the top level showing. It then drives the view through its own methods, the
 * tree widget's rows or key presses, and reads the outcome from visible texts, selection or
 * signals.
 */
#include "viewtesting.h"

#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/simpletreeview.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <tests/support/qtprinters.h>

namespace Kelvane::TreeView {
namespace {

using Testing::ItemTree;
using Testing::visibleTexts;
using Tree::Element;

class SimpleViewTest : public testing::Test
{
protected:
    SimpleViewTest()
        : items("1 D a -\n2 D b -\n3 D c -\n4 F leaf 1\n1 F top 1")
        , view(nullptr, QAbstractItemView::ExtendedSelection, accessor, labels)
    {
        view.setInput(items.root());
    }

    // The view comes last because its constructor uses accessor and labels, and members are built
    // in declaration order. It is also destroyed first, while the items behind its elements still
    // exist.
    ItemTree items;
    Testing::ItemAccessor accessor;
    Testing::ItemLabels labels;
    SimpleTreeView view;
};

TEST_F(SimpleViewTest, ShowsTheInputsChildrenLazily)
{
    EXPECT_EQ(visibleTexts(*view.tree()),
              (QStringList {QStringLiteral("a"), QStringLiteral("top")}));
    EXPECT_EQ(view.rowOf(items.find(QStringLiteral("b"))), nullptr);
    QSignalSpy expansions(&view, &SimpleTreeView::expanded);
    view.tree()->topLevelItem(0)->setExpanded(true); // as the user's click
    EXPECT_NE(view.rowOf(items.find(QStringLiteral("b"))), nullptr);
    ASSERT_EQ(expansions.size(), 1);
    EXPECT_EQ(expansions.front().front().value<Element>(), items.find(QStringLiteral("a")));

    ItemTree empty("");
    view.setInput(empty.root());
    EXPECT_EQ(view.tree()->topLevelItemCount(), 0);
}

TEST_F(SimpleViewTest, SelectionOfRowsNotMadeYet)
{
    const Element c = items.find(QStringLiteral("c"));
    // c lies under the closed folders a and b, so it has no row and drops out of the selection;
    // only top is kept.
    view.setSelection({c, items.find(QStringLiteral("top"))});
    EXPECT_EQ(view.selectionList(), (QList<Element> {items.find(QStringLiteral("top"))}));
    view.expandTo(c);
    EXPECT_TRUE(view.isExpanded(items.find(QStringLiteral("b"))));
    EXPECT_FALSE(view.isExpanded(c));
    view.setSelection({c});
    EXPECT_EQ(view.selectionList(), (QList<Element> {c}));
}

TEST_F(SimpleViewTest, ExpandAllOpensEveryLevelAndCollapseAllClosesThem)
{
    view.expandAll();
    EXPECT_EQ(visibleTexts(*view.tree()),
              (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                            QStringLiteral("leaf"), QStringLiteral("top")}));
    view.collapseAll();
    EXPECT_EQ(visibleTexts(*view.tree()),
              (QStringList {QStringLiteral("a"), QStringLiteral("top")}));
}

TEST_F(SimpleViewTest, Find)
{
    SimpleTreeFindTarget& find = view.findTarget();
    // Positions count from 1 in pre-order over the whole tree: a 1, b 2, c 3, leaf 4, top 5. The
    // search reaches leaf although nothing was expanded.
    const int leaf = find.find(QRegularExpression(QStringLiteral("ea")), true, 0);
    EXPECT_EQ(leaf, 4);
    EXPECT_EQ(find.currentText(), QStringLiteral("leaf"));
    // Backward from 4, the first one-character name is c at 3.
    EXPECT_EQ(find.find(QRegularExpression(QStringLiteral("^.$")), false, leaf), 3);
    EXPECT_EQ(find.currentText(), QStringLiteral("c"));
    EXPECT_EQ(find.find(QRegularExpression(QStringLiteral("nothing")), true, 0), -1);
    EXPECT_EQ(find.currentIndex(), -1);
    EXPECT_EQ(find.currentText(), QStringLiteral("(no selection)"));
}

TEST_F(SimpleViewTest, KeysActOnlyInTheView)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    view.setParent(&window);
    layout->addWidget(&view);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    view.createExpandAllAction(&window);
    view.createCollapseAllAction(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_FALSE(view.isExpanded(items.find(QStringLiteral("a"))));
    view.tree()->setFocus();
    QTest::keyClick(view.tree(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_TRUE(view.isExpanded(items.find(QStringLiteral("b"))));
    QTest::keyClick(view.tree(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_FALSE(view.isExpanded(items.find(QStringLiteral("a"))));
    // The view is a member of the fixture, not a heap object, so it must leave the window before
    // the window's destructor deletes its children.
    view.setParent(nullptr);
}

} // namespace
} // namespace Kelvane::TreeView
