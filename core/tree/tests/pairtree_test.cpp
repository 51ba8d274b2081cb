/*
 * Builds pair trees from two small text trees and compares the printed nodes with an expected
 * list. PairTree takes groups with a matcher for each, while PairTreeModel takes one matcher for
 * all children. In both, build() pairs and expands the elements, and finish() must follow before
 * parents show that something below them changed. Some tests set node states by hand and call
 * propagateStates() directly, to pin down which states it may alter. The last test runs the whole
 * course on a very deep chain.
 */
#include "pairtesting.h"

#include <core/services/failures/failures.h>
#include <core/tree/pairs/pairtreemodel.h>

#include <gtest/gtest.h>

#include <tests/support/qtprinters.h>

namespace Kelvane::Tree {
namespace {

using Compare::DiffKind;
using Testing::InputChildren;
using Testing::InputContents;
using Testing::InputKeys;
using Testing::InputTree;
using Testing::NameMatcher;
using Testing::printed;

// Blank lines are dropped, so an empty text gives an empty list and thus a tree of the root alone.
QStringList lines(const char* text)
{
    QStringList result;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            result.append(line.trimmed());
    }
    return result;
}

struct GroupedCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Both sides use InputTree's line format, "depth key name content".
    const char* left;
    const char* right;
    /// Group keys in order, separated by blanks; a group not named is left out.
    const char* groups;
    // Uses the format of printed(): depth, state, left name, right name, with "-" for a missing
    // side.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in messages instead
// of its raw bytes.
void PrintTo(const GroupedCase& c, std::ostream* out)
{
    *out << c.name;
}

class GroupedPairing : public testing::TestWithParam<GroupedCase>
{
};

// Every expected tree below is worked out by hand from the pairing rules: groups in list
// order, each by the list differ over names; one-sided groups as one node per child; SAME
// pairs expanded; contents tested; marks propagated.
TEST_P(GroupedPairing, GivesTheTreeWorkedOutByHand)
{
    const GroupedCase& c = GetParam();
    const InputTree left(lines(c.left));
    const InputTree right(lines(c.right));
    InputChildren children;
    InputKeys keys;
    InputContents contents;
    NameMatcher names;
    // One run serves all the groups, which hold plain pointers to it, so it has to live as long as
    // the tree uses them.
    NodeMatcherRun byName(names);
    std::vector<PairTree::GroupEntry> groups;
    for (const QString& group : QString::fromLatin1(c.groups).split(QLatin1Char(' ')))
        groups.emplace_back(group, &byName);
    PairTree tree(left.root(), right.root(), children, groups, keys, contents);
    tree.build();
    tree.finish();
    EXPECT_EQ(printed(tree.root()), lines(c.expected));
}

// In FoldersBeforeFiles, b.txt is first on the left and last on the right, yet "sub" leads the
// result because group D is listed before F. Its c.txt has contents 2 and 3 and is CHANGED, which
// marks "sub" and the root. In GroupNotListedIsLeftOut, the X elements differ but get no nodes, so
// the root stays SAME.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupedPairing,
    testing::Values(
        GroupedCase {"EmptyRootsEqual", "", "", "D F", "0 SAME / /"},
        GroupedCase {"FoldersBeforeFiles", "1 F b.txt 1\n1 D sub x\n2 F c.txt 2",
                     "1 D sub x\n2 F c.txt 3\n1 F b.txt 1", "D F",
                     "0 CONTAINS_CHANGES / /\n1 CONTAINS_CHANGES sub sub\n"
                     "2 CHANGED c.txt c.txt\n1 SAME b.txt b.txt"},
        GroupedCase {"OneSidedGroupsInGroupOrder", "1 B b1 x\n1 B b2 x", "1 A a1 x", "A B",
                     "0 CONTAINS_CHANGES / /\n1 ONE_SIDED - a1\n1 ONE_SIDED b1 -\n"
                     "1 ONE_SIDED b2 -"},
        GroupedCase {"GroupNotListedIsLeftOut", "1 F a 1\n1 X hidden 1\n1 F b 1",
                     "1 F a 1\n1 F b 1\n1 X other 2", "D F", "0 SAME / /\n1 SAME a a\n1 SAME b b"},
        GroupedCase {"ChangedStretchPairedByPosition",
                     "1 D a x\n2 F in 1\n1 D b x\n2 F in 1\n1 D d x\n2 F in 1",
                     "1 D a x\n2 F in 1\n1 D c x\n2 F in 2\n1 D d x\n2 F in 1", "D F",
                     // b and c are a CHANGED pair by position: not expanded, so their
                     // children get no nodes.
                     "0 CONTAINS_CHANGES / /\n1 SAME a a\n2 SAME in in\n1 CHANGED b c\n"
                     "1 SAME d d\n2 SAME in in"},
        GroupedCase {"ChangeThreeLevelsDown", "1 D a x\n2 D b x\n3 D c x\n4 F f 1\n1 F g 1",
                     "1 D a x\n2 D b x\n3 D c x\n4 F f 2\n1 F g 1", "D F",
                     "0 CONTAINS_CHANGES / /\n1 CONTAINS_CHANGES a a\n"
                     "2 CONTAINS_CHANGES b b\n3 CONTAINS_CHANGES c c\n4 CHANGED f f\n"
                     "1 SAME g g"},
        GroupedCase {"OneSidedFolderIsNotExpanded", "1 D only x\n2 F f 1", "", "D F",
                     "0 CONTAINS_CHANGES / /\n1 ONE_SIDED only -"}),
    [](const testing::TestParamInfo<GroupedCase>& caseInfo) { return caseInfo.param.name; });

