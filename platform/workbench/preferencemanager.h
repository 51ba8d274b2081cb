#pragma once

#include <platform/workbench/workbench_export.h>

#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::Workbench {

class PreferenceNode;

/// The tree of preference pages that the preference dialog shows: the nodes at its root,
/// in the order they were added. Owns the root nodes. UI thread only.
class KELVANE_WORKBENCH_EXPORT PreferenceManager
{
public:
    PreferenceManager();
    PreferenceManager(const PreferenceManager&) = delete;
    PreferenceManager& operator=(const PreferenceManager&) = delete;
    ~PreferenceManager();

    /// Appends a node to the root of the tree.
    void addToRoot(std::unique_ptr<PreferenceNode> node);
    /// The node at a path of ids separated by '/', starting at the root; null when absent.
    PreferenceNode* find(const QString& path) const;
    /// Removes (and deletes) the node from wherever it is in the tree; false when absent.
    bool remove(PreferenceNode* node);
    std::vector<PreferenceNode*> getRootSubNodes() const;
    /// Every node, each before its sub-nodes, in order.
    std::vector<PreferenceNode*> getElementsPreOrder() const;

private:
    std::vector<std::unique_ptr<PreferenceNode>> m_roots;
};

} // namespace Kelvane::Workbench
