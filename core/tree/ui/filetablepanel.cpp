/*
 * Shows one folder as a table: a model holds the rows, and a panel fills them from background
 * requests and keeps the selection within what may be chosen. A folder change empties the model
 * and requests the listing; the listing becomes rows, and the rows' entries are then requested in
 * batches and stored one by one. Two counters tie each reply to the folder or the set of rows it
 * was requested for, so a late reply is dropped. Selections made in code set a flag that silences
 * the handler for the user's own selection changes. Items can be built only while the model has a
 * listing with a path, so an empty path check comes before most uses.
 */
#include "filetablepanel.h"

#include "browserhooks.h"
#include "filebrowserpanel.h"
#include "itemreply.h"
#include "selectionmenusource.h"
#include "treeuiconstants.h"

#include <core/compare/choice/filedraganddrop.h>
#include <core/compare/choice/itemtransfer.h>
#include <core/services/util/datetext.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/itemrequest.h>
#include <core/services/vfs/shownpaths.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/dragsupport.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/resources/resourcetools.h>

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace Kelvane::Tree {

const QString FileTableModel::PLACEHOLDER = QStringLiteral("…");
const QString FileTableModel::FOLDER_TEXT = QStringLiteral("Folder");
const QString FileTableModel::SPECIAL_TEXT = QStringLiteral("Special");
const QString FileTableModel::SPECIAL_TIP
    = QStringLiteral("A FIFO, a socket or a device: never opened, not comparable");
const QString FileTableModel::SPECIAL_LINK_TIP
    = QStringLiteral("A link that leads nowhere (its target is missing, or links loop), or to a "
                     "FIFO, a socket or a device: never opened, not comparable");

namespace {

/// Drags the table's selection: inside the program as items, to the file manager as files.
class TableDragListener : public QObject, public Ui::DragSourceListener
{
public:
    // The panel is the QObject parent, so the listener is deleted with it and needs no owner of
    // its own.
    explicit TableDragListener(FileTablePanel& panel)
        : QObject(&panel)
        , m_panel(&panel)
    { }
    bool dragStart(QWidget*, const QPoint&) override
    {
        // Returning false refuses the drag. The selection is also empty while no listing is shown,
        // so nothing can be dragged from a folder still loading.
        if (!m_panel || m_panel->selectedItems().isEmpty())
            return false;
        // Not a file list's drag: a list that takes the drop adds the items.
        Choice::FileDragAndDrop::setDragSourcePanel(nullptr);
        return true;
    }
    std::unique_ptr<QMimeData> dragSetData(QWidget*) override
    {
        if (!m_panel)
            return nullptr;
        return Choice::ItemTransfer::itemData(m_panel->selectedItems(), true);
    }

private:
    // Becomes null when the panel is destroyed; both callbacks check it before use.
    QPointer<FileTablePanel> m_panel;
};

} // namespace

FileTableModel::FileTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_icons(std::make_unique<Ui::ResourceTools>())
{ }

FileTableModel::~FileTableModel()
{
    // The rows own their requests, so pending ones are cancelled here. A row whose entry has
    // arrived, or whose request was not yet made, has none.
    for (Row& row : m_rows) {
        if (row.request)
            row.request->cancel();
    }
}

int FileTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and a cell has no children.
    return parent.isValid() ? 0 : size();
}

int FileTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    const Row& shown = row(index.row());
    if (role == Qt::DecorationRole && index.column() == ICON) {
        // The listing gives the kind at first; the entry, once there, overrides it. The size
        // column and FileTablePanel::activated decide the same way.
        const bool folder = shown.entry ? shown.entry->isFolder() : shown.folder;
        const BrowserHooks hooks = BrowserHooks::current();
        // The hook's icon goes first. Without a hook, or when it gives a null icon, the icon is
        // chosen from the kind and the name.
        if (hooks.fileIcon) {
            const QIcon icon = hooks.fileIcon(folder, itemAt(index.row()).path());
            if (!icon.isNull())
                return icon;
        }
        return m_icons->iconFor(folder, shown.name);
    }
    if (role == Qt::TextAlignmentRole && index.column() == ICON)
        return int(Qt::AlignCenter);
    // False until the entry arrives, since the listing alone tells only folders from files. Such a
    // row shows the placeholder first and gets its special text and tool tip later.
    const bool special = shown.entry && shown.entry->isSpecial();
    if (role == Qt::ToolTipRole && special)
        return shown.entry->isLink() ? SPECIAL_LINK_TIP : SPECIAL_TIP;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ICON:
        return {};
    case NAME:
        // A local name as it is on the disk; the row keeps its text form.
        return Core::ShownPaths::name(itemAt(index.row()).path());
    case SIZE:
        // Tested before the missing entry, so a folder shows its text at once and only files show
        // the placeholder.
        if (shown.entry ? shown.entry->isFolder() : shown.folder)
            return FOLDER_TEXT;
        if (!shown.entry)
            return PLACEHOLDER;
        if (special)
            return SPECIAL_TEXT;
        // A negative size gives an empty cell, while 0 is formatted like other sizes.
        return shown.entry->size() < 0 ? QString()
                                       : Ui::ResourceTools::formatByteSize(shown.entry->size());
    case DATE:
        if (!shown.entry)
            return PLACEHOLDER;
        return shown.entry->time() == Core::FileEntry::UNKNOWN_TIME
            ? QString()
            : Core::DateText::timeText(shown.entry->time());
    default:
        return {};
    }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NAME:
        return QStringLiteral("Name");
    case SIZE:
        return QStringLiteral("Size");
    case DATE:
        return QStringLiteral("Modified");
    default:
        return QString();
    }
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void FileTableModel::setListing(const std::shared_ptr<const Core::FolderContents>& contents)
{
    beginResetModel();
    // Cancelled before the rows are moved away below, while this object still holds the requests.
    for (Row& old : m_rows) {
        if (old.request)
            old.request->cancel();
    }
    // Freeing the rows of a folder of many thousand files takes a while: a worker thread
    // does it (the rows hold plain values only).
    if (m_rows.size() > 1000) {
        QThreadPool::globalInstance()->start([rows = std::move(m_rows),
                                              names = std::move(m_rowByName),
                                              listing = std::move(m_listing)]() mutable {
            rows.clear();
            names.clear();
            listing.reset();
        });
    }
    // Also needed after the move above: a moved-from container has no guaranteed content, and
    // clearing makes it surely empty before it is filled again.
    m_rows.clear();
    m_rowByName.clear();
    // Forgets changes noted for the old rows. A flush already scheduled for them finds -1 and
    // returns, unless new entries have been stored by then.
    m_firstDirty = m_lastDirty = -1;
    m_listing = contents;
    if (contents) {
        m_rows.reserve(
            static_cast<size_t>(contents->folderNames().size() + contents->fileNames().size()));
        m_rowByName.reserve(contents->folderNames().size() + contents->fileNames().size());
        for (const QString& name : contents->folderNames()) {
            // size() is the index the row gets when it is pushed next, so the insert must come
            // first. With 2 folders and 3 files, the folders get rows 0 and 1 and the files rows 2
            // to 4.
            m_rowByName.insert(name, size());
            m_rows.push_back(Row {name, true, nullptr, nullptr});
        }
        for (const QString& name : contents->fileNames()) {
            // A file of the same name as a folder cannot be: the first row of a name wins.
            if (!m_rowByName.contains(name))
                m_rowByName.insert(name, size());
            m_rows.push_back(Row {name, false, nullptr, nullptr});
        }
    }
    endResetModel();
}

// An empty result also covers a listing without a path. Callers use this as the test for whether
// itemAt may be called.
std::optional<Core::ItemPath> FileTableModel::folderPath() const
{
    if (!m_listing || !m_listing->path())
        return std::nullopt;
    return m_listing->path();
}

Core::FileItem FileTableModel::itemAt(int index) const
{
    // Dereferences the listing and its path without a check, and the index must be in range. The
    // panel keeps this true by passing null to setListing for contents without a path.
    return Core::FileItem(m_listing->path()->child(row(index).name));
}

void FileTableModel::setEntry(int index, std::shared_ptr<const Core::FileEntry> entry)
{
    // The entry replaces the request: with the reply here there is nothing left to cancel.
    row(index).entry = std::move(entry);
    row(index).request.reset();
    // A set range means a flush is already on its way, so only the first entry of a turn starts a
    // timer. Entries for rows 7, 3 and 9 widen the range from 7-7 to 3-7 to 3-9, and the view gets
    // one change for rows 3 to 9, including rows between them that did not change.
    const bool scheduled = m_firstDirty >= 0;
    m_firstDirty = scheduled ? std::min(m_firstDirty, index) : index;
    m_lastDirty = scheduled ? std::max(m_lastDirty, index) : index;
    if (!scheduled)
        QTimer::singleShot(0, this, &FileTableModel::flush);
}