// Ignores its elements and answers with the flag, so a test can dictate the result of the content
// check.
class ListedContents : public ContentEquality
{
public:
    bool equal(Element, Element) const override { return equalRoots; }
    bool equalRoots = true;
};

TEST(PairTreeModel, RootsWithoutChildrenAreSameOrChanged)
{
    const InputTree left(QStringList {});
    const InputTree right(QStringList {});
    InputChildren children;
    NameMatcher names;
    // With no children to compare, the content check alone decides the root's state, so both of
    // its answers are tried.
    for (const bool equal : {true, false}) {
        SCOPED_TRACE(equal);
        ListedContents contents;
        contents.equalRoots = equal;
        PairTreeModel model(left.root(), right.root(), children, names, contents);
        model.build();
        model.finish();
        ASSERT_EQ(model.root()->childCount(), 0);
        EXPECT_EQ(model.root()->state(), equal ? DiffKind::SAME : DiffKind::CHANGED);
    }
}

TEST(PairTreeModel, OnlySamePairsAreExpanded)
{
    // The names a and d match, which leaves b and c facing each other at the same place. They
    // become one CHANGED pair, and the y below them gets no node.
    const InputTree left(lines("1 F a 1\n2 F x 1\n1 F b 1\n2 F y 1\n1 F d 1\n2 F z 1"));
    const InputTree right(lines("1 F a 1\n2 F x 1\n1 F c 1\n2 F y 1\n1 F d 1\n2 F z 1"));
    InputChildren children;
    InputContents contents;
    NameMatcher names;
    PairTreeModel model(left.root(), right.root(), children, names, contents);
    // Without finish() the marks are not yet carried upwards, so the root is still SAME above a
    // CHANGED pair.
    model.build();
    EXPECT_EQ(printed(model.root()),
              lines("0 SAME / /\n1 SAME a a\n2 SAME x x\n1 CHANGED b c\n1 SAME d d\n"
                    "2 SAME z z"));
    // The root, a and d ask for the children of both sides, and x and z too.
    EXPECT_EQ(children.calls, 10);
}

