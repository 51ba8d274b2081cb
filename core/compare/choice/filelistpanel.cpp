/*
 * Keeps a mutex-guarded list of files and mirrors it into every table made for it. A change edits
 * m_items under m_mutex, releases the lock and calls refreshViews, which moves to the UI thread if
 * needed, gives each table's model the new list, restores the selection by item and emits
 * listChanged. Keys, double clicks and menus read the selection back from the newest living table.
 * createControl wires a table from its style's switches and the static hooks as they stand then,
 * so hooks must be set before the tables that need them. One subclass reorders and trims on
 * adding; the other throws on adding, clearing or removing.
 */
#include "filelistpanel.h"

#include "filelistmodel.h"
#include "filemenusource.h"

#include <core/ui/actions/menumodelrenderer.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/util/datetext.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/filesystemdescriptor.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSet>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace Kelvane::Choice {

namespace {

// readList and writeList share these two names, so changing either makes lists written earlier
// unreadable.
const QLatin1String s_itemElement("item");
const QLatin1String s_pathAttribute("path");
const QLatin1String s_notInList("The item is not in the file list.");

// Separate from each panel's m_mutex; no code here holds both at once, so there is no lock order
// to keep.
std::mutex s_hookMutex;
FileListPanel::Hooks s_hooks; // guarded by s_hookMutex
std::function<int()> s_limitSource; // guarded by s_hookMutex

// Hands out a copy, so hooks run with the lock released and one of them may call setHooks without
// blocking on this non-recursive mutex.
FileListPanel::Hooks hooks()
{
    const std::lock_guard lock(s_hookMutex);
    return s_hooks;
}

// Also false when no application object exists; refreshViews then queues itself instead of
// touching widgets.
bool onUiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

/// Keeps a table's menu source for as long as the table lives.
class MenuSourceHolder : public QObject
{
public:
    MenuSourceHolder(std::unique_ptr<PanelMenuSource> menuSource, QObject* parent)
        : QObject(parent)
        , source(std::move(menuSource))
    { }
    std::unique_ptr<PanelMenuSource> source;
};

/// The keys and the mouse of one table, as its style asks.
class TableFilter : public QObject
{
public:
    // The table is both parent and watched object, so the filter is deleted with it. The panel is
    // held by reference and must be alive whenever the table delivers events.
    TableFilter(QTableView* table, FileListPanel& panel, const FileListFeatures& features)
        : QObject(table)
        , m_table(table)
        , m_panel(panel)
        , m_features(features)
    {
        table->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_table)
            return false;
        // The event is not consumed here: control falls through to the final return, so the table
        // still does its own leave handling.
        if (event->type() == QEvent::Leave && m_features.clearsOnMouseExit) {
            m_table->clearSelection();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Returning true swallows the event. Without this a PICKER table would still select
            // all rows on the select-all shortcut, because QTableView handles it by itself. Other
            // keys, such as the arrows, pass through.
            if (!m_features.handlesKeys)
                return key->matches(QKeySequence::SelectAll) || key->key() == Qt::Key_Delete;
            // Only a bare Delete removes items; Shift+Delete, for example, goes on to the table.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                m_panel.removeSelected();
                return true;
            }
            if (key->matches(QKeySequence::SelectAll)) {
                m_table->selectAll();
                return true;
            }
        }
        return false;
    }

private:
    QTableView* m_table;
    FileListPanel& m_panel;
    FileListFeatures m_features;
};

} // namespace

