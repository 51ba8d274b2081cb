/*
 * Walks the preference tree for lookup, removal and listing. Paths and pre-order listings start at
 * the owned roots and go down through each node's own virtual methods, so how sub-nodes are stored
 * is left to the node class. The pointers handed out are borrowed and dangle once remove has
 * deleted their node.
 */
#include "preferencemanager.h"

#include "preferencenode.h"

#include <QStringList>

#include <algorithm>

namespace Kelvane::Workbench {

namespace {

void collect(PreferenceNode* node, std::vector<PreferenceNode*>& into)
{
    into.push_back(node);
    for (PreferenceNode* child : node->getSubNodes())
        collect(child, into);
}

bool removeBelow(PreferenceNode* parent, PreferenceNode* node)
{
    // Tries the direct children first, then descends into each child. The search stops at the
    // first success, since node is deleted by then.
    if (parent->remove(node))
        return true;
    const auto children = parent->getSubNodes();
    return std::any_of(children.begin(), children.end(),
                       [node](PreferenceNode* child) { return removeBelow(child, node); });
}

} // namespace

PreferenceManager::PreferenceManager() = default;

PreferenceManager::~PreferenceManager() = default;

void PreferenceManager::addToRoot(std::unique_ptr<PreferenceNode> node)
{
    if (node)
        m_roots.push_back(std::move(node));
}

PreferenceNode* PreferenceManager::find(const QString& path) const
{
    // Empty parts are dropped, so "/general//fonts" reads as "general", "fonts". A path with no
    // ids gives null.
    const QStringList ids = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return nullptr;
    PreferenceNode* node = nullptr;
    for (const auto& root : m_roots) {
        if (root->getId() == ids.first()) {
            node = root.get();
            break;
        }
    }
    // Descends one id per step and stops at the first miss, where node becomes null.
    for (qsizetype i = 1; node && i < ids.size(); ++i)
        node = node->findSubNode(ids.at(i));
    return node;
}

bool PreferenceManager::remove(PreferenceNode* node)
{
    const auto root = std::find_if(m_roots.begin(), m_roots.end(), [node](const auto& candidate) {
        return candidate.get() == node;
    });
    if (root != m_roots.end()) {
        m_roots.erase(root);
        return true;
    }
    return std::any_of(m_roots.begin(), m_roots.end(), [node](const auto& candidate) {
        return removeBelow(candidate.get(), node);
    });
}

std::vector<PreferenceNode*> PreferenceManager::getRootSubNodes() const
{
    std::vector<PreferenceNode*> nodes;
    nodes.reserve(m_roots.size());
    for (const auto& root : m_roots)
        nodes.push_back(root.get());
    return nodes;
}

std::vector<PreferenceNode*> PreferenceManager::getElementsPreOrder() const
{
    std::vector<PreferenceNode*> nodes;
    for (const auto& root : m_roots)
        collect(root.get(), nodes);
    return nodes;
}

} // namespace Kelvane::Workbench
