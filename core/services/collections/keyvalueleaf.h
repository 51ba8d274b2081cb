#pragma once

#include "treenode.h"

namespace Kelvane::Core {

/// A node whose name is a key and whose value is the name of its single child, an ordinary
/// TreeNode that shows in the children, the walks and the text form.
class KELVANE_CORE_SERVICES_EXPORT KeyValueLeaf : public TreeNode
{
public:
    /// As TreeNode(parent, key), then creates the value node as the only child.
    KeyValueLeaf(TreeNode* parent, const QString& key, const QString& value);
    ~KeyValueLeaf() override;

    /// The name of the first child.
    virtual QString value() const;
    /// Renames the first child.
    virtual void setValue(const QString& value);
};

} // namespace Kelvane::Core
