#pragma once

#include <platform/workbench/workbench_export.h>

#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::Workbench {

class PreferencePage;

/// A node of the preference tree: one page and the nodes below it. A node owns its page
/// and its sub-nodes; what it hands out by pointer stays its own.
class KELVANE_WORKBENCH_EXPORT PreferenceNode
{
public:
    virtual ~PreferenceNode();

    /// Appends a sub-node.
    virtual void add(std::unique_ptr<PreferenceNode> node) = 0;
    /// Creates the page when the node makes it on demand.
    virtual void createPage() = 0;
    /// Releases what the page holds (the dialog calls it when it closes).
    virtual void disposeResources() = 0;
    /// The first sub-node with the id, or null.
    virtual PreferenceNode* findSubNode(const QString& id) const = 0;
    virtual QString getId() const = 0;
    virtual QIcon getLabelImage() const = 0;
    virtual QString getLabelText() const = 0;
    /// The page, or null while it has not been created.
    virtual PreferencePage* getPage() const = 0;
    virtual std::vector<PreferenceNode*> getSubNodes() const = 0;
    /// Removes and returns the sub-node found by findSubNode, or null.
    virtual std::unique_ptr<PreferenceNode> remove(const QString& id) = 0;
    /// Removes (and deletes) the sub-node; false when it was not one.
    virtual bool remove(PreferenceNode* node) = 0;
};

} // namespace Kelvane::Workbench
