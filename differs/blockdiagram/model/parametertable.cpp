#include "parametertable.h"

#include <core/services/collections/keyvalueleaf.h>

namespace Kelvane::BlockDiagram {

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
