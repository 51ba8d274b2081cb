/*
 * Turns the lines of a tree file into linked nodes and hands two such trees to the pair tree.
 * Reading ends in parse, which builds the nodes in one pass and throws at the first bad line.
 * PairedTrees then supplies small function objects that answer questions about children, group,
 * content and name by looking up the node behind an element. The elements point into the input
 * trees, so both trees must outlive the pairs.
 */
#include "treepairsinput.h"

#include <core/tree/pairs/pairnode.h>

#include <QFile>

namespace TreePairs {

namespace {

// Keys::key and the group list in the constructor both take the key from here, which keeps the two
// in step.
QString folderKey()
{
    return QStringLiteral("D");
}

QString fileKey()
{
    return QStringLiteral("F");
}

} // namespace

std::unique_ptr<InputTree> InputTree::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InputError(QString(path + QStringLiteral(": ") + file.errorString()).toStdString());
    return parse(file.readAll(), path);
}

std::unique_ptr<InputTree> InputTree::parse(const QByteArray& text, const QString& source)
{
    auto tree = std::make_unique<InputTree>();
    // The root is the one node without a parent, which is how sideName knows it. The nodes sit in
    // a deque because its push_back leaves earlier nodes in place, so the parent and child
    // pointers stay valid.
    tree->m_nodes.push_back(InputNode {QStringLiteral("/"), QString(), true, nullptr, {}});
    InputNode* current = &tree->m_nodes.front();
    int currentDepth = 0;
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // The last line may lack its newline.
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + start, end - start);
        start = end + 1;
        ++lineNumber;
        const auto fail = [&](const char* what) {
            throw InputError(QStringLiteral("%1:%2: %3")
                                 .arg(source)
                                 .arg(lineNumber)
                                 .arg(QString::fromLatin1(what))
                                 .toStdString());
        };
        // Blank lines are skipped but still counted, so messages give the true line number.
        if (line.isEmpty())
            continue;
        // The split keeps empty parts, so a doubled blank is not swallowed: it shifts the parts or
        // adds one.
        const QList<QByteArray> parts = line.toByteArray().split(' ');
        if (parts.size() != 4)
            fail("expected: depth, D or F, name, content token");
        bool ok = false;
        const int depth = parts[0].toInt(&ok);
        if (!ok || depth < 1 || depth > currentDepth + 1)
            fail("the depth must be from 1 to one more than the line before's");
        if (parts[1] != "D" && parts[1] != "F")
            fail("the kind must be D or F");
        if (parts[2].isEmpty())
            fail("the name is empty");
        // Climbs from the node before to the new node's parent. After depth 3, a line of depth 2
        // takes two steps and stops at the depth 1 node; a line one deeper takes none. As depth is
        // at least 1, the climb ends at the root at the latest.
        while (currentDepth >= depth) {
            current = current->parent;
            --currentDepth;
        }
        if (!current->folder)
            fail("a file has no children");
        tree->m_nodes.push_back(InputNode {QString::fromUtf8(parts[2]),
                                           QString::fromUtf8(parts[3]),
                                           parts[1] == "D",
                                           current,
                                           {}});
        current->children.push_back(&tree->m_nodes.back());
        current = &tree->m_nodes.back();
        currentDepth = depth;
    }
    return tree;
}

QString sideName(Element element)
{
    const InputNode* node = nodeOf(element);
    if (!node)
        return QStringLiteral("-");
    return node->parent ? node->name : QStringLiteral("/");
}

std::vector<Element> PairedTrees::Children::children(Element element) const
{
    std::vector<Element> result;
    if (const InputNode* node = nodeOf(element)) {
        result.reserve(node->children.size());
        for (const InputNode* kid : node->children)
            result.push_back(Element::of(kid));
    }
    return result;
}

QString PairedTrees::Keys::key(Element element) const
{
    return nodeOf(element)->folder ? folderKey() : fileKey();
}

bool PairedTrees::Contents::equal(Element left, Element right) const
{
    // Tokens count only between two files; a folder and a file are unequal whatever their tokens.
    const InputNode* a = nodeOf(left);
    const InputNode* b = nodeOf(right);
    if (a->folder || b->folder)
        return a->folder == b->folder;
    return a->token == b->token;
}

bool PairedTrees::Names::equal(const Element& a, const Element& b) const
{
    return nodeOf(a)->name == nodeOf(b)->name;
}

// The view refers to the string in the node, the same one that equal compares, so equal items have
// equal keys.
QStringView PairedTrees::Names::key(const Element& item) const
{
    return nodeOf(item)->name;
}

PairedTrees::PairedTrees(const InputTree& left, const InputTree& right)
{
    // The function objects are members declared before m_tree, so they are destroyed after it.
    m_tree = std::make_unique<Kelvane::Tree::PairTree>(
        Element::of(left.root()), Element::of(right.root()), m_children,
        std::vector<Kelvane::Tree::PairTree::GroupEntry> {{folderKey(), &m_byName},
                                                          {fileKey(), &m_byName}},
        m_keys, m_contents);
    m_tree->build();
    m_tree->finish();
}

PairedTrees::~PairedTrees() = default;

} // namespace TreePairs