void FileTableModel::flush()
{
    if (m_firstDirty < 0)
        return;
    const int first = m_firstDirty;
    const int last = std::min(m_lastDirty, size() - 1);
    // Reset before the signal, so an entry stored by a slot of dataChanged starts a new range and
    // a new timer.
    m_firstDirty = m_lastDirty = -1;
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, COLUMN_COUNT - 1));
}

FileTablePanel::FileTablePanel(Core::ChooserSelection selection, Core::ChooserItemKind itemKind,
                               Core::ItemNotifier& loader, FileBrowserPanel& panel, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_itemKind(itemKind)
    , m_loader(loader)
    , m_panel(panel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_failureLabel = new QLabel(this);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_failureLabel->setMargin(6);
    m_failureLabel->setStyleSheet(TreeUiConstants::FAILURE_STYLE);
    m_failureLabel->hide();
    layout->addWidget(m_failureLabel);

    m_table = new QTableView(this);
    m_model = new FileTableModel(this);
    // Must come before the connection to selectionModel() below: the view creates a new selection
    // model whenever a model is set.
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows of one fixed height: a folder of many thousand rows is laid out in one step.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(FileTableModel::ICON, QHeaderView::Fixed);
    header->setSectionResizeMode(FileTableModel::NAME, QHeaderView::Stretch);
    header->setSectionResizeMode(FileTableModel::SIZE, QHeaderView::Fixed);
    header->setSectionResizeMode(FileTableModel::DATE, QHeaderView::Fixed);
    header->resizeSection(FileTableModel::ICON, 24);
    header->resizeSection(FileTableModel::SIZE, 60);
    // The date column is 115 pixels, or as wide as the locale's date texts need.
    const QString sample = Core::DateText::timeText(
        QDateTime(QDate(2000, 12, 28), QTime(23, 58)).toMSecsSinceEpoch());
    // The sample has two digits in day, month, hour and minute. If it measures 110 pixels the
    // column gets 122; if it measures 90, the sum of 102 is below the minimum and the column gets
    // 115.
    header->resizeSection(FileTableModel::DATE,
                          std::max(115, m_table->fontMetrics().horizontalAdvance(sample) + 12));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_table, 1);

    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileTablePanel::userSelectionChanged);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { activated(index.row()); });

    // The source is given a function, not a list, so it can read the selection as it stands when
    // the function is called.
    m_menuSource = std::make_unique<SelectionMenuSource>([this] { return selectedItems(); });
    (new Ui::MenuModelRenderer(m_table))->attachMenu(*m_menuSource, {m_table});
    auto* drags = new TableDragListener(*this);
    Ui::DragSupport::dragSource(m_table->viewport(), Qt::CopyAction,
                                QStringList {Choice::ItemTransfer::MIME_TYPE,
                                             Ui::DragSupport::URI_LIST,
                                             Ui::DragSupport::PLAIN_TEXT},
                                drags);

    // Done last, when the table, label and model that folderChanged works on exist. The destructor
    // takes the registration back.
    panel.addBrowserListener(this);
}

// The browser panel is held by reference and must still exist here. The entry requests are
// cancelled by the model, which is a child of this widget.
FileTablePanel::~FileTablePanel()
{
    if (m_pendingListing)
        m_pendingListing->cancel();
    m_panel.removeBrowserListener(this);
}

// Does nothing: this class replaces its rows only in folderChanged, setContents and showFailure.
void FileTablePanel::fileSystemChanged(const QString&) { }

void FileTablePanel::folderChanged(const Core::FileItem& folder)
{

    m_folder = folder;
    // These items waited for the previous folder's rows, which will no longer be shown.
    m_pendingSelection.clear();
    // The generation guards the replies for a folder's listing, the fill those for a row's entry.
    // They are separate because setContents can replace the rows while the folder stays the same,
    // and a row number is valid for one set of rows only.
    ++m_generation;
    ++m_fill;
    m_nextEntry = 0;
    // Empties the table at once, so the old folder's rows are not shown or selectable while the
    // new listing is on its way. It also makes folderPath() empty, which selectItem takes as the
    // sign to remember an item for later.
    m_model->setListing(nullptr);
    m_failureLabel->hide();
    if (m_pendingListing)
        m_pendingListing->cancel();
    const int generation = m_generation;
    QPointer<FileTablePanel> self(this);
    m_pendingListing = m_loader.requestListing(
        folder,
        ItemReply::make(
            [self, generation](const std::shared_ptr<const Core::EntryInfo>& result) {
                // The reply may come after the panel is gone or after another folder was chosen,
                // even though the request was cancelled. A result that is not a folder listing is
                // ignored.
                if (!self || self->m_generation != generation)
                    return;
                if (auto contents = std::dynamic_pointer_cast<const Core::FolderContents>(result))
                    self->setContents(contents);
            },
            [self, generation](const std::exception_ptr& failure) {
                if (self && self->m_generation == generation)
                    self->showFailure(ItemReply::message(failure));
            }));
}

