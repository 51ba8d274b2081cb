/*
 * Turns drags over the file-list tables into changes of the panels' lists. A drag start records
 * its panel in one shared pointer and supplies the selected items; the receiving side compares
 * that pointer with its own panel, so a drag back onto the same panel is a move and other drops
 * are copies. A copy adds the items to the panel. A move derives an index from the row under the
 * cursor, builds the new order from it, and rewrites the list from the first position that
 * differs.
 */
#include "filedraganddrop.h"

#include "filelistmodel.h"
#include "itemtransfer.h"

#include <core/tree/local/localfilesystemtype.h>

#include <QDropEvent>
#include <QMimeData>
#include <QSet>
#include <QTableView>

namespace Kelvane::Choice {

namespace {

// Holds the panel of the last drag even after that drag has ended, so it is consulted only for
// data in the item format; files from the file manager are not taken for a move. The QPointer
// becomes null when the panel is destroyed.
QPointer<FileListPanel> s_dragSourcePanel; // UI thread

} // namespace

void FileDragAndDrop::fillHooks(FileListPanel::Hooks& hooks)
{
    hooks.makeDragSource = &FileDragAndDrop::makeDragSource;
    hooks.makeDropTarget = &FileDragAndDrop::makeDropTarget;
}

void FileDragAndDrop::makeDragSource(QTableView* table, FileListPanel& panel)
{
    // The listener is a child of the table, made before the source, so it outlives the
    // source's events.
    auto* listener = new FileDragListener(panel, table);
    Ui::DragSupport::dragSource(table->viewport(), Qt::CopyAction | Qt::MoveAction,
                                QStringList {ItemTransfer::MIME_TYPE}, listener);
}

void FileDragAndDrop::makeDropTarget(QTableView* table, FileListPanel& panel)
{
    auto* adapter = new FileDropAdapter(panel, table);
    Ui::DragSupport::dropTarget(table->viewport(), Qt::CopyAction | Qt::MoveAction,
                                QStringList {ItemTransfer::MIME_TYPE, Ui::DragSupport::URI_LIST},
                                adapter);
}

FileListPanel* FileDragAndDrop::dragSourcePanel()
{
    return s_dragSourcePanel.data();
}

void FileDragAndDrop::setDragSourcePanel(FileListPanel* panel)
{
    s_dragSourcePanel = panel;
}

int FileDragAndDrop::dropIndex(const QList<Core::FileItem>& list,
                               const QList<Core::FileItem>& dragged, std::optional<int> row,
                               DropPlace place)
{
    int index = 0;
    if (row)
        index = *row;
    else if (!list.isEmpty())
        index = static_cast<int>(list.size()) - 1;
    // A row of -1, which moveInside passes when the shown item has left the list, is rejected
    // here, as is a row past the end.
    if (index < 0 || (row && index >= list.size()))
        return -1;
    // Without this, AFTER on an empty list would give 1.
    if (!row && list.isEmpty())
        return 0;
    switch (place) {
    case DropPlace::BEFORE:
        return index;
    case DropPlace::AFTER:
        return index + 1;
    // With [a, b, c, d], dropping a on c finds 0 < 2 and gives 3, so reordered puts a before d: b,
    // c, a, d. Dropping d on b keeps 1 and gives a, d, b, c. Either way a single dragged item
    // takes the place of the one it was dropped on. With several, the first dragged item decides.
    case DropPlace::ON: {
        const qsizetype first = dragged.isEmpty() ? -1 : list.indexOf(dragged.first());
        return first >= 0 && first < index ? index + 1 : index;
    }
    }
    return index;
}

QList<Core::FileItem> FileDragAndDrop::reordered(const QList<Core::FileItem>& list,
                                                 const QList<Core::FileItem>& dragged, int index)
{
    // The anchor is never one of the dragged rows: a row that moves cannot mark where the
    // others go.
    const QSet<Core::FileItem> moving(dragged.cbegin(), dragged.cend());
    std::optional<Core::FileItem> anchor;
    // A negative index counts as the start. Moving b and c of [a, b, c, d] to index 1 skips both
    // and anchors on d, so the order stays as it was.
    for (qsizetype at = std::max(0, index); at < list.size(); ++at) {
        if (!moving.contains(list[at])) {
            anchor = list[at];
            break;
        }
    }
    const QSet<Core::FileItem> held(list.cbegin(), list.cend());
    QList<Core::FileItem> movedInOrder;
    QSet<Core::FileItem> seen;
    // Items the list does not hold, and repeats among the dragged ones, are skipped, because
    // whatever is collected here is inserted below.
    for (const Core::FileItem& item : dragged) {
        if (held.contains(item) && !seen.contains(item)) {
            seen.insert(item);
            movedInOrder.append(item);
        }
    }
    QList<Core::FileItem> result;
    result.reserve(list.size());
    for (const Core::FileItem& item : list) {
        if (anchor && item == *anchor)
            result.append(movedInOrder);
        if (!moving.contains(item))
            result.append(item);
    }
    if (!anchor)
        result.append(movedInOrder);
    return result;
}

DropPlace FileDragAndDrop::placeInRow(int y, int height)
{
    // A row of 20 pixels has a quarter of 5: y 0 to 4 is before, 5 to 14 on, 15 and more after.
    // The minimum of 1 keeps an edge zone in rows lower than 4 pixels.
    const int quarter = std::max(1, height / 4);
    if (y < quarter)
        return DropPlace::BEFORE;
    if (y >= height - quarter)
        return DropPlace::AFTER;
    return DropPlace::ON;
}

FileDragListener::FileDragListener(FileListPanel& panel, QObject* parent)
    : QObject(parent)
    , m_panel(&panel)
{ }

bool FileDragListener::dragStart(QWidget*, const QPoint&)
{
    if (!m_panel || m_panel->selectedItems().isEmpty())
        return false;
    FileDragAndDrop::setDragSourcePanel(m_panel);
    return true;
}

std::unique_ptr<QMimeData> FileDragListener::dragSetData(QWidget*)
{
    if (!m_panel)
        return nullptr;
    return ItemTransfer::itemData(m_panel->selectedItems(), false);
}

FileDropAdapter::FileDropAdapter(FileListPanel& panel, QTableView* table)
    : QObject(table)
    , m_panel(&panel)
    , m_table(table)
{ }

void FileDropAdapter::validate(QDropEvent& event) const
{
    const QMimeData* data = event.mimeData();
    if (!data || !m_panel) {
        event.ignore();
        return;
    }
    // A move needs both the item format and this panel as the source. The panel is known to be
    // non-null here, so a cleared source pointer cannot match it.
    Qt::DropAction wanted = Qt::CopyAction;
    if (data->hasFormat(ItemTransfer::MIME_TYPE)
        && FileDragAndDrop::dragSourcePanel() == m_panel.data())
        wanted = Qt::MoveAction;
    if (!(event.possibleActions() & wanted)) {
        event.ignore();
        return;
    }
    event.setDropAction(wanted);
    event.accept();
}

void FileDropAdapter::dragEnter(QDragEnterEvent& event)
{
    validate(event);
}

void FileDropAdapter::dragOver(QDragMoveEvent& event)
{
    validate(event);
}

void FileDropAdapter::drop(QDropEvent& event)
{
    // Checked again for the drop event itself, which needs its own action and acceptance; a drop
    // that then changes nothing is turned back to ignored.
    validate(event);
    if (!event.isAccepted())
        return;
    if (!perform(*event.mimeData(), event.position().toPoint()))
        event.ignore();
}

bool FileDropAdapter::perform(const QMimeData& data, const QPoint& position)
{
    if (!m_panel)
        return false;
    // The item format is tested first, so data that also carries file paths is still handled as
    // items.
    if (data.hasFormat(ItemTransfer::MIME_TYPE)) {
        const QList<Core::FileItem> dragged = ItemTransfer::items(data);
        if (FileDragAndDrop::dragSourcePanel() == m_panel.data())
            return moveInside(dragged, position);
        if (dragged.isEmpty())
            return false;
        m_panel->addItems(dragged, true);
        return true;
    }
    // Files from the file manager: local paths, taken whole (a "|" in a name stays a name).
    QList<Core::FileItem> items;
    for (const QString& path : Ui::DragSupport::localFiles(data))
        items.append(Core::FileItem(Tree::LocalFileSystemType::localItemPath(path)));
    if (items.isEmpty())
        return false;
    m_panel->addItems(items, true);
    return true;
}

bool FileDropAdapter::moveInside(const QList<Core::FileItem>& dragged, const QPoint& position)
{
    if (dragged.isEmpty() || !m_table)
        return false;
    const QList<Core::FileItem> list = m_panel->items();
    std::optional<int> listRow;
    DropPlace place = DropPlace::ON;
    const QModelIndex at = m_table->indexAt(position);
    if (at.isValid()) {
        // The cast requires the table to show a FileListModel directly, with no proxy model
        // between.
        const auto* model = static_cast<const FileListModel*>(m_table->model());
        const Core::FileItem& rowItem = model->items().at(at.row());
        // The row is looked up by item and not by number, because the model holds its own copy of
        // the list, which may differ from the panel's.
        listRow = static_cast<int>(list.indexOf(rowItem));
        const QRect rect = m_table->visualRect(at);
        place = FileDragAndDrop::placeInRow(position.y() - rect.top(), rect.height());
    }
    const int index = FileDragAndDrop::dropIndex(list, dragged, listRow, place);
    if (index < 0)
        return false;
    const QList<Core::FileItem> order = FileDragAndDrop::reordered(list, dragged, index);
    // Take out everything from the first changed row on and put it back in the new order,
    // through the list's own operations (each under its lock).
    qsizetype first = 0;
    // Going from a, b, c, d to a, d, b, c stops at 1, so a stays untouched while b, c, d are
    // removed and d, b, c added. If nothing differs, the list is left alone and only the selection
    // is set.
    while (first < order.size() && first < list.size() && order[first] == list[first])
        ++first;
    if (first < order.size()) {
        m_panel->removeItems(list.mid(first));
        m_panel->addItems(order.mid(first), false);
    }
    m_panel->selectItems(dragged);
    return true;
}

} // namespace Kelvane::Choice
