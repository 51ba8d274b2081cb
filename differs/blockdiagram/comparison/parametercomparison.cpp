/*
 * Compares the parameter trees of two elements in two steps. The matcher says which nodes may be
 * partners, by type, name and, for some sections, an identifying entry; the equality then compares
 * the values of partners. Values play no part in matching ordinary entries, so an edited value can
 * show as one changed entry rather than as two one-sided ones.
 */
#include "parametercomparison.h"

#include <differs/blockdiagram/model/diagramelement.h>
#include <differs/blockdiagram/model/modelformat.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/collections/treenode.h>
#include <core/services/failures/checks.h>

#include <iterator>
#include <typeinfo>

namespace Kelvane::BlockDiagram {

namespace {

// The value of the first key/value child of the key; null when there is none.
const Core::KeyValueLeaf* entryOf(const Core::TreeNode& node, QLatin1StringView key)
{
    for (const auto& child : node.children()) {
        if (child->name() != key)
            continue;
        // A section that shares the key's name is passed over and the search goes on.
        if (auto* leaf = dynamic_cast<const Core::KeyValueLeaf*>(child.get()))
            return leaf;
    }
    return nullptr;
}

// Sections of certain kinds can occur many times under one name and are told apart by the value of
// a key entry: "1" in quotes and a bare 1 are alike, 1 and 2 are not. Names outside the table need
// no key, and a left section without its key is not held to one.
bool identifiedAlike(const Core::TreeNode& left, const Core::TreeNode& right)
{
    const QString name = left.name();
    for (std::size_t i = 0; i < std::size(ModelFormat::IDENTIFIED_SECTIONS); ++i) {
        if (name != ModelFormat::IDENTIFIED_SECTIONS[i])
            continue;
        // The section names and their keys are parallel tables: index i must mean the same section
        // in both.
        const Core::KeyValueLeaf* leftKey = entryOf(left, ModelFormat::IDENTIFYING_KEYS[i]);
        if (!leftKey)
            return true;
        const Core::KeyValueLeaf* rightKey = entryOf(right, ModelFormat::IDENTIFYING_KEYS[i]);
        return rightKey
            && ParameterEquality::comparedText(leftKey->value())
            == ParameterEquality::comparedText(rightKey->value());
    }
    return true;
}

} // namespace

bool ParameterNodeMatcher::equal(const Tree::Element& left, const Tree::Element& right) const
{
    if (!left || !right)
        return false;
    // Elements need only the same dynamic type, so two blocks of different names can still be
    // partners.
    if (const auto* leftElement = left.as<DiagramElement>()) {
        const auto* rightElement = right.as<DiagramElement>();
        return rightElement && typeid(*leftElement) == typeid(*rightElement);
    }
    const auto* leftNode = left.as<Core::TreeNode>();
    // A handle that is neither an element nor a tree node is refused, with its address in
    // hexadecimal as the message.
    if (!leftNode)
        throw Core::Checks::badObject(QStringLiteral("%1").arg(quintptr(left.address()), 0, 16));
    const auto* rightNode = right.as<Core::TreeNode>();
    if (!rightNode || typeid(*leftNode) != typeid(*rightNode)
        || leftNode->name() != rightNode->name())
        return false;
    return identifiedAlike(*leftNode, *rightNode);
}

// Sections count as equal here; what differs inside them is found at their own entries.
bool ParameterEquality::equal(Tree::Element left, Tree::Element right) const
{
    const auto* leftLeaf = dynamic_cast<const Core::KeyValueLeaf*>(left.as<Core::TreeNode>());
    const auto* rightLeaf = dynamic_cast<const Core::KeyValueLeaf*>(right.as<Core::TreeNode>());
    if (!leftLeaf || !rightLeaf)
        return true;
    return comparedText(leftLeaf->value()) == comparedText(rightLeaf->value());
}

// Takes off one enclosing pair of quotes: "12" becomes 12 and "" becomes empty. The size test
// keeps a lone quote, which both starts and ends with itself, as it is.
QString ParameterEquality::comparedText(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

ParameterComparison::Parts& ParameterComparison::parts()
{
    // Stateless: one set serves every comparison on every thread.
    static Parts shared;
    return shared;
}

// The base class is built before any member would be, so the provider, matcher and equality come
// from a static set, which also outlives the constructor call.
ParameterComparison::ParameterComparison(const DiagramElement* left, const DiagramElement* right)
    : PairTreeModel(DetailsContentProvider::handle(left), DetailsContentProvider::handle(right),
                    parts().children, parts().matcher, parts().equality)
{
    build();
    finish();
}

ParameterComparison::~ParameterComparison() = default;

} // namespace Kelvane::BlockDiagram