TEST(PairTreeModel, PropagationIsRepeatableAndFollowsResets)
{
    const InputTree left(lines("1 D a x\n2 D b x\n3 F c 1\n1 F d 1"));
    const InputTree right(lines("1 D a x\n2 D b x\n3 F c 2\n1 F d 1"));
    InputChildren children;
    InputContents contents;
    NameMatcher names;
    PairTreeModel model(left.root(), right.root(), children, names, contents);
    model.build();
    model.finish();
    const QStringList once = printed(model.root());
    // finish() has already set the marks; running the propagation again must leave each line as it
    // was.
    model.root()->propagateStates();
    EXPECT_EQ(printed(model.root()), once);

    // Follows a, then b, down to the leaf c, whose contents 1 and 2 differ.
    PairNode* changed = model.root()->child(0)->child(0)->child(0);
    ASSERT_EQ(changed->state(), DiffKind::CHANGED);
    changed->setState(DiffKind::SAME);
    // With the only change gone, the earlier marks on b, a and the root must be taken back, not
    // just new ones added.
    model.root()->propagateStates();
    EXPECT_EQ(printed(model.root()),
              lines("0 SAME / /\n1 SAME a a\n2 SAME b b\n3 SAME c c\n1 SAME d d"));

    // Marks above a subtree are not taken back by propagating only the subtree, and a
    // changed node inside it marks its own ancestors.
    changed->setState(DiffKind::ONE_SIDED);
    // Starts at a, yet the root is marked as well: the climb from the changed leaf goes on past
    // the node where the propagation began.
    model.root()->child(0)->propagateStates();
    EXPECT_EQ(model.root()->child(0)->state(), DiffKind::CONTAINS_CHANGES);
    EXPECT_EQ(model.root()->state(), DiffKind::CONTAINS_CHANGES);
}

TEST(PairTreeModel, ChangedNodesAreNeverOverwritten)
{
    // The states are set by hand in a mix that shows what propagation may alter: CHANGED and
    // ONE_SIDED stay even with changes below, while SAME and CONTAINS_CHANGES are worked out
    // afresh.
    PairNode root(DiffKind::CHANGED, {}, {});
    PairNode& middle = root.addChild(DiffKind::SAME, {}, {});
    PairNode& inner = middle.addChild(DiffKind::ONE_SIDED, {}, {});
    inner.addChild(DiffKind::CHANGED, {}, {});
    // Starts with a mark that nothing below justifies, so it must fall back to SAME. The
    // references taken earlier must stay valid while this child is added.
    PairNode& sameLeaf = root.addChild(DiffKind::CONTAINS_CHANGES, {}, {});
    root.propagateStates();
    EXPECT_EQ(root.state(), DiffKind::CHANGED);
    EXPECT_EQ(middle.state(), DiffKind::CONTAINS_CHANGES);
    EXPECT_EQ(inner.state(), DiffKind::ONE_SIDED);
    EXPECT_EQ(sameLeaf.state(), DiffKind::SAME);
}

TEST(PairTreeModel, SingleChildMatcherNeedsOneChildOnEachSide)
{
    const InputTree one(lines("1 F a 1"));
    const InputTree two(lines("1 F a 1\n1 F b 1"));
    InputChildren children;
    InputKeys keys;
    InputContents contents;
    SingleChildMatcher single;
    const std::vector<PairTree::GroupEntry> groups {{QStringLiteral("F"), &single}};
    // The same tree on both sides gives exactly one child each, which this matcher pairs.
    PairTree good(one.root(), one.root(), children, groups, keys, contents);
    good.build();
    EXPECT_EQ(printed(good.root()), lines("0 SAME / /\n1 SAME a a"));
    // Here group F has one child on the left and two on the right. The constructor accepts this,
    // and the error comes from build().
    PairTree bad(one.root(), two.root(), children, groups, keys, contents);
    EXPECT_THROW(bad.build(), Core::IllegalArgument);
}

