#pragma once

#include "browserlistener.h"

#include <core/services/vfs/fileitem.h>
#include <core/tree/ui/treeui_export.h>

#include <QWidget>

#include <optional>

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace Kelvane::Core {
class ItemNotifier;
}

namespace Kelvane::Tree {

class FileBrowserPanel;
class PathCompletionPopup;

/// The bar above a file browser: Back, Forward and Up, the file-system button with a menu
/// of the registered file systems, and the path of the folder shown, completed as it is
/// typed; Enter (or leaving the field) goes to the typed path. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT LocationBar : public QWidget, public BrowserListener
{
    Q_OBJECT
public:
    LocationBar(FileBrowserPanel& panel, Core::ItemNotifier& loader, QWidget* parent);
    ~LocationBar() override;

    void folderChanged(const Core::FileItem& folder) override;
    void fileSystemChanged(const QString& id) override;
    /// Shows the item's path (within its file system) in the field.
    void setCurrentItem(const Core::FileItem& item);
    /// Marks the file system's menu entry and shows it on the button.
    void setFileSystem(const QString& id);
    void updateButtons();
    /// Disables the menu entry of every file system that cannot be browsed.
    void enableFileSystems();
    /// Goes to the typed path.
    void goToTypedPath();
    /// The item the typed text names in the current file system; none for a text that is
    /// no path there.
    std::optional<Core::FileItem> typedItem() const;

    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* upAction() const { return m_up; }
    QToolButton* fileSystemButton() const { return m_fileSystemButton; }
    QMenu* fileSystemMenu() const { return m_fileSystemMenu; }
    QLineEdit* field() const { return m_field; }
    PathCompletionPopup* completion() const { return m_completion; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileBrowserPanel& m_panel;
    QToolBar* m_toolBar = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_up = nullptr;
    QToolButton* m_fileSystemButton = nullptr;
    QMenu* m_fileSystemMenu = nullptr;
    QActionGroup* m_fileSystemGroup = nullptr;
    QLineEdit* m_field = nullptr;
    PathCompletionPopup* m_completion = nullptr;
    std::optional<Core::FileItem> m_shown;
    QString m_shownText;
    QString m_fileSystemId;
};

} // namespace Kelvane::Tree