// The values are positional and must follow the field order of FileListFeatures: swapping two bool
// fields there would still compile but change the styles. For example, TALLYLIST differs from
// EDITABLE only in the fourth value, so its selection survives the mouse leaving the table.
FileListFeatures FileListFeatures::of(FileListStyle style)
{
    // acceptsDrops, handlesKeys, opensAndDrags, clearsOnMouseExit, findable, fullPaths, menu
    switch (style) {
    case FileListStyle::RECENT:
        return {false, true, true, true, true, true, MenuContext::FILE_LIST};
    case FileListStyle::EDITABLE:
        return {true, true, true, true, true, true, MenuContext::FILE_LIST};
    case FileListStyle::TALLYLIST:
        return {true, true, true, false, true, true, MenuContext::FILE_LIST};
    case FileListStyle::PICKER:
        return {false, false, false, false, false, true, std::nullopt};
    case FileListStyle::INPUTS:
        return {false, false, true, true, false, true, MenuContext::COMPARISON};
    case FileListStyle::OPEN_ONLY:
        return {false, false, true, false, false, false, MenuContext::COMPARISON};
    case FileListStyle::PLAIN:
        return {false, false, false, false, false, false, std::nullopt};
    }
    // Reached only by a value outside the cases above. As the switch has no default label,
    // compilers can warn when a new style is not handled.
    throw Core::Checks::unhandledValue(style);
}

FileListPanel::FileListPanel(QList<Core::FileItem> items, QObject* parent)
    : QObject(parent)
{
    // Keeps the first of equal items, so A, B, A becomes A, B. No lock is needed, as no other
    // thread can know the panel yet.
    QSet<Core::FileItem> held;
    for (const Core::FileItem& item : items) {
        if (!held.contains(item)) {
            held.insert(item);
            m_items.append(item);
        }
    }
}

FileListPanel::~FileListPanel() = default;

QList<Core::FileItem> FileListPanel::itemsOf(const QList<std::shared_ptr<Core::FileEntry>>& entries)
{
    return Core::FileEntry::toFileItems(entries);
}

void FileListPanel::addItems(const QList<Core::FileItem>& items, bool select)
{
    {
        const std::lock_guard lock(m_mutex);
        // The set grows with the list, so repeats inside the argument are dropped too: adding B,
        // C, C to A, B gives A, B, C.
        QSet<Core::FileItem> held(m_items.cbegin(), m_items.cend());
        for (const Core::FileItem& item : items) {
            if (!held.contains(item)) {
                held.insert(item);
                m_items.append(item);
            }
        }
    }
    // Called after the lock is released, so that receivers of listChanged do not run while other
    // threads wait for the list.
    refreshViews();
    // Must follow the refresh, because selectItems looks for the items in the models' rows. From
    // another thread the refresh is only queued at this point, so the selection request is
    // dropped.
    if (select && onUiThread())
        selectItems(items);
}

void FileListPanel::clear()
{
    setItemsLocked({});
}

void FileListPanel::removeItems(const QList<Core::FileItem>& items)
{
    {
        const std::lock_guard lock(m_mutex);
        // Removes every occurrence of a given item; items that are not in the list are ignored.
        const QSet<Core::FileItem> removed(items.cbegin(), items.cend());
        m_items.removeIf([&](const Core::FileItem& item) { return removed.contains(item); });
    }
    refreshViews();
}

void FileListPanel::removeSelected()
{
    // The selection is copied out before the list changes, and removeItems is virtual, so a
    // subclass's version applies here as well.
    removeItems(selectedItems());
}

// The caller need not hold the lock, as it is taken here; because m_mutex is recursive, a caller
// that does hold it is not blocked.
void FileListPanel::setItemsLocked(QList<Core::FileItem> items)
{
    {
        const std::lock_guard lock(m_mutex);
        m_items = std::move(items);
    }
    refreshViews();
}

QList<Core::FileItem> FileListPanel::items() const
{
    // Callers loop over the copy without the lock; Qt's implicit sharing makes it cheap until one
    // side changes.
    const std::lock_guard lock(m_mutex);
    return m_items;
}

FileListModel* FileListPanel::createModel(bool fullPaths, QObject* parent) const
{
    // The rest of the class casts a table's model straight to FileListModel, so a proxy model must
    // not be put in between.
    return new FileListModel(fullPaths, parent);
}

