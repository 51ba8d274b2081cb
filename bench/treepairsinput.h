#pragma once

// Reading and pairing the tree files of the treepairs and treeview tools. A file holds one
// node per line in pre-order, the root implied: depth (1 for the root's children), D (folder)
// or F (file), the name (no blanks), a content token, separated by single blanks.

#include <core/compare/itemmatcher.h>
#include <core/tree/pairs/pairtreemodel.h>

#include <QString>

#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace TreePairs {

using Kelvane::Tree::Element;

struct InputNode
{
    QString name;
    QString token;
    bool folder = true;
    InputNode* parent = nullptr;
    std::vector<const InputNode*> children;
};

/// A bad line of an input file; the message names the file and the line.
class InputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// One input tree; its nodes live as long as it does.
class InputTree
{
public:
    /// Reads the file; throws InputError for a file that cannot be read or a bad line.
    static std::unique_ptr<InputTree> read(const QString& path);
    /// The tree of the text (lines as in a file); `source` names it in messages.
    static std::unique_ptr<InputTree> parse(const QByteArray& text, const QString& source);

    const InputNode* root() const { return &m_nodes.front(); }
    std::size_t size() const { return m_nodes.size(); }

private:
    std::deque<InputNode> m_nodes;
};

inline const InputNode* nodeOf(Element element)
{
    return element.as<InputNode>();
}

/// The name printed for one side of a pair: "/" for a root, "-" for none.
QString sideName(Element element);

/// Two trees paired as the tools pair them: folders, then files, each group by the list
/// differ over equal names; files are equal when their tokens are; then finished.
class PairedTrees
{
public:
    PairedTrees(const InputTree& left, const InputTree& right);
    ~PairedTrees();

    Kelvane::Tree::PairNode* root() const { return m_tree->root(); }

private:
    class Children : public Kelvane::Tree::ChildrenFunction
    {
    public:
        std::vector<Element> children(Element element) const override;
    };
    class Keys : public Kelvane::Tree::GroupKeyFunction
    {
    public:
        QString key(Element element) const override;
    };
    class Contents : public Kelvane::Tree::ContentEquality
    {
    public:
        bool equal(Element left, Element right) const override;
    };
    class Names : public Kelvane::Compare::ItemMatcher<Element>
    {
    public:
        bool equal(const Element& a, const Element& b) const override;
        bool hasKey() const override { return true; }
        QStringView key(const Element& item) const override;
    };

    Children m_children;
    Keys m_keys;
    Contents m_contents;
    Names m_names;
    Kelvane::Tree::NodeMatcherRun m_byName {m_names};
    std::unique_ptr<Kelvane::Tree::PairTree> m_tree;
};

} // namespace TreePairs
