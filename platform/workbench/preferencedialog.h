#pragma once

#include <platform/workbench/workbench_export.h>

#include <QDialog>
#include <QPointer>
#include <QSize>

#include <map>
#include <vector>

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Kelvane::Workbench {

class PreferenceManager;
class PreferenceNode;

/// The preference dialog: the tree of the manager's nodes on the left, the selected node's
/// page on the right, OK and Cancel below. A page is created when it is first shown; OK
/// and Cancel go to every created page, and every node releases its page's resources when
/// the dialog closes. UI thread only.
class KELVANE_WORKBENCH_EXPORT PreferenceDialog : public QDialog
{
    Q_OBJECT

public:
    /// Room for the widest page's fields beside the tree.
    static constexpr QSize INITIAL_SIZE {900, 600};

    PreferenceDialog(QWidget* parent, PreferenceManager& manager);
    ~PreferenceDialog() override;

    /// Selects the node in the tree and shows its page.
    void showNode(PreferenceNode* node);
    /// The node whose page is shown, or null.
    PreferenceNode* currentNode() const;

    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    void addItems(QTreeWidgetItem* parentItem, const std::vector<PreferenceNode*>& nodes);
    void showItem(QTreeWidgetItem* item);
    std::vector<PreferenceNode*> createdNodes() const;
    void disposeResources();

    PreferenceManager& m_manager;
    QTreeWidget* m_tree;
    QLabel* m_title;
    QStackedWidget* m_pages;
    std::map<QTreeWidgetItem*, PreferenceNode*> m_nodes;
    std::map<PreferenceNode*, QPointer<QWidget>> m_controls;
    bool m_disposed = false;
};

} // namespace Kelvane::Workbench
