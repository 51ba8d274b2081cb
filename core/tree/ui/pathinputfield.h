#pragma once

#include <core/services/vfs/fileitem.h>
#include <core/tree/ui/treeui_export.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMimeData;
class QTimer;
class QToolBar;

namespace Kelvane::Core {
class ItemNotifier;
class ItemRequest;
} // namespace Kelvane::Core

namespace Kelvane::Ui {
class Listener;
class MenuModelRenderer;
} // namespace Kelvane::Ui

namespace Kelvane::Tree {

class FileChooserDialog;
class PathCompletionPopup;
class SelectionMenuSource;

/// A one-line field for the path of an item: a local path or any item path text, typed,
/// pasted, completed or dropped. It does nothing with the item itself; it offers the
/// application's file menu for it (enabled once the item is found; Enter opens it at the
/// caret), a browse button that opens a browser window at it, and dragging it out. UI
/// thread.
class KELVANE_CORE_TREE_UI_EXPORT PathInputField : public QWidget
{
    Q_OBJECT
public:
    /// The title of the browse window it opens.
    static const QString BROWSE_TITLE;
    /// How long typing must pause before the typed item is looked up: on a remote file
    /// system each look-up is a request, and the names on the way are not the user's.
    static constexpr int TYPING_PAUSE_MS = 300;

    explicit PathInputField(QWidget* parent);
    ~PathInputField() override;

    /// The item a text names: with "|" an item path of a registered file system; an
    /// absolute local path, which goes on into an archive after a "|" that follows the
    /// name of a file a handler opens (any other "|" is part of a local name). A
    /// relative path names nothing (there is no folder to resolve it against).
    static std::optional<Core::FileItem> itemOf(const QString& text);
    /// The item the field names now.
    std::optional<Core::FileItem> typedItem() const;
    /// Takes the first item or file of dropped data; false when there is none.
    bool takeDrop(const QMimeData& dropped);
    /// Opens the browser window at the typed item (at home without one).
    FileChooserDialog* browse();
    /// Opens the file menu below the tool bar, or at the caret.
    void showMenu(bool atCaret);

    QLineEdit* field() const { return m_field; }
    QAction* menuAction() const { return m_menuAction; }
    QAction* browseAction() const { return m_browseAction; }
    QToolBar* toolBar() const { return m_toolBar; }
    /// Why the typed item could not be looked up; hidden while there is no such reason.
    QLabel* reason() const { return m_reason; }
    PathCompletionPopup* completion() const { return m_completion; }
    Ui::MenuModelRenderer* menuRenderer() const { return m_renderer; }
    /// Whether a resolution is pending (waiting for typing to pause, or asked).
    bool isResolving() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A new text: the menu waits, and the look-up starts once typing pauses.
    void textChanged();
    void checkResolution();

    QFrame* m_border = nullptr;
    QLineEdit* m_field = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction* m_menuAction = nullptr;
    QAction* m_browseAction = nullptr;
    QLabel* m_reason = nullptr;
    std::unique_ptr<Core::ItemNotifier> m_loader;
    PathCompletionPopup* m_completion = nullptr;
    std::shared_ptr<Core::ItemRequest> m_pending;
    QTimer* m_typingPause = nullptr;
    std::unique_ptr<SelectionMenuSource> m_menuSource;
    Ui::MenuModelRenderer* m_renderer = nullptr;
    std::unique_ptr<Ui::Listener> m_pickMenu;
    int m_generation = 0;
};

} // namespace Kelvane::Tree
