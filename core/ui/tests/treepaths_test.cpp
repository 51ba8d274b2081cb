/*
 * Checks how tree items are collected and collapsed, using small trees written as text. A test
 * builds a tree, opens some items in the view and compares the names that TreePaths returns, order
 * included. What counts as reachable depends on the view's expanded state, not on the model alone:
 * an item under a collapsed parent is left out. The fixture's model and view are shared by its
 * helpers, so each build replaces the tree before it.
 */
#include "uitestsupport.h"

#include <core/ui/actions/treepaths.h>

#include <tests/support/qtprinters.h>

#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

/// A tree from a nested description: "a(b c(d)) e" has the top-level items a and e, a with
/// the children b and c, and c with the child d.
class TreePathsTest : public Testing::UiTest
{
protected:
    // Reads the text character by character and keeps a stack of open parents, with the innermost
    // last. In "a(b c)" the opening parenthesis adds a to the root and pushes it, the space adds b
    // under a, and the closing one adds c and pops a. Parentheses have to be balanced, and each
    // opening one has to follow a name directly.
    void build(const QString& description)
    {
        model.clear();
        QList<QStandardItem*> parents {model.invisibleRootItem()};
        QString name;
        // Adds the collected name under the innermost parent. The name is empty when a separator
        // follows a closing parenthesis, as in "a(b) e", and then nothing is added.
        const auto flush = [&] {
            if (name.isEmpty())
                return;
            parents.last()->appendRow(new QStandardItem(name));
            name.clear();
        };
        for (const QChar character : description) {
            if (character == QLatin1Char('(')) {
                // The name has to become an item first, because the last child of the current
                // parent is taken as the new parent.
                flush();
                QStandardItem* holder = parents.last();
                parents << holder->child(holder->rowCount() - 1);
            } else if (character == QLatin1Char(')')) {
                // The last name inside the parentheses still belongs to the parent that is popped
                // next.
                flush();
                parents.removeLast();
            } else if (character == QLatin1Char(' ')) {
                flush();
            } else {
                name += character;
            }
        }
        // A name at the very end has no separator after it to add it.
        flush();
        view.setModel(&model);
    }

    // Searches all levels and takes the first match, so the names in a tree should differ. An
    // unknown name gives an invalid index.
    QModelIndex item(const QString& name) const
    {
        const QList<QStandardItem*> found
            = model.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first()->index();
    }

    static QStringList namesOf(const QModelIndexList& items)
    {
        QStringList names;
        for (const QModelIndex& index : items)
            names << index.data().toString();
        return names;
    }

    QStringList expandable() const { return namesOf(TreePaths::collectExpandable(view)); }

    // Turns "a f" into a list of two names, to keep the expected values short.
    static QStringList names(const char* list)
    {
        return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    // Declared before the view, so it is destroyed after it.
    QStandardItemModel model;
    QTreeView view;
};

TEST_F(TreePathsTest, CollectsTheCollapsedItemsOnTheFrontierThatHaveChildren)
{
    build(QStringLiteral("a(b c(d)) e f(g)"));
    // The item c has a child too but is hidden under the collapsed a, so it is not returned.
    EXPECT_EQ(expandable(), names("a f")) << "e has no children";

    view.expand(item(QStringLiteral("a")));
    EXPECT_EQ(expandable(), names("c f")) << "an expanded item is never returned itself";

    view.expand(item(QStringLiteral("c")));
    view.expand(item(QStringLiteral("f")));
    EXPECT_TRUE(expandable().isEmpty());

    build(QString());
    EXPECT_TRUE(expandable().isEmpty()) << "an empty tree";
}

TEST_F(TreePathsTest, OpensAWholeTreeLevelByLevel)
{
    build(QStringLiteral("a(b(c(d)) e(f)) g(h)"));
    int passes = 0;
    // Each pass opens all that can be reached and so uncovers the next level: a and g, then b and
    // e, then c. The fourth collection is empty, which ends the loop after 3 passes.
    for (QModelIndexList next = TreePaths::collectExpandable(view); !next.isEmpty();
         next = TreePaths::collectExpandable(view)) {
        // Expanding changes only the view and not the model, so the indexes collected before stay
        // valid during the loop.
        for (const QModelIndex& index : next)
            view.expand(index);
        ++passes;
    }
    EXPECT_EQ(passes, 3);
    for (const char* name : {"a", "b", "c", "e", "g"})
        EXPECT_TRUE(view.isExpanded(item(QString::fromLatin1(name)))) << name;
}

/// Accepts every collapsed item whose name is in its list.
class NamedPredicate : public ItemPredicate
{
public:
    explicit NamedPredicate(QStringList names)
        : m_names(std::move(names))
    { }
    bool test(const QTreeView&, const QModelIndex& item) const override
    {
        return m_names.contains(item.data().toString());
    }

private:
    QStringList m_names;
};

TEST_F(TreePathsTest, TestsOnlyTheReachableCollapsedItems)
{
    build(QStringLiteral("a(b c(d)) e"));
    view.expand(item(QStringLiteral("a")));
    // Names a and d on purpose, although neither may be offered to the predicate. The items b and
    // e are accepted without having children, unlike in collectExpandable.
    const NamedPredicate predicate(names("a b d e"));
    EXPECT_EQ(namesOf(TreePaths::collectTreeItems(predicate, view)), names("b e"))
        << "a is expanded and d is hidden";

    QModelIndexList list;
    // This form starts at a given item and fills the caller's list. Since a is expanded, the
    // search goes on below it and finds c.
    TreePaths::collectExpandable(view, item(QStringLiteral("a")), list);
    EXPECT_EQ(namesOf(list), names("c"));
}

TEST_F(TreePathsTest, CollapsesSubtreesBottomUp)
{
    build(QStringLiteral("a(b(c(d)) e(f)) g(h)"));
    view.expandAll();
    TreePaths::collapseSubtree(view, item(QStringLiteral("a")));
    for (const char* name : {"a", "b", "c", "e"})
        EXPECT_FALSE(view.isExpanded(item(QString::fromLatin1(name)))) << name;
    // A neighbour outside the subtree keeps its state.
    EXPECT_TRUE(view.isExpanded(item(QStringLiteral("g"))));

    // Reopens only a. Had the collapse stopped at a itself, b would still be open and c would
    // appear in place of b.
    view.expand(item(QStringLiteral("a")));
    EXPECT_EQ(expandable(), names("b e")) << "the children of a reopened item are collapsed";

    TreePaths::collapseAll(view);
    // With all collapsed, only the top level can be reached, and both of its items have children.
    EXPECT_EQ(expandable(), names("a g"));
}

} // namespace
} // namespace Kelvane::Ui