void FileTablePanel::setContents(const std::shared_ptr<const Core::FolderContents>& contents)
{
    // Read before the rows are replaced, as the reset clears the selection. After folderChanged
    // this is empty; when the same folder is filled again it carries the user's selection over.
    const QList<Core::FileItem> kept = selectedItems();
    // Makes entry replies and a scheduled batch of the previous rows stale: their row numbers
    // could now point at other names.
    ++m_fill;
    m_updating = true;
    m_model->setListing(contents && contents->path() ? contents : nullptr);
    m_updating = false;
    m_failureLabel->hide();
    m_table->show();
    m_nextEntry = 0;
    // The first batch goes out at once; later ones follow from the event loop.
    requestEntries();
    QList<Core::FileItem> present;
    // What was to be selected before the rows came, then what was selected before.
    const QList<Core::FileItem> wanted = m_pendingSelection + kept;
    m_pendingSelection.clear();
    // Keeps an item only if its parent is the listed folder and its name is still listed. A
    // selected file that has since been deleted therefore drops out silently.
    for (const Core::FileItem& item : wanted) {
        if (m_model->folderPath() && item.parent()
            && item.parent()->path() == *m_model->folderPath()
            && m_model->rowOf(item.path().name()) >= 0)
            present.append(item);
    }
    // Reports the selection before contentsShown is emitted, even when nothing is left to select.
    setSelectedItems(present);
    Q_EMIT contentsShown(contents);
}

void FileTablePanel::requestEntries()
{
    // A batch per turn of the event loop: a folder of many thousand files asks for all its
    // entries without holding the window for the whole list.
    m_entriesScheduled = false;
    const int generation = m_fill;
    // m_nextEntry carries the progress from batch to batch. With 250 rows and a batch of 100,
    // three turns ask for rows 0-99, 100-199 and 200-249.
    const int end = std::min(m_model->size(), m_nextEntry + ENTRY_BATCH);
    QPointer<FileTablePanel> self(this);
    for (; m_nextEntry < end; ++m_nextEntry) {
        const int row = m_nextEntry;
        auto reply = ItemReply::make(
            [self, generation, row](const std::shared_ptr<const Core::EntryInfo>& result) {
                if (!self || self->m_fill != generation || row >= self->m_model->size())
                    return;
                if (auto entry = std::dynamic_pointer_cast<const Core::FileEntry>(result))
                    self->m_model->setEntry(row, std::move(entry));
            });
        auto request = m_loader.requestEntry(m_model->itemAt(row), std::move(reply));
        // If the reply already ran inside requestEntry, setEntry has stored the entry and cleared
        // the request. Storing the finished request then would leave it on the row for good.
        if (!m_model->row(row).entry)
            m_model->row(row).request = std::move(request);
    }
    if (m_nextEntry < m_model->size() && !m_entriesScheduled) {
        m_entriesScheduled = true;
        QTimer::singleShot(0, this, [this, generation] {
            // A timer started for replaced rows must not request entries for the new ones:
            // setContents has already begun a batch chain of its own for those.
            if (m_fill == generation)
                requestEntries();
            else
                m_entriesScheduled = false;
        });
    }
}

void FileTablePanel::showFailure(const QString& message)
{
    // Stops the batches and entry replies of the rows removed on the next line.
    ++m_fill;
    m_model->setListing(nullptr);
    m_failureLabel->setText(QStringLiteral("This folder could not be listed: ") + message);
    m_failureLabel->show();
}

QString FileTablePanel::failure() const
{
    // isHidden() tells whether the label itself was hidden, not whether it is on screen, so the
    // answer is right even while the window is not shown. The text includes the introductory words
    // set by showFailure.
    return m_failureLabel->isHidden() ? QString() : m_failureLabel->text();
}

bool FileTablePanel::admits(bool folder) const
{
    switch (m_itemKind) {
    case Core::ChooserItemKind::FILE_KIND:
        return !folder;
    case Core::ChooserItemKind::FOLDER_KIND:
        return folder;
    case Core::ChooserItemKind::ANY_KIND:
        return true;
    }
    return true;
}

QList<Core::FileItem> FileTablePanel::selectedItems() const
{
    QList<Core::FileItem> items;
    // Without a folder path itemAt must not be called, so the list is empty.
    if (!m_model->folderPath())
        return items;
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The selection model gives the rows in no promised order, such as the order they were clicked
    // in.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        items.append(m_model->itemAt(index.row()));
    return items;
}

