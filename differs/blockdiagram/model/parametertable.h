#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <QString>

#include <vector>

namespace Kelvane::Core {
class KeyValueLeaf;
class TreeNode;
} // namespace Kelvane::Core

namespace Kelvane::BlockDiagram {

class DiagramElement;

/// The entries of one element's section in file order: every key/value entry and every
/// child section that no binding took. The nodes belong to the document's tree.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ParameterTable
{
public:
    explicit ParameterTable(const DiagramElement* owner)
        : m_owner(owner)
    { }

    void add(Core::TreeNode* entry) { m_entries.push_back(entry); }
    /// Takes the entry out of the table (the node stays in the tree).
    void remove(const Core::TreeNode* entry);
    const std::vector<Core::TreeNode*>& entries() const { return m_entries; }
    const DiagramElement* owner() const { return m_owner; }
    /// The first key/value entry of the key (sections of that name are passed over); null
    /// when there is none.
    Core::KeyValueLeaf* find(const QString& key) const;

private:
    const DiagramElement* m_owner;
    std::vector<Core::TreeNode*> m_entries;
};

} // namespace Kelvane::BlockDiagram
