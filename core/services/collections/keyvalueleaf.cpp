#include "keyvalueleaf.h"

namespace Kelvane::Core {

KeyValueLeaf::KeyValueLeaf(TreeNode* parent, const QString& key, const QString& value)
    : TreeNode(parent, key)
{
    new TreeNode(this, value); // owned by this node through its children list
}

KeyValueLeaf::~KeyValueLeaf() = default;

QString KeyValueLeaf::value() const
{
    return children().front()->name();
}

void KeyValueLeaf::setValue(const QString& value)
{
    children().front()->setName(value);
}

} // namespace Kelvane::Core
