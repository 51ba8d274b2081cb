#pragma once

#include "browserlistener.h"

#include <core/services/vfs/fileitem.h>
#include <core/tree/ui/treeui_export.h>

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Kelvane::Core {
class ItemNotifier;
class ItemRequest;
} // namespace Kelvane::Core

namespace Kelvane::Ui {
class MenuModelRenderer;
}

namespace Kelvane::Tree {

class FileBrowserPanel;
class FolderTreeItem;
class SelectionMenuSource;

/// The folders of the file system a browser shows, as a tree filled from background
/// listings, kept in step with the browser's folder. A listing that arrives again is merged
/// into the rows there are, so rows keep their expansion and children; a row that goes
/// away cancels its listing. A listing that fails shows its message as the row's only
/// child. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT FolderTreePanel : public QWidget, public BrowserListener
{
    Q_OBJECT
public:
    FolderTreePanel(Core::ItemNotifier& loader, FileBrowserPanel& panel, QWidget* parent);
    ~FolderTreePanel() override;

    void fileSystemChanged(const QString& id) override;
    void folderChanged(const Core::FileItem& folder) override;
    /// The folders of the selected rows.
    QList<Core::FileItem> selectedFolders() const;

    /// The row of a folder, made (with its ancestors, in sorted place) when missing; null
    /// for a file system's root.
    QTreeWidgetItem* itemFor(const Core::FileItem& folder);
    /// The row of a folder if there is one.
    QTreeWidgetItem* findItem(const Core::FileItem& folder) const;
    /// The folder of a row; none for a row that is no folder (a failure).
    std::optional<Core::FileItem> folderOf(const QTreeWidgetItem* row) const;
    /// Makes the children of `parent` (the top level for null) exactly the folders, in
    /// their order, keeping the rows of the names that stay.
    void mergeChildren(const QList<Core::FileItem>& folders, QTreeWidgetItem* parent);
    /// Lists the folder's children into its row.
    void loadChildren(const Core::FileItem& folder, QTreeWidgetItem* row);
    QTreeWidget* tree() const { return m_tree; }
    /// The panel's width at which the shown folder's row shows its name whole, and a name of
    /// usual length at its depth would too.
    int readableWidth() const;
    /// The number of listings asked for (the root's and the rows').
    int listingsRequested() const { return m_listingsRequested; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class FolderTreeItem;
    void forget(FolderTreeItem* row);
    void expandRow(QTreeWidgetItem* row);
    void showFailure(QTreeWidgetItem* row, const QString& message);
    QTreeWidgetItem* newRow(const Core::FileItem& folder, QTreeWidgetItem* parent, int index);
    void rowSelected();
    void keepCurrentInView(QTreeWidgetItem* changed);

    Core::ItemNotifier& m_loader;
    FileBrowserPanel& m_panel;
    QTreeWidget* m_tree = nullptr;
    QHash<Core::FileItem, FolderTreeItem*> m_rows;
    std::shared_ptr<Core::ItemRequest> m_rootListing;
    std::unique_ptr<SelectionMenuSource> m_menuSource;
    QString m_fileSystemId;
    bool m_updating = false;
    bool m_userScrolled = false;
    bool m_scrollPending = false;
    int m_listingsRequested = 0;
};

} // namespace Kelvane::Tree