void FileTablePanel::selectItem(const Core::FileItem& item, bool exclusive)
{
    Q_EMIT itemAboutToBeSelected(item);
    // Keeps userSelectionChanged out while the selection passes through intermediate states; one
    // selectionChanged is emitted at the end instead. The item kind and selection mode are not
    // checked here, so callers that need them applied must do so first.
    m_updating = true;
    if (exclusive)
        m_table->selectionModel()->clearSelection();
    // Rows are found by name, so the parent folder has to match first: a file of the same name
    // from another folder would otherwise select the wrong row.
    const int row
        = m_model->folderPath() && item.parent() && item.parent()->path() == *m_model->folderPath()
        ? m_model->rowOf(item.path().name())
        : -1;
    // Applies while the folder is known but has no rows yet. For example, after folderChanged a
    // call for one of its files is remembered here, and setContents selects it when the listing
    // comes.
    if (row < 0 && !m_model->folderPath() && m_folder && item.parent() == m_folder)
        m_pendingSelection.append(item); // selected when the rows come
    if (row >= 0) {
        m_table->selectionModel()->select(m_model->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Moves the current cell, from which the keyboard continues, without changing which rows
        // are selected.
        m_table->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                   QItemSelectionModel::NoUpdate);
        m_table->scrollTo(m_model->index(row, 0));
    }
    m_updating = false;
    // Emitted even if the item was not found, since an exclusive call may have cleared the
    // selection.
    Q_EMIT selectionChanged();
}

void FileTablePanel::setSelectedItems(const QList<Core::FileItem>& items)
{
    m_updating = true;
    m_table->selectionModel()->clearSelection();
    m_updating = false;
    // Each selectItem adds to the cleared selection and emits its own selectionChanged: three
    // items give three signals. An empty list makes no such call, so the signal for it is emitted
    // below.
    for (const Core::FileItem& item : items)
        selectItem(item, false);
    if (items.isEmpty())
        Q_EMIT selectionChanged();
}

void FileTablePanel::selectByName(const QString& name)
{
    const int row = m_model->rowOf(name);
    if (row < 0)
        return;
    // rowOf gives the first row of the name; a folder and a file never share one.
    if (!admits(m_model->row(row).folder))
        return;
    selectItem(m_model->itemAt(row), true);
}

bool FileTablePanel::containsFile(const Core::FileItem& item) const
{
    if (!m_model->folderPath() || !item.parent() || item.parent()->path() != *m_model->folderPath())
        return false;
    const int row = m_model->rowOf(item.path().name());
    // Goes by the kind in the listing, so the answer does not depend on whether the entry has
    // arrived.
    return row >= 0 && !m_model->row(row).folder;
}

void FileTablePanel::userSelectionChanged()
{
    // Changes made by this class report themselves; handling them here would filter half-made
    // selections.
    if (m_updating)
        return;
    // What can be chosen follows the item kind and the selection mode.
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The sort decides which row survives in single mode: the topmost admitted one, not the one
    // clicked last.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<Core::FileItem> chosen;
    bool changed = false;
    for (const QModelIndex& index : rows) {
        // With single selection of files, if rows 1 (a folder), 4 and 6 (files) are selected, row
        // 1 is refused for its kind, row 4 is chosen, and row 6 is refused because one item is
        // already chosen.
        if (!admits(m_model->row(index.row()).folder)
            || (m_selection == Core::ChooserSelection::SINGLE && !chosen.isEmpty())) {
            changed = true;
            continue;
        }
        chosen.append(m_model->itemAt(index.row()));
    }
    // setSelectedItems emits selectionChanged itself, so it is emitted directly only when nothing
    // had to be corrected.
    if (changed)
        setSelectedItems(chosen);
    else
        Q_EMIT selectionChanged();
}

void FileTablePanel::activated(int row)
{
    if (row < 0 || row >= m_model->size())
        return;
    // A copy, so the item stays valid even if showing another folder replaces the rows.
    const Core::FileItem item = m_model->itemAt(row);
    const bool folder
        = m_model->row(row).entry ? m_model->row(row).entry->isFolder() : m_model->row(row).folder;
    // A folder is entered whatever the item kind is, so that files can be reached in it. Anything
    // else counts as the final choice and is announced through the browser panel's signal.
    if (folder)
        m_panel.showFolder(true, item);
    else
        Q_EMIT m_panel.defaultSelected();
}

} // namespace Kelvane::Tree
