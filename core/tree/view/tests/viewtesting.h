/*
 * Supplies the data side of the view tests: item trees parsed from short text fixtures, and the
 * glue that lets the views and the pair tree read them. An Element wraps the address of an Item,
 * so the accessor and the labels just unwrap it and follow its fields. Comparison parses two such
 * trees and pairs them, after which root() serves as a view's input and node() finds pairs by
 * name. Two helpers read back the rows a tree widget has on show, for comparison with expected
 * lists.
 */
#pragma once

#include <core/compare/itemmatcher.h>
#include <core/services/collections/treeaccessor.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/pairs/pairtreemodel.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/treelabelprovider.h>

#include <QStringList>
#include <QTreeWidgetItem>

#include <deque>
#include <memory>
#include <stdexcept>

namespace Kelvane::TreeView::Testing {

using Tree::Element;

/// One element of a test tree: name, group key ("D" or "F"), content token.
struct Item
{
    QString name;
    QString key;
    QString content;
    const Item* parent = nullptr;
    std::vector<const Item*> children;
};

/// A tree of Items read from lines "depth key name content" in pre-order (root implied).
class ItemTree
{
public:
    // Keeps in path the chain of ancestors ending at the last item read, with the root at index 0.
    // A line of depth d first cuts the chain to d entries, so its parent is the last one left:
    // after an item at depth 4, a line of depth 1 cuts the chain from five entries to the root
    // alone.
    explicit ItemTree(const char* text)
    {
        m_items.push_back(Item {QStringLiteral("/"), QStringLiteral("D"), {}, nullptr, {}});
        std::vector<Item*> path {&m_items.front()};
        for (const QString& raw : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            const QStringList parts = line.split(QLatin1Char(' '));
            const auto depth = static_cast<std::size_t>(parts[0].toInt());
            // Rejects a depth that skips a level, such as 2 on the first line, where path holds
            // just the root. A depth that is not a number reads as 0 and fails too.
            if (parts.size() != 4 || depth < 1 || depth > path.size())
                throw std::invalid_argument("bad test line");
            path.resize(depth);
            m_items.push_back(Item {parts[2], parts[1], parts[3], path.back(), {}});
            path.back()->children.push_back(&m_items.back());
            path.push_back(&m_items.back());
        }
    }
    Element root() const { return Element::of(&m_items.front()); }
    /// The first item of that name, in pre-order.
    Element find(const QString& name) const
    {
        for (const Item& item : m_items) {
            if (item.name == name)
                return Element::of(&item);
        }
        return {};
    }

private:
    // A deque keeps its elements in place when it grows at the end. Parents, children and Elements
    // hold addresses into it, which a growing vector would invalidate.
    std::deque<Item> m_items;
};

inline const Item* itemOf(Element element)
{
    return element.as<Item>();
}

class ItemAccessor : public Core::TreeAccessor<Element>
{
public:
    Element parent(Element element) const override
    {
        const Item* item = itemOf(element);
        return item && item->parent ? Element::of(item->parent) : Element();
    }
    std::vector<Element> children(Element element) const override
    {
        std::vector<Element> result;
        if (const Item* item = itemOf(element)) {
            for (const Item* kid : item->children)
                result.push_back(Element::of(kid));
        }
        return result;
    }
};

class ItemLabels : public TreeLabelProvider
{
public:
    QString text(Element element) const override
    {
        const Item* item = itemOf(element);
        return item ? item->name : QString();
    }
};

/// Two item trees paired by group (folders, then files) and names, files equal by content.
class Comparison
{
public:
    Comparison(const char* left, const char* right)
        : m_left(left)
        , m_right(right)
    {
        // The order of the groups puts folders ahead of files, and their keys must be the ones
        // Keys returns for the items.
        m_tree = std::make_unique<Tree::PairTree>(
            m_left.root(), m_right.root(), m_children,
            std::vector<Tree::PairTree::GroupEntry> {{QStringLiteral("D"), &m_byName},
                                                     {QStringLiteral("F"), &m_byName}},
            m_keys, m_contents);
        m_tree->build();
        m_tree->finish();
    }

    Tree::PairNode* root() const { return m_tree->root(); }
    const ItemTree& left() const { return m_left; }
    const ItemTree& right() const { return m_right; }
    /// The pair node whose left (or, without one, right) element has that name.
    Tree::PairNode* node(const QString& name) const
    {
        for (Tree::PairNode* node : Tree::PairNode::allNodes(root())) {
            // A pair goes by its left name whenever it has a left element: for p paired with q,
            // asking for p finds it and asking for q gives null.
            const Item* item = itemOf(node->left() ? node->left() : node->right());
            if (item && item->name == name && node != root())
                return node;
        }
        return nullptr;
    }

private:
    class Children : public Tree::ChildrenFunction
    {
    public:
        std::vector<Element> children(Element element) const override
        {
            return ItemAccessor().children(element);
        }
    };
    class Keys : public Tree::GroupKeyFunction
    {
    public:
        QString key(Element element) const override { return itemOf(element)->key; }
    };
    class Contents : public Tree::ContentEquality
    {
    public:
        bool equal(Element a, Element b) const override
        {
            return itemOf(a)->content == itemOf(b)->content;
        }
    };
    class Names : public Compare::ItemMatcher<Element>
    {
    public:
        bool equal(const Element& a, const Element& b) const override
        {
            return itemOf(a)->name == itemOf(b)->name;
        }
    };

    ItemTree m_left;
    ItemTree m_right;
    Children m_children;
    Keys m_keys;
    Contents m_contents;
    Names m_names;
    // Built from m_names, so it has to be declared after it. m_tree comes last and is therefore
    // destroyed before the matchers and functions it was given.
    Tree::NodeMatcherRun m_byName {m_names};
    std::unique_ptr<Tree::PairTree> m_tree;
};

/// The rows a user can see (scrolling aside): the top level and the children of expanded
/// rows, recursively.
inline QList<QTreeWidgetItem*> visibleRows(const QTreeWidget& tree)
{
    QList<QTreeWidgetItem*> rows;
    std::vector<QTreeWidgetItem*> stack;
    // Rows are pushed from last to first, so the stack hands them out from top to bottom. Children
    // of a closed row are not pushed, even if they are expanded themselves.
    for (int i = tree.topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(tree.topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* row = stack.back();
        stack.pop_back();
        rows.append(row);
        if (row->isExpanded()) {
            for (int i = row->childCount() - 1; i >= 0; --i)
                stack.push_back(row->child(i));
        }
    }
    return rows;
}

/// The visible rows' texts, padding and empty rows as "".
inline QStringList visibleTexts(const QTreeWidget& tree)
{
    QStringList texts;
    for (QTreeWidgetItem* row : visibleRows(tree))
        texts.append(row->text(0));
    return texts;
}

} // namespace Kelvane::TreeView::Testing
