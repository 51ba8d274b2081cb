#pragma once

#include "browserlistener.h"

#include <core/services/vfs/chooserenums.h>
#include <core/services/vfs/fileitem.h>
#include <core/tree/ui/treeui_export.h>
#include <core/ui/actions/historycommand.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QSplitter;

namespace Kelvane::Core {
class ItemNotifier;
class ItemRequest;
} // namespace Kelvane::Core

namespace Kelvane::Ui {
class HistoryActions;
}

namespace Kelvane::Tree {

class FileTablePanel;
class FolderTreePanel;
class LocationBar;

/// The program's own browser of the file systems: a location bar over a folder tree (left)
/// and the table of the folder shown (right), with a back and forward history. It shows
/// one folder of one file system at a time and never lists on the UI thread: every entry
/// and listing comes from the loader (given by the creator and shared with the three
/// parts), and a newer request of the same role cancels the older one. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT FileBrowserPanel : public QWidget
{
    Q_OBJECT
public:
    /// Builds the browser and goes to the start item. Throws UncheckedFailure without a
    /// start item.
    FileBrowserPanel(QWidget* parent, Core::ChooserSelection selection,
                     Core::ChooserItemKind itemKind, Core::ItemNotifier& loader,
                     const std::optional<Core::FileItem>& start);
    ~FileBrowserPanel() override;

    /// Shows the item: a folder itself, anything else in its folder, selected there.
    virtual void setBrowserRoot(const Core::FileItem& item);
    /// Shows the folder, recorded in the history when `record`; nothing when it is shown.
    void showFolder(bool record, const Core::FileItem& folder);

    void addBrowserListener(BrowserListener* listener);
    void removeBrowserListener(BrowserListener* listener);

    FileTablePanel* fileTable() const { return m_fileTable; }
    FolderTreePanel* folderTree() const { return m_folderTree; }
    LocationBar* locationBar() const { return m_locationBar; }
    Ui::HistoryActions& history() const { return *m_history; }
    /// The file table's chosen items.
    QList<Core::FileItem> selectedItems() const;
    /// Selects the item in the file table alone.
    void selectItem(const Core::FileItem& item);

    std::optional<Core::FileItem> currentFolder() const { return m_currentFolder; }
    QString fileSystemId() const { return m_fileSystemId; }
    Core::ChooserItemKind itemKind() const { return m_itemKind; }
    Core::ChooserSelection selection() const { return m_selection; }
    Core::ItemNotifier& loader() const { return m_loader; }

Q_SIGNALS:
    /// A file was double-clicked in the table.
    void defaultSelected();
    /// The item given to setBrowserRoot was shown (its folder, with it selected).
    void rootShown(const Core::FileItem& item);

protected:
    /// Shows the failure of reading the root in the file table.
    void showRootFailure(const QString& message);
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showUnrecorded(const Core::FileItem& folder);
    void fitSash();
    friend class NavigationEntry;

    Core::ChooserSelection m_selection;
    Core::ChooserItemKind m_itemKind;
    Core::ItemNotifier& m_loader;
    std::shared_ptr<Core::ItemRequest> m_pendingRoot;
    LocationBar* m_locationBar = nullptr;
    FolderTreePanel* m_folderTree = nullptr;
    FileTablePanel* m_fileTable = nullptr;
    QSplitter* m_sash = nullptr;
    /// Whether the sash has had its first position (or the user has moved it).
    bool m_sashPlaced = false;
    QString m_fileSystemId;
    std::optional<Core::FileItem> m_currentFolder;
    QList<BrowserListener*> m_listeners;
    Ui::HistoryActions* m_history = nullptr;
    int m_rootGeneration = 0;
};

/// One step of a browser's history: the folder shown before and the folder shown by it.
class KELVANE_CORE_TREE_UI_EXPORT NavigationEntry : public Ui::HistoryCommand
{
public:
    NavigationEntry(FileBrowserPanel& panel, Core::FileItem from, Core::FileItem to);
    /// The path text of the step's folder.
    QString label() const;
    void execute() override;
    void redo() override;
    void undo() override;

private:
    QPointer<FileBrowserPanel> m_panel;
    Core::FileItem m_from;
    Core::FileItem m_to;
};

} // namespace Kelvane::Tree