void FileListPanel::refreshViews()
{
    // The queued call reads the list when it runs, not when it was posted, so it shows the latest
    // state. Qt discards it if the panel is destroyed first.
    if (!onUiThread()) {
        QMetaObject::invokeMethod(this, &FileListPanel::refreshViews, Qt::QueuedConnection);
        return;
    }
    // One copy serves all tables, so they show the same rows even if another thread edits the list
    // during the loop.
    const QList<Core::FileItem> current = items();
    for (const QPointer<QTableView>& table : m_tables) {
        if (!table)
            continue;
        auto* model = static_cast<FileListModel*>(table->model());
        // Keep the selection across the refresh.
        QSet<Core::FileItem> selected;
        // Row numbers refer to the model's old items, so they have to be turned into items before
        // setItems replaces those.
        for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
            if (index.row() < model->items().size())
                selected.insert(model->items()[index.row()]);
        }
        model->setItems(current);
        // Selecting by item lets a row move: if B is selected in A, B and A is removed, B stays
        // selected at row 0. Ranges span all columns because selectedRows reports only fully
        // selected rows.
        QItemSelection selection;
        for (int row = 0; row < current.size(); ++row) {
            if (selected.contains(current[row]))
                selection.select(model->index(row, 0),
                                 model->index(row, FileListModel::COLUMN_COUNT - 1));
        }
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    // Emitted once per refresh, after all tables are up to date, even if there are no tables or
    // the change left the list as it was.
    Q_EMIT listChanged();
}