TEST(PairTreeModel, GroupWithoutMatcherIsACallerError)
{
    const InputTree tree(lines("1 F a 1"));
    InputChildren children;
    InputKeys keys;
    InputContents contents;
    // A null matcher also passes the constructor and is refused only by build().
    PairTree model(tree.root(), tree.root(), children, {{QStringLiteral("F"), nullptr}}, keys,
                   contents);
    EXPECT_THROW(model.build(), Core::IllegalArgument);
}

TEST(PairTreeModel, ElementBySide)
{
    // Only the addresses matter, as two distinct identities for the sides.
    int left = 0;
    int right = 0;
    PairNode node(DiffKind::SAME, Element::of(&left), Element::of(&right));
    EXPECT_EQ(node.element(Compare::DiffSide::LEFT), Element::of(&left));
    EXPECT_EQ(node.element(Compare::DiffSide::RIGHT), Element::of(&right));
    // The value 7 is neither side, and it must throw instead of falling through to one of them.
    EXPECT_THROW(node.element(static_cast<Compare::DiffSide>(7)), Core::IllegalArgument);
}

// A chain far deeper than a recursive walk could go on a thread's stack: built, finished,
// propagated, listed and destroyed without recursion.
TEST(PairTreeModel, ChainOfOneHundredThousandLevels)
{
    constexpr int depth = 100000;
    QStringList chain;
    chain.reserve(depth + 1);
    for (int level = 1; level <= depth; ++level)
        chain.append(QStringLiteral("%1 D n x").arg(level));
    // Copied before the leaf is added, so the two chains differ in the leaf's content alone.
    QStringList changedChain = chain;
    chain.append(QStringLiteral("%1 F leaf 1").arg(depth + 1));
    changedChain.append(QStringLiteral("%1 F leaf 2").arg(depth + 1));
    const InputTree left(chain);
    const InputTree right(changedChain);
    InputChildren children;
    InputKeys keys;
    InputContents contents;
    NameMatcher names;
    NodeMatcherRun byName(names);
    // Held by pointer so that the destruction can be made an explicit step at the end.
    auto tree = std::make_unique<PairTree>(
        left.root(), right.root(), children,
        std::vector<PairTree::GroupEntry> {{QStringLiteral("D"), &byName},
                                           {QStringLiteral("F"), &byName}},
        keys, contents);
    tree->build();
    tree->finish();
    // printed() is avoided here: it climbs to the root for each node, which on this chain means
    // about five billion steps.
    const std::vector<PairNode*> nodes = PairNode::allNodes(tree->root());
    // The root, 100000 folders and the leaf make 100002 nodes.
    ASSERT_EQ(nodes.size(), std::size_t(depth + 2));
    // In pre-order the last node of a chain is its deepest, here the leaf with contents 1 and 2.
    EXPECT_EQ(nodes.back()->state(), DiffKind::CHANGED);
    // The bound leaves out the leaf. ASSERT stops at the first wrong node instead of reporting up
    // to 100001 of them.
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        ASSERT_EQ(nodes[i]->state(), DiffKind::CONTAINS_CHANGES) << i;
    nodes.back()->setState(DiffKind::SAME);
    tree->root()->propagateStates();
    EXPECT_EQ(tree->root()->state(), DiffKind::SAME);
    // A chain changed at every level climbs no further than the next changed node.
    for (PairNode* node : nodes)
        node->setState(DiffKind::CHANGED);
    // If each changed node climbed all the way to the root, this would take billions of steps.
    // Stopping at the nearest changed ancestor makes it one step per node.
    tree->root()->propagateStates();
    EXPECT_EQ(nodes[depth / 2]->state(), DiffKind::CHANGED);
    // Destroying the tree is part of the test, and it comes last because the pointers in nodes are
    // invalid afterwards.
    tree.reset();
}

} // namespace
} // namespace Kelvane::Tree
