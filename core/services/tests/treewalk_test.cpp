/*
 * Checks the tree node classes and the generic tree algorithms that work on them through an
 * accessor, which answers for a node's parent and children. The walks, searches, index lookups and
 * common ancestor are tried on one fixed six-node tree, mostly by recording which nodes a search
 * asks about and in what order. Other accessors then change what the same algorithms see: sorted
 * children, nodes compared by value, or a tree cut at a chosen root. The last test feeds selected
 * rows to an AncestorPath, which keeps the earliest or the latest of them in pre-order.
 */
#include <core/services/collections/ancestorpath.h>
#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/services/collections/treenodeaccessor.h>
#include <core/services/collections/treewalk.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace Kelvane::Core {
namespace {

// a { b { d e } c { f } }, so the pre-order is a b d e c f.
class TreeWalkTest : public ::testing::Test
{
protected:
    // The members are declared in pre-order, and that order, not this list, decides when each is
    // initialized. Every parent must come before its children: if d were declared above b, it
    // would be built from an uninitialized pointer.
    TreeWalkTest()
        : a(std::make_unique<TreeNode>(nullptr, QStringLiteral("a")))
        , b(new TreeNode(a.get(), QStringLiteral("b")))
        , d(new TreeNode(b, QStringLiteral("d")))
        , e(new TreeNode(b, QStringLiteral("e")))
        , c(new TreeNode(a.get(), QStringLiteral("c")))
        , f(new TreeNode(c, QStringLiteral("f")))
    { }

    std::vector<TreeNode*> preOrder() const { return {a.get(), b, d, e, c, f}; }

    // A test that matches nothing and records the order in which it was asked.
    auto recorder(std::vector<TreeNode*>& asked) const
    {
        // An empty optional means no match, so the search goes on until it runs out of nodes. The
        // list is captured by reference and must outlive the returned function.
        return [&asked](TreeNode* node) -> std::optional<int> {
            asked.push_back(node);
            return std::nullopt;
        };
    }

