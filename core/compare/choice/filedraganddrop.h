#pragma once

#include "filelistpanel.h"

#include <core/compare/choice/choice_export.h>
#include <core/services/vfs/fileitem.h>
#include <core/ui/actions/dragsupport.h>

#include <QList>
#include <QObject>
#include <QPointer>

class QTableView;

namespace Kelvane::Choice {

/// Where a drop lands relative to the row under the cursor.
enum class DropPlace { BEFORE, AFTER, ON };

/// Drag and drop between the file-list tables: a table whose style drags is a source of its
/// selected items (inside the program only, as item path texts); a table whose style takes
/// drops takes items dragged from any file list and files from the file manager. Dragging
/// within one list reorders it; dragging to another list adds the items there.
class KELVANE_COMPARE_CHOICE_EXPORT FileDragAndDrop
{
public:
    FileDragAndDrop() = delete;

    /// Puts the drag source and drop target makers into the hooks the window layer gives
    /// the file list panels (FileListPanel::setHooks); the other hooks are left as they are.
    static void fillHooks(FileListPanel::Hooks& hooks);
    /// Makes the table a drag source of the panel's selection.
    static void makeDragSource(QTableView* table, FileListPanel& panel);
    /// Makes the table a drop target that adds to or reorders the panel's list.
    static void makeDropTarget(QTableView* table, FileListPanel& panel);

    /// The panel from whose table the last drag started; null before the first, after a
    /// drag from a path field, and once that panel is gone.
    static FileListPanel* dragSourcePanel();
    static void setDragSourcePanel(FileListPanel* panel);

    /// The list index where a drop inside the list aims: the index of the row's item (the
    /// list's last index without a row, 0 for an empty list), one further after the row,
    /// and on the row one further when the first dragged item lies before it. -1 when the
    /// row's item is not in the list.
    static int dropIndex(const QList<Core::FileItem>& list, const QList<Core::FileItem>& dragged,
                         std::optional<int> row, DropPlace place);
    /// The list after moving the dragged items, in their order, in one step to just before
    /// the first item at or after `index` that is not dragged (to the end when there is
    /// none). The dragged items that the list does not hold are left out.
    static QList<Core::FileItem> reordered(const QList<Core::FileItem>& list,
                                           const QList<Core::FileItem>& dragged, int index);
    /// Where over a row of `height` pixels a drop at `y` (from the row's top) lands: the
    /// upper quarter before it, the lower quarter after it, else on it.
    static DropPlace placeInRow(int y, int height);
};

/// Tells the program which file list a drag came from and gives the drag the selection.
class KELVANE_COMPARE_CHOICE_EXPORT FileDragListener : public QObject, public Ui::DragSourceListener
{
    Q_OBJECT
public:
    FileDragListener(FileListPanel& panel, QObject* parent);
    bool dragStart(QWidget* control, const QPoint& position) override;
    std::unique_ptr<QMimeData> dragSetData(QWidget* control) override;

private:
    QPointer<FileListPanel> m_panel;
};

/// Takes the drops on a file list's table.
class KELVANE_COMPARE_CHOICE_EXPORT FileDropAdapter : public QObject, public Ui::DropTargetListener
{
    Q_OBJECT
public:
    FileDropAdapter(FileListPanel& panel, QTableView* table);
    void dragEnter(QDragEnterEvent& event) override;
    void dragOver(QDragMoveEvent& event) override;
    void drop(QDropEvent& event) override;
    /// Performs a drop of the data at `position` (in the table's viewport); whether
    /// something was added or moved.
    bool perform(const QMimeData& data, const QPoint& position);

private:
    void validate(QDropEvent& event) const;
    bool moveInside(const QList<Core::FileItem>& dragged, const QPoint& position);

    QPointer<FileListPanel> m_panel;
    QPointer<QTableView> m_table;
};

} // namespace Kelvane::Choice
