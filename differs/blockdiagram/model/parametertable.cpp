/*
 * Removal and lookup scan the entry pointers from the front and leave the order of the remaining
 * entries as it was.
 */
#include "parametertable.h"

#include <core/services/collections/keyvalueleaf.h>

#include <algorithm>

namespace Kelvane::BlockDiagram {

void ParameterTable::remove(const Core::TreeNode* entry)
{
    // An entry that is not in the table changes nothing.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
}

Core::KeyValueLeaf* ParameterTable::find(const QString& key) const
{
    for (Core::TreeNode* entry : m_entries) {
        if (entry->name() != key)
            continue;
        if (auto* leaf = dynamic_cast<Core::KeyValueLeaf*>(entry))
            return leaf;
    }
    return nullptr;
}

} // namespace Kelvane::BlockDiagram
