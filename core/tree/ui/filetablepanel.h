#pragma once

#include "browserlistener.h"

#include <core/services/vfs/chooserenums.h>
#include <core/services/vfs/fileitem.h>
#include <core/tree/ui/treeui_export.h>

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QTableView;

namespace Kelvane::Core {
class FileEntry;
class FolderContents;
class ItemNotifier;
class ItemRequest;
} // namespace Kelvane::Core

namespace Kelvane::Ui {
class ResourceTools;
}

namespace Kelvane::Tree {

class FileBrowserPanel;
class SelectionMenuSource;

/// The rows of a file table: one per sub-folder, then one per file, in the listing's
/// order; each row's details (icon, size, date) arrive later. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT FileTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ICON, NAME, SIZE, DATE, COLUMN_COUNT };
    /// The size and date of a row whose entry has not arrived yet.
    static const QString PLACEHOLDER;
    /// The size text of a folder.
    static const QString FOLDER_TEXT;
    /// The size text of a FIFO, a socket, a device, and of a link that leads nowhere (its
    /// target missing, or links that loop) or to such an item, and the tool tips that tell
    /// the two apart: none is a file, and none is ever opened, as a folder comparison marks
    /// them "not comparable".
    static const QString SPECIAL_TEXT;
    static const QString SPECIAL_TIP;
    static const QString SPECIAL_LINK_TIP;

    struct Row
    {
        QString name;
        bool folder = false;
        std::shared_ptr<const Core::FileEntry> entry;
        std::shared_ptr<Core::ItemRequest> request;
    };

    explicit FileTableModel(QObject* parent);
    ~FileTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Replaces the rows by the listing's (none for an empty table); cancels every pending
    /// entry request of the old rows.
    void setListing(const std::shared_ptr<const Core::FolderContents>& contents);
    const std::shared_ptr<const Core::FolderContents>& listing() const { return m_listing; }
    Row& row(int index) { return m_rows[static_cast<size_t>(index)]; }
    const Row& row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(m_rows.size()); }
    /// The row of a name; -1 when it is not listed.
    int rowOf(const QString& name) const { return m_rowByName.value(name, -1); }
    /// The item of a row.
    Core::FileItem itemAt(int index) const;
    /// Stores a row's entry; the view is told in one batch per turn of the event loop.
    void setEntry(int index, std::shared_ptr<const Core::FileEntry> entry);
    /// The folder of the listing; none for an empty table.
    std::optional<Core::ItemPath> folderPath() const;

private:
    void flush();

    std::shared_ptr<const Core::FolderContents> m_listing;
    std::vector<Row> m_rows;
    QHash<QString, int> m_rowByName;
    std::unique_ptr<Ui::ResourceTools> m_icons;
    int m_firstDirty = -1;
    int m_lastDirty = -1;
};

/// The sub-folders and files of the folder a browser shows, with icon, name, size and date.
/// The listing and the rows' entries come from background requests (the entries a batch
/// per turn of the event loop, so a folder of many thousand files never stalls the window);
/// a newer folder cancels the older folder's requests and drops what still arrives for it.
/// What can be chosen follows the browser's item kind and selection. A listing that fails
/// shows its message instead of the rows. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT FileTablePanel : public QWidget, public BrowserListener
{
    Q_OBJECT
public:
    /// The entry requests made per turn of the event loop.
    static constexpr int ENTRY_BATCH = 100;

    FileTablePanel(Core::ChooserSelection selection, Core::ChooserItemKind itemKind,
                   Core::ItemNotifier& loader, FileBrowserPanel& panel, QWidget* parent);
    ~FileTablePanel() override;

    void folderChanged(const Core::FileItem& folder) override;
    void fileSystemChanged(const QString& id) override;
    std::optional<Core::FileItem> currentFolder() const { return m_folder; }
    /// The items of the selected rows, in row order.
    QList<Core::FileItem> selectedItems() const;
    /// Selects the item's row (alone when `exclusive`) and shows it; announces it first.
    void selectItem(const Core::FileItem& item, bool exclusive);
    /// Selects exactly these items.
    void setSelectedItems(const QList<Core::FileItem>& items);
    /// Selects the first listed entry of an admitted kind with exactly that name.
    void selectByName(const QString& name);
    void setContents(const std::shared_ptr<const Core::FolderContents>& contents);
    /// Whether the item is one of the files listed.
    bool containsFile(const Core::FileItem& item) const;
    /// The listing shown; null before the first.
    std::shared_ptr<const Core::FolderContents> contents() const { return m_model->listing(); }
    /// Shows a failure in place of the rows.
    void showFailure(const QString& message);
    /// The failure shown; empty while the rows show.
    QString failure() const;

    QTableView* table() const { return m_table; }
    FileTableModel* model() const { return m_model; }
    /// The entry requests still to be made for the rows shown.
    int entriesToRequest() const { return m_model->size() - m_nextEntry; }

Q_SIGNALS:
    /// The item is about to be selected (by selectItem).
    void itemAboutToBeSelected(const Core::FileItem& item);
    /// New contents are shown.
    void contentsShown(const std::shared_ptr<const Core::FolderContents>& contents);
    /// The chosen items changed.
    void selectionChanged();

private:
    bool admits(bool folder) const;
    void requestEntries();
    void userSelectionChanged();
    void activated(int row);

    Core::ChooserSelection m_selection;
    Core::ChooserItemKind m_itemKind;
    Core::ItemNotifier& m_loader;
    FileBrowserPanel& m_panel;
    QTableView* m_table = nullptr;
    QLabel* m_failureLabel = nullptr;
    FileTableModel* m_model = nullptr;
    std::shared_ptr<Core::ItemRequest> m_pendingListing;
    std::optional<Core::FileItem> m_folder;
    QList<Core::FileItem> m_pendingSelection;
    std::unique_ptr<SelectionMenuSource> m_menuSource;
    int m_generation = 0; // of the folder shown
    int m_fill = 0; // of the rows shown
    int m_nextEntry = 0;
    bool m_entriesScheduled = false;
    bool m_updating = false;
};

} // namespace Kelvane::Tree