void FileListPanel::selectItems(const QList<Core::FileItem>& items)
{
    for (const QPointer<QTableView>& table : m_tables) {
        if (!table)
            continue;
        auto* model = static_cast<FileListModel*>(table->model());
        const QSet<Core::FileItem> wanted(items.cbegin(), items.cend());
        QItemSelection selection;
        // Items without a row are passed over, and an empty argument clears the selection.
        for (int row = 0; row < model->items().size(); ++row) {
            if (wanted.contains(model->items()[row]))
                selection.select(model->index(row, 0),
                                 model->index(row, FileListModel::COLUMN_COUNT - 1));
        }
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
}

QTableView* FileListPanel::newestTable() const
{
    // createControl appends, so the newest table is last; pointers to destroyed tables read as
    // null and are skipped.
    for (auto table = m_tables.crbegin(); table != m_tables.crend(); ++table) {
        if (*table)
            return table->data();
    }
    return nullptr;
}

QList<Core::FileItem> FileListPanel::selectedItems() const
{
    QTableView* table = newestTable();
    if (!table)
        return {};
    // Rows index the model's items rather than m_items, which another thread may have changed
    // before the queued refresh has run.
    auto* model = static_cast<FileListModel*>(table->model());
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows by selection range, not by position: picking row 3 and then
    // row 1 must still give 1, 3.
    std::sort(rows.begin(), rows.end());
    QList<Core::FileItem> selected;
    for (const int row : rows)
        selected.append(model->items()[row]);
    return selected;
}

std::shared_ptr<Core::FileEntry> FileListPanel::entryFor(const Core::FileItem& item) const
{
    if (!items().contains(item))
        throw Core::IllegalArgument(s_notInList);
    std::shared_ptr<Core::FileEntry> entry;
    // A loaded entry is copied, so setPath below leaves the model's own entry alone. A holder
    // without an entry means the reading failed; no holder, or no table, falls through to the
    // placeholder.
    if (QTableView* table = newestTable()) {
        const auto holder = static_cast<FileListModel*>(table->model())->loadedHolder(item);
        if (holder && holder->entry)
            entry = std::make_shared<Core::FileEntry>(*holder->entry);
        else if (holder)
            entry = Core::FileEntry::forPath(item.path(), false);
    }
    if (!entry)
        entry = Core::FileEntry::file(Core::FileEntry::UNKNOWN_TIME, true, -1);
    entry->setPath(item.path());
    return entry;
}

QList<std::shared_ptr<Core::FileEntry>> FileListPanel::toEntries() const
{
    QList<std::shared_ptr<Core::FileEntry>> entries;
    for (const Core::FileItem& item : items())
        entries.append(entryFor(item));
    return entries;
}

int FileListPanel::itemHeight() const
{
    for (const QPointer<QTableView>& table : m_tables) {
        if (table)
            return table->verticalHeader()->defaultSectionSize();
    }
    return -1;
}

int FileListPanel::heightHint() const
{
    // Needs a table for the row height: 5 items at 20 pixels give 5 × 20 + 4 = 104.
    return static_cast<int>(items().size()) * itemHeight() + 4;
}

void FileListPanel::readList(Core::StructuredReader& reader, const QString& name)
{
    reader.readStart(name);
    // Collected apart from m_items, so the lock is not held while reading, and an exception from
    // the reader leaves the list untouched.
    QList<Core::FileItem> read;
    while (reader.nextIsStart()) {
        reader.readStart(s_itemElement);
        read.append(Core::FileItem(reader.attribute(s_pathAttribute)));
        reader.readEnd(s_itemElement);
    }
    reader.readEnd(name);
    {
        const std::lock_guard lock(m_mutex);
        m_items.append(read);
    }
    refreshViews();
}

void FileListPanel::writeList(Core::StructuredWriter& writer, const QString& name) const
{
    writer.startElement(name);
    for (const Core::FileItem& item : items()) {
        writer.startElement(s_itemElement);
        writer.setAttribute(s_pathAttribute, item.path().text());
        writer.endElement(s_itemElement);
    }
    writer.endElement(name);
}

QWidget* FileListPanel::createControl(QWidget* parent, FileListStyle style)
{
    const FileListFeatures features = FileListFeatures::of(style);
    auto* composite = new QWidget(parent);
    auto* layout = new QVBoxLayout(composite);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new QTableView(composite);
    layout->addWidget(table);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(true);
    table->setWordWrap(false);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->verticalHeader()->hide();
    // Fixed rows keep the default section size, which itemHeight reports for every row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Parented to the table because setModel does not take ownership.
    FileListModel* model = createModel(features.fullPaths, table);
    model->setItems(items());
    table->setModel(model);
    table->setItemDelegateForColumn(FileListModel::PATH, new PathDelegate(table));
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(FileListModel::FILE_SYSTEM, QHeaderView::Interactive);
    header->setSectionResizeMode(FileListModel::STATE, QHeaderView::Fixed);
    header->setSectionResizeMode(FileListModel::PATH, QHeaderView::Stretch);
    header->setSectionResizeMode(FileListModel::SIZE, QHeaderView::Interactive);
    header->setSectionResizeMode(FileListModel::TIME, QHeaderView::Interactive);
    header->setMinimumSectionSize(24);
    // Equal to the minimum section size set above; a larger minimum would widen this column.
    table->setColumnWidth(FileListModel::STATE, 24);
    table->setColumnWidth(FileListModel::SIZE, 80);
    // Widths from the texts the columns hold, never from the rows: measuring every row would
    // ask for every row's entry.
    const QFontMetrics metrics = table->fontMetrics();
    // Starts from the header text and grows to the widest file system name: a header of 70 pixels
    // and names of 40 and 95 give 95 + 12 = 107.
    int nameWidth = metrics.horizontalAdvance(
        table->model()->headerData(FileListModel::FILE_SYSTEM, Qt::Horizontal).toString());
    for (const auto& descriptor : Core::FileSystemDescriptor::all())
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(descriptor->name()));
    table->setColumnWidth(FileListModel::FILE_SYSTEM, nameWidth + 12);
    table->setColumnWidth(
        FileListModel::TIME,
        metrics.horizontalAdvance(Core::DateText::timeText(QDateTime::currentMSecsSinceEpoch()))
            + 16);

    // One snapshot serves the whole table; a later setHooks affects only tables made after it.
    const Hooks current = hooks();
    new TableFilter(table, *this, features);
    if (features.menuContext) {
        // The source lives as long as the table: its holder is a child of the table made
        // after the renderer, and children go in the order they came, so it goes last.
        auto* renderer = new Ui::MenuModelRenderer(table);
        auto* holder = new MenuSourceHolder(
            std::make_unique<PanelMenuSource>(*this, *features.menuContext), table);
        renderer->createMenu(*holder->source, table);
    }
    if (features.opensAndDrags) {
        if (current.open) {
            // The hook is captured by value, and with the panel as context the connection ends
            // when the panel is destroyed.
            connect(table, &QAbstractItemView::doubleClicked, this,
                    [this, open = current.open] { open(selectedItems()); });
        }
        if (current.makeDragSource)
            current.makeDragSource(table, *this);
    }
    if (features.acceptsDrops && current.makeDropTarget)
        current.makeDropTarget(table, *this);
    if (features.findable && current.makeFindTarget)
        current.makeFindTarget(table, *this);

    // Added after the hooks have run, so a hook that calls tables() or selectedItems() straight
    // away does not see this table yet.
    m_tables.append(table);
    // By the time destroyed is emitted the QPointer is already null, so the null entries are the
    // ones to drop.
    connect(table, &QObject::destroyed, this, [this] {
        m_tables.removeIf([](const QPointer<QTableView>& each) { return each.isNull(); });
    });
    return composite;
}

