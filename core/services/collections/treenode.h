#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <memory>
#include <vector>

class QTextStream;

namespace Kelvane::Core {

/// A named node with an ordered list of children that it owns. The model readers build
/// their whole input as a tree of these before binding it. Not thread-safe.
class KELVANE_CORE_SERVICES_EXPORT TreeNode
{
public:
    /// Sets the name and the parent and, when a parent is given, appends the new node to
    /// the parent's children: the parent then owns it, so such a node is created with new.
    TreeNode(TreeNode* parent, const QString& name);
    virtual ~TreeNode();

    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    /// The text form of the subtree: what print(0, ...) writes.
    virtual QString toString() const;
    /// The live list of children, in the order they were created.
    virtual const std::vector<std::unique_ptr<TreeNode>>& children() const;
    /// The first child whose name equals `name` (case-sensitive; a null name matches only a
    /// child whose name is null); null when there is none.
    virtual TreeNode* child(const QString& name) const;
    /// The name; may be null.
    virtual QString name() const;
    /// The names from the root down to this node joined by "->"; a null name is "null".
    virtual QString path() const;
    /// The parent, null for a root. The node does not own it.
    virtual TreeNode* parent() const;
    virtual void setName(const QString& name);
    /// Changes only the field: the node stays in the children list it is in.
    virtual void setParent(TreeNode* parent);
    /// Puts `child` first among the children and makes this node its parent and owner.
    /// Returns it. Throws IllegalArgument for a null child or one that has a parent (take it
    /// out first).
    TreeNode* insertFirst(std::unique_ptr<TreeNode> child);
    /// Removes `child` from the children and hands it over without a parent; the rest keep
    /// their order. Throws IllegalArgument when it is not a child of this node.
    std::unique_ptr<TreeNode> takeChild(const TreeNode* child);
    /// Takes `child` out of this node's children and appends it to those of `newParent`,
    /// which then owns it. Throws IllegalArgument when it is not a child of this node or
    /// when `newParent` is the child itself or lies below it.
    void moveChild(const TreeNode* child, TreeNode& newParent);
    /// Appends every child, in its order, to those of `newParent` at once (moving them one by
    /// one from the front would cost time quadratic in their number). Throws IllegalArgument
    /// when `newParent` is this node or lies below it.
    void moveChildren(TreeNode& newParent);
    /// Writes the subtree indented by `depth` tabs, one name per line, a node with children
    /// as its name, " {", the children one level deeper and a closing "}". Names are written
    /// as they are, so the form serves for logs and cannot always be read back.
    virtual void print(int depth, QTextStream& stream) const;

private:
    QString m_name;
    TreeNode* m_parent;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

} // namespace Kelvane::Core