    const TreeNodeAccessor& accessor = TreeNodeAccessor::instance();
    std::unique_ptr<TreeNode> a;
    TreeNode* b;
    TreeNode* d;
    TreeNode* e;
    TreeNode* c;
    TreeNode* f;
};

QStringList namesOf(const std::vector<TreeNode*>& nodes)
{
    QStringList names;
    // A null node gets a visible name, so that a failed comparison can still be printed.
    for (const TreeNode* node : nodes)
        names.append(node ? node->name() : QStringLiteral("<none>"));
    return names;
}

TEST(TreeNodeTest, NewNodeIsAppendedAndFoundByExactName)
{
    TreeNode parent(nullptr, QStringLiteral("p"));
    new TreeNode(&parent, QStringLiteral("first"));
    // QString() is a null name. Qt's == treats null and empty strings as equal, so a lookup that
    // tells them apart must also check for null.
    new TreeNode(&parent, QString());
    auto* x = new TreeNode(&parent, QStringLiteral("x"));

    ASSERT_EQ(parent.children().size(), 3u);
    EXPECT_EQ(parent.children()[2].get(), x);
    EXPECT_EQ(x->parent(), &parent);
    EXPECT_EQ(parent.child(QStringLiteral("x")), x);
    EXPECT_EQ(parent.child(QStringLiteral("X")), nullptr);
    EXPECT_EQ(parent.child(QString()), parent.children()[1].get());
    EXPECT_EQ(parent.child(QStringLiteral("")), nullptr) << "an empty name is not a null one";
}

TEST(TreeNodeTest, PathJoinsNamesFromTheRoot)
{
    TreeNode root(nullptr, QStringLiteral("a"));
    auto* middle = new TreeNode(&root, QString());
    auto* leaf = new TreeNode(middle, QStringLiteral("c"));
    EXPECT_EQ(root.path(), QStringLiteral("a"));
    // A null name is written as the word null, here and in the text form. The path is worked out
    // at each call, so renaming the middle node shows in its descendant's path.
    EXPECT_EQ(leaf->path(), QStringLiteral("a->null->c"));
    middle->setName(QStringLiteral("b"));
    EXPECT_EQ(leaf->path(), QStringLiteral("a->b->c"));
}

TEST(TreeNodeTest, TextFormIndentsChildrenAndClosesWithBrace)
{
    TreeNode lone(nullptr, QStringLiteral("n"));
    EXPECT_EQ(lone.toString(), QStringLiteral("n\n"));

    TreeNode root(nullptr, QStringLiteral("r"));
    new TreeNode(&root, QStringLiteral("c"));
    EXPECT_EQ(root.toString(), QStringLiteral("r {\n\tc\n}\n"));

    // The second child has a null name and holds a key-value leaf. The leaf prints like a plain
    // node k with one child v, so each level adds one tab.
    auto* inner = new TreeNode(&root, QString());
    new KeyValueLeaf(inner, QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(root.toString(),
              QStringLiteral("r {\n\tc\n\tnull {\n\t\tk {\n\t\t\tv\n\t\t}\n\t}\n}\n"));
}

TEST(TreeNodeTest, KeyValueLeafHoldsItsValueAsTheNameOfItsChild)
{
    TreeNode parent(nullptr, QStringLiteral("p"));
    auto* leaf = new KeyValueLeaf(&parent, QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(leaf->name(), QStringLiteral("k"));
    EXPECT_EQ(leaf->value(), QStringLiteral("v"));
    // Setting a value must leave exactly one child, now named w, and must not add a second one
    // beside v.
    leaf->setValue(QStringLiteral("w"));
    ASSERT_EQ(leaf->children().size(), 1u);
    EXPECT_EQ(leaf->children()[0]->name(), QStringLiteral("w"));
    EXPECT_EQ(leaf->children()[0]->parent(), leaf);
    ASSERT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(parent.children()[0].get(), leaf);
    EXPECT_EQ(leaf->toString(), QStringLiteral("k {\n\tw\n}\n"));
}

TEST_F(TreeWalkTest, WalksAndSubtreeSearchesFollowPreOrderBothWays)
{
    std::vector<TreeNode*> visited;
    TreeWalk::walkTree(a.get(), accessor, [&](TreeNode* node) { visited.push_back(node); });
    EXPECT_EQ(visited, preOrder());

    // The recorder never matches, so the search covers the whole subtree, starting with its root.
    std::vector<TreeNode*> forward;
    EXPECT_FALSE(TreeWalk::findInSubtree(a.get(), accessor, recorder(forward)));
    EXPECT_EQ(forward, preOrder());

    // Backwards is the exact reverse of pre-order, f c e d b a: the last child comes first, and a
    // node is tested after its descendants.
    std::vector<TreeNode*> backward;
    EXPECT_FALSE(TreeWalk::findInSubtreeInDirection(a.get(), accessor, recorder(backward), false));
    std::vector<TreeNode*> reversed = preOrder();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(backward, reversed);

    // A plain children function serves as well as an accessor.
    const auto children = [this](TreeNode* node) {
        return accessor.children(node);
    };
    // Here the test returns a pointer, and null means no match. The search gives back what the
    // test returned, not simply the node it stopped at.
    const auto isE = [this](TreeNode* node) {
        return node == e ? node : nullptr;
    };
    EXPECT_EQ(TreeWalk::findInSubtree(a.get(), children, isE), e);
}

TEST_F(TreeWalkTest, NextAndPreviousStepThroughPreOrderWithoutTestingTheStart)
{
    // This test accepts whatever it is asked about, so each call moves on by exactly one node. If
    // the start were tested too, the call would return it again and the loops below would never
    // end.
    const auto any = [](TreeNode* node) -> TreeNode* {
        return node;
    };
    std::vector<TreeNode*> stepped {a.get()};
    while (TreeNode* next = TreeWalk::findNext(stepped.back(), accessor, any))
        stepped.push_back(next);
    EXPECT_EQ(namesOf(stepped), namesOf(preOrder()));

    std::vector<TreeNode*> back {f};
    while (TreeNode* previous = TreeWalk::findInDirection(back.back(), accessor, any, false))
        back.push_back(previous);
    std::vector<TreeNode*> reversed = preOrder();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(namesOf(back), namesOf(reversed));

    // f is last in pre-order and a is first, so there is no candidate on that side and the test
    // function is not called at all.
    std::vector<TreeNode*> asked;
    EXPECT_FALSE(TreeWalk::findNext(f, accessor, recorder(asked)));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(TreeWalk::findPrevious(a.get(), accessor, recorder(asked)));
    EXPECT_TRUE(asked.empty());
}

TEST_F(TreeWalkTest, PreviousTestsTheSiblingsDescendantsBeforeTheSibling)
{
    std::vector<TreeNode*> asked;
    // From c the search goes back into b's subtree at its far end: e, d, then b itself, and the
    // parent a last.
    TreeWalk::findPrevious(c, accessor, recorder(asked));
    EXPECT_EQ(namesOf(asked), namesOf({e, d, b, a.get()}));

    asked.clear();
    // findNext enters b's own children before going on to c. findAfterSubtree, from the same
    // start, skips d and e.
    TreeWalk::findNext(b, accessor, recorder(asked));
    EXPECT_EQ(namesOf(asked), namesOf({d, e, c, f}));

    asked.clear();
    TreeWalk::findAfterSubtree(b, accessor, recorder(asked));
    EXPECT_EQ(namesOf(asked), namesOf({c, f}));
}

TEST_F(TreeWalkTest, PreOrderIndexAndNodeAtIndexAreInverse)
{
    TreeNode stranger(nullptr, QStringLiteral("s"));
    EXPECT_EQ(TreeWalk::preOrderIndex(a.get(), accessor, a.get()), 0);
    EXPECT_EQ(TreeWalk::preOrderIndex(a.get(), accessor, b), 1);
    EXPECT_EQ(TreeWalk::preOrderIndex(a.get(), accessor, d), 2);
    // The indexes are a 0, b 1, d 2, e 3, c 4, f 5. The subtree of b has three nodes, which puts c
    // at 1 + 3 = 4.
    EXPECT_EQ(TreeWalk::preOrderIndex(a.get(), accessor, c), 1 + 3) << "1 + size of b's subtree";
    EXPECT_EQ(TreeWalk::preOrderIndex(a.get(), accessor, &stranger), -1);
    // The index is relative to the given root. c is in the same tree but outside b's subtree, so
    // it counts as not found.
    EXPECT_EQ(TreeWalk::preOrderIndex(b, accessor, c), -1);

    for (TreeNode* node : preOrder()) {
        SCOPED_TRACE(node->name().toStdString());
        const int index = TreeWalk::preOrderIndex(a.get(), accessor, node);
        EXPECT_EQ(TreeWalk::nodeAtPreOrderIndex(a.get(), accessor, index), node);
    }
    // Six nodes use the indexes 0 to 5. An index past the end gives null, while a negative one is
    // an error and throws.
    EXPECT_EQ(TreeWalk::nodeAtPreOrderIndex(a.get(), accessor, 6), nullptr);
    EXPECT_THROW(TreeWalk::nodeAtPreOrderIndex(a.get(), accessor, -1), UncheckedFailure);
}

TEST_F(TreeWalkTest, CommonAncestorIsTheDeepestSharedNode)
{
    TreeNode otherRoot(nullptr, QStringLiteral("o"));
    // This node has the same name as d but belongs to another tree, so a match by name would give
    // a wrong answer.
    auto* otherChild = new TreeNode(&otherRoot, QStringLiteral("d"));
    struct Case
    {
        const char* name;
        TreeNode* first;
        TreeNode* second;
        TreeNode* expected;
    };
    // A node counts as its own ancestor, so b and its child e meet at b. d and f have different
    // parents, b and c, and meet at a.
    const Case cases[] = {
        {"same node", e, e, e},
        {"node and descendant", b, e, b},
        {"siblings", d, e, b},
        {"cousins", d, f, a.get()},
        {"different roots", d, otherChild, nullptr},
        {"absent node", nullptr, d, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TreeWalk::commonAncestor(test.first, test.second, accessor), test.expected);
    }
}

TEST(TreeNodeAccessorTest, SortedChildrenFollowCodeUnitsAndKeepEqualNamesInOrder)
{
    TreeNode parent(nullptr, QStringLiteral("p"));
    // The children are added out of order on purpose. By code unit B (66) comes before a (97) and
    // b (98), and the prefix a comes before ab. The two nodes named a must keep the order in which
    // they were added.
    auto* lowerB = new TreeNode(&parent, QStringLiteral("b"));
    auto* upperB = new TreeNode(&parent, QStringLiteral("B"));
    auto* firstA = new TreeNode(&parent, QStringLiteral("a"));
    auto* secondA = new TreeNode(&parent, QStringLiteral("a"));
    auto* prefix = new TreeNode(&parent, QStringLiteral("ab"));

    const SortedTreeNodeAccessor sorted;
    const std::vector<TreeNode*> expected {upperB, firstA, secondA, prefix, lowerB};
    EXPECT_EQ(sorted.children(&parent), expected);
    // The index depends on the accessor: b is last when sorted but is the first child in stored
    // order.
    EXPECT_EQ(sorted.indexOfChild(&parent, lowerB), 4);
    EXPECT_EQ(TreeNodeAccessor::instance().indexOfChild(&parent, lowerB), 0);
    EXPECT_TRUE(sorted.children(nullptr).empty());
    EXPECT_EQ(sorted.parent(nullptr), nullptr);

    // A null name has no place in the sort order, so a single such child makes the whole call
    // fail.
    new TreeNode(&parent, QString());
    EXPECT_THROW(sorted.children(&parent), UncheckedFailure);
}

// Nodes with a value equality: the base index lookup accepts an equal node.
struct Item
{
    int value;
    std::vector<Item*> kids;
    bool operator==(const Item& other) const { return value == other.value; }
};

class ItemAccessor : public TreeAccessor<Item*>
{
public:
    // The index lookup starts from a known parent and goes down, so no node needs to know its
    // parent here.
    Item* parent(Item*) const override { return nullptr; }
    std::vector<Item*> children(Item* node) const override { return node->kids; }
};

TEST(TreeAccessorTest, IndexOfChildAcceptsTheNodeOrAnEqualOne)
{
    Item one {1, {}};
    Item two {2, {}};
    Item parent {0, {&one, &two}};
    // This object is not among the children but has the same value as the second one, so it is
    // found at index 1.
    Item equalToTwo {2, {}};
    Item three {3, {}};
    const ItemAccessor accessor;
    EXPECT_EQ(accessor.indexOfChild(&parent, &two), 1);
    EXPECT_EQ(accessor.indexOfChild(&parent, &equalToTwo), 1);
    EXPECT_EQ(accessor.indexOfChild(&parent, &three), -1);
}

TEST_F(TreeWalkTest, RootedAccessorCutsTheTreeAtItsRoot)
{
    RootedAccessor<TreeNode*> rooted(accessor);
    // From here b has no parent as far as the algorithms can see. Searches that climb stop there,
    // although the real tree goes on to a and c.
    rooted.setRoot(b);
    EXPECT_EQ(rooted.parent(b), nullptr);
    EXPECT_EQ(rooted.parent(d), b);
    const auto any = [](TreeNode* node) -> TreeNode* {
        return node;
    };
    EXPECT_EQ(TreeWalk::findNext(d, rooted, any), e);
    EXPECT_EQ(TreeWalk::findNext(e, rooted, any), nullptr) << "c lies outside the cut tree";
    EXPECT_EQ(TreeWalk::commonAncestor(d, e, rooted), b);
}

TEST(AncestorPathTest, SelectionFeedKeepsTheFirstOrTheLastRow)
{
    // Ten rows in pre-order: 0 { 1 { 2 3 } 4 { 5 { 6 } 7 } 8 9 }.
    std::vector<TreeNode*> rows;
    auto root = std::make_unique<TreeNode>(nullptr, QStringLiteral("0"));
    rows.push_back(root.get());
    // A row's name is its index: the size is read before the new row is appended, so the first
    // call names its node 1. The parent row must already exist.
    const auto add = [&rows](int parentRow) {
        rows.push_back(
            new TreeNode(rows[static_cast<std::size_t>(parentRow)], QString::number(rows.size())));
    };
    // Rows are appended in pre-order, so comparing two indexes tells which node comes first. The
    // comma operator keeps the calls in left-to-right order.
    add(0), add(1), add(1), add(0), add(4), add(5), add(4), add(0), add(0);

    // The preference is set before any row is fed, because setting it clears the node already
    // held.
    const auto feed = [&](bool preferEarlier, std::initializer_list<int> selected) {
        AncestorPath<TreeNode*> path(TreeNodeAccessor::instance());
        path.setPreferEarlier(preferEarlier);
        for (const int row : selected)
            path.update(rows[static_cast<std::size_t>(row)]);
        return path.node()->name();
    };
    // Earliest: 5 is held, 2 comes before it and replaces it, 7 does not. Latest: 5 is held, 2 is
    // ignored, 7 comes after it and replaces it.
    EXPECT_EQ(feed(true, {5, 2, 7}), QStringLiteral("2"));
    EXPECT_EQ(feed(false, {5, 2, 7}), QStringLiteral("7"));
    // In pre-order an ancestor comes before its descendants, so 5 replaces 6 when the earliest is
    // wanted. When the latest is wanted, neither 5 nor 3 comes after 6.
    EXPECT_EQ(feed(true, {6, 5, 9}), QStringLiteral("5")) << "an ancestor precedes";
    EXPECT_EQ(feed(false, {6, 5, 3}), QStringLiteral("6")) << "a descendant does not";

    AncestorPath<TreeNode*> path(TreeNodeAccessor::instance());
    path.setNode(rows[6]);
    // The question is whether the argument comes before the held row 6, not the reverse. Null
    // comes before everything, row 4 is an ancestor and row 3 lies in an earlier branch. The held
    // row itself, a later row and a node of another tree do not qualify.
    EXPECT_TRUE(path.precedes(nullptr));
    EXPECT_TRUE(path.precedes(rows[4]));
    EXPECT_TRUE(path.precedes(rows[3]));
    EXPECT_FALSE(path.precedes(rows[6]));
    EXPECT_FALSE(path.precedes(rows[7]));
    TreeNode stranger(nullptr, QStringLiteral("s"));
    EXPECT_FALSE(path.precedes(&stranger));

    path.setPreferEarlier(true);
    EXPECT_EQ(path.node(), nullptr);
    path.update(rows[8]);
    // Null counts as coming before row 8, so it replaces it like any earlier node would.
    path.update(nullptr);
    EXPECT_EQ(path.node(), nullptr) << "an absent node clears the choice of the earliest";
}

} // namespace
} // namespace Kelvane::Core