QList<QTableView*> FileListPanel::tables() const
{
    QList<QTableView*> result;
    for (const QPointer<QTableView>& table : m_tables) {
        if (table)
            result.append(table.data());
    }
    return result;
}

void FileListPanel::setHooks(Hooks newHooks)
{
    const std::lock_guard lock(s_hookMutex);
    s_hooks = std::move(newHooks);
}

void RecentFileList::addItems(const QList<Core::FileItem>& items, bool /*select*/)
{
    // Read before m_mutex is taken, so the limit source never runs under the list lock.
    const int most = limit();
    {
        const std::lock_guard lock(m_mutex);
        const QSet<Core::FileItem> added(items.cbegin(), items.cend());
        // Dropping the old places first turns an item already held into a move. With a limit of 3,
        // adding D, B to A, B, C leaves A, C, then D, B, A, C, and the cut gives D, B, A.
        m_items.removeIf([&](const Core::FileItem& item) { return added.contains(item); });
        QList<Core::FileItem> front;
        QSet<Core::FileItem> inFront;
        for (const Core::FileItem& item : items) {
            if (!inFront.contains(item)) {
                inFront.insert(item);
                front.append(item);
            }
        }
        m_items = front + m_items;
        if (m_items.size() > most)
            m_items.erase(m_items.begin() + most, m_items.end());
    }
    refreshViews();
}

int RecentFileList::limit()
{
    std::function<int()> source;
    {
        const std::lock_guard lock(s_hookMutex);
        source = s_limitSource;
    }
    // Called outside the lock, so the source may itself use the functions guarded by it. A result
    // of 0 or less becomes 1, which also keeps the erase position in addItems valid.
    return source ? std::max(1, source()) : 100;
}

void RecentFileList::setLimitSource(std::function<int()> source)
{
    const std::lock_guard lock(s_hookMutex);
    s_limitSource = std::move(source);
}

void ReadOnlyFileList::addItems(const QList<Core::FileItem>&, bool)
{
    throw Core::Checks::unsupported();
}

void ReadOnlyFileList::clear()
{
    throw Core::Checks::unsupported();
}

void ReadOnlyFileList::removeItems(const QList<Core::FileItem>&)
{
    throw Core::Checks::unsupported();
}

void ReadOnlyFileList::removeSelected()
{
    throw Core::Checks::unsupported();
}

} // namespace Kelvane::Choice
