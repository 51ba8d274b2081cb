/*
 * Checks the accessor that lets the generic tree walks run over a QTreeWidget, where a node is
 * either the tree itself or one of its items. The fixture builds a small tree with two top-level
 * items; the tests ask for parents, children and indexes directly, or follow findNext from node to
 * node to see the order of a walk. Expansion matters here, because items below a collapsed item
 * are not visited.
 */
#include <core/ui/actions/widgettreeaccessor.h>

#include <core/services/collections/treewalk.h>
#include <core/services/failures/failures.h>

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <optional>

namespace Kelvane::Ui {
namespace {

using Node = WidgetTreeNode;

class WidgetTreeAccessorTest : public ::testing::Test
{
protected:
    WidgetTreeAccessorTest()
    {
        // a (expanded) > a1, a2 (collapsed) > a2x; b
        a = new QTreeWidgetItem(&tree, {QStringLiteral("a")});
        a1 = new QTreeWidgetItem(a, {QStringLiteral("a1")});
        a2 = new QTreeWidgetItem(a, {QStringLiteral("a2")});
        a2x = new QTreeWidgetItem(a2, {QStringLiteral("a2x")});
        b = new QTreeWidgetItem(&tree, {QStringLiteral("b")});
        a->setExpanded(true);
    }

    /// The names of the nodes after `from` in pre-order, as the walks see them.
    QStringList namesAfter(Node from) const
    {
        QStringList names;
        // The predicate accepts every node, so each call gives the very next one, and the walk
        // ends when nothing is found. The start itself is not listed.
        for (Node current = from;;) {
            const std::optional<Node> next = Core::TreeWalk::findNext(
                current, accessor, [](Node node) { return std::optional<Node>(node); });
            if (!next)
                return names;
            names.append(next->item->text(0));
            current = *next;
        }
    }

    const WidgetTreeAccessor& accessor = WidgetTreeAccessor::instance();
    QTreeWidget tree;
    // The tree owns its items and deletes them, so these pointers are never deleted here.
    QTreeWidgetItem* a;
    QTreeWidgetItem* a1;
    QTreeWidgetItem* a2;
    QTreeWidgetItem* a2x;
    QTreeWidgetItem* b;
};

TEST_F(WidgetTreeAccessorTest, ParentsLeadUpToTheTree)
{
    EXPECT_EQ(accessor.parent(Node::ofItem(a2x)), Node::ofItem(a2));
    EXPECT_EQ(accessor.parent(Node::ofItem(a)), Node::ofTree(&tree));
    EXPECT_TRUE(accessor.parent(Node::ofTree(&tree)).isAbsent());
    EXPECT_EQ(accessor.indexOfChild(Node::ofItem(a), Node::ofItem(a2)), 1);
    EXPECT_EQ(accessor.indexOfChild(Node::ofTree(&tree), Node::ofItem(b)), 1);
    // a2 lies below a, not directly below the tree.
    EXPECT_EQ(accessor.indexOfChild(Node::ofTree(&tree), Node::ofItem(a2)), -1);
}

TEST_F(WidgetTreeAccessorTest, WalksFollowTheVisibleRows)
{
    EXPECT_TRUE(accessor.children(Node::ofItem(a2)).empty()) << "a collapsed item hides its items";
    EXPECT_EQ(namesAfter(Node::ofTree(&tree)),
              QStringList({QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("a2"),
                           QStringLiteral("b")}));
    a2->setExpanded(true);
    // From a1 the walk takes the sibling a2, goes down to a2x, and then climbs past a to b.
    EXPECT_EQ(namesAfter(Node::ofItem(a1)),
              QStringList({QStringLiteral("a2"), QStringLiteral("a2x"), QStringLiteral("b")}));
}

TEST_F(WidgetTreeAccessorTest, RefusesTheAbsentNode)
{
    EXPECT_THROW(accessor.parent(Node()), Core::IllegalArgument);
    EXPECT_THROW(accessor.children(Node()), Core::IllegalArgument);
    EXPECT_THROW(accessor.indexOfChild(Node::ofTree(&tree), Node()), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::Ui
