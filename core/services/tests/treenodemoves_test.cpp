/*
 * Checks how tree nodes change parents: insertion at the front, removal with a transfer of
 * ownership, and moves of one child or of all children. Each test starts from a fresh small tree,
 * makes its moves, then compares child order, parent pointers or the text form. Refused moves must
 * throw IllegalArgument, and the tests look at the tree afterwards to see that it kept its shape.
 */
#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Core {
namespace {

// The children's names joined by ",".
QString namesOf(const TreeNode& node)
{
    QStringList names;
    for (const auto& kid : node.children())
        names.append(kid->name());
    return names.join(QLatin1Char(','));
}

// root { a { x } b }
class TreeNodeMovesTest : public ::testing::Test
{
protected:
    // The root must stay the first member: members are initialized in the order of declaration,
    // and the nodes below need their parent. It owns the whole tree, so the raw pointers only
    // observe and must not be deleted.
    std::unique_ptr<TreeNode> root = std::make_unique<TreeNode>(nullptr, QStringLiteral("root"));
    TreeNode* a = new TreeNode(root.get(), QStringLiteral("a"));
    TreeNode* x = new TreeNode(a, QStringLiteral("x"));
    TreeNode* b = new TreeNode(root.get(), QStringLiteral("b"));
};

TEST_F(TreeNodeMovesTest, InsertFirstPutsTheChildBeforeTheOthers)
{
    // The returned pointer keeps the node reachable after the unique_ptr has been moved into the
    // tree.
    TreeNode* leaf = root->insertFirst(
        std::make_unique<KeyValueLeaf>(nullptr, QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(namesOf(*root), QStringLiteral("k,a,b"));
    EXPECT_EQ(leaf->parent(), root.get());
    EXPECT_EQ(root->child(QStringLiteral("k")), leaf);
}

TEST_F(TreeNodeMovesTest, InsertFirstRefusesANodeThatHasAParent)
{
    // Setting the parent is enough for a refusal, even though the unique_ptr still holds the node.
    auto claimed = std::make_unique<TreeNode>(nullptr, QStringLiteral("claimed"));
    claimed->setParent(b);
    EXPECT_THROW(root->insertFirst(std::move(claimed)), IllegalArgument);
    EXPECT_THROW(root->insertFirst(nullptr), IllegalArgument);
    EXPECT_EQ(namesOf(*root), QStringLiteral("a,b"));
}

TEST_F(TreeNodeMovesTest, TakeChildHandsOverOwnershipAndKeepsTheOrder)
{
    std::unique_ptr<TreeNode> taken = root->takeChild(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_EQ(namesOf(*root), QStringLiteral("b"));
    EXPECT_EQ(namesOf(*taken), QStringLiteral("x"));
    // By now x sits below the detached a, and it was a grandchild of root before. Only a direct
    // child can be taken.
    EXPECT_THROW(root->takeChild(x), IllegalArgument);
    EXPECT_THROW(root->takeChild(nullptr), IllegalArgument);
}

TEST_F(TreeNodeMovesTest, MoveChildAppendsBelowTheNewParent)
{
    a->moveChild(x, *b);
    EXPECT_TRUE(a->children().empty());
    EXPECT_EQ(namesOf(*b), QStringLiteral("x"));
    EXPECT_EQ(x->parent(), b);
    // b brings its own child along, so the tree becomes a single chain: root, a, b, x.
    root->moveChild(b, *a);
    EXPECT_EQ(root->toString(), QStringLiteral("root {\n\ta {\n\t\tb {\n\t\t\tx\n\t\t}\n\t}\n}\n"));
}

TEST_F(TreeNodeMovesTest, MoveChildRefusesACycleOrAStranger)
{
    // x lies below a, so the move would cut a off from the root and close a loop. Moving a below
    // itself fails for the same reason. In the third call x is a child of a, not of b.
    EXPECT_THROW(root->moveChild(a, *x), IllegalArgument);
    EXPECT_THROW(root->moveChild(a, *a), IllegalArgument);
    EXPECT_THROW(b->moveChild(x, *root), IllegalArgument);
    EXPECT_EQ(namesOf(*root), QStringLiteral("a,b"));
    EXPECT_EQ(x->parent(), a);
}

TEST_F(TreeNodeMovesTest, MoveChildrenAppendsThemAllInOrderAndRefusesACycle)
{
    // With x lifted to the root, the order a, b, x shows whether a refused bulk move has shifted
    // anything.
    a->moveChild(x, *root);
    EXPECT_THROW(root->moveChildren(*a), IllegalArgument);
    EXPECT_THROW(root->moveChildren(*root), IllegalArgument);
    EXPECT_EQ(namesOf(*root), QStringLiteral("a,b,x"));
    // Once b is detached it is no longer below root, so it may receive root's remaining children
    // without making a cycle.
    std::unique_ptr<TreeNode> taken = root->takeChild(b);
    root->moveChildren(*taken);
    EXPECT_TRUE(root->children().empty());
    EXPECT_EQ(namesOf(*taken), QStringLiteral("a,x"));
    EXPECT_EQ(a->parent(), taken.get());
    EXPECT_EQ(x->parent(), taken.get());
    // Putting b back makes root the owner again. The pointers a and x stay valid throughout,
    // because moves relink the nodes and do not copy them.
    root->insertFirst(std::move(taken));
    EXPECT_EQ(root->toString(), QStringLiteral("root {\n\tb {\n\t\ta\n\t\tx\n\t}\n}\n"));
}

} // namespace
} // namespace Kelvane::Core
