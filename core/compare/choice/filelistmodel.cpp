/*
 * Supplies the rows of a file-list table and reads file entries in the background so that painting
 * does not wait for a slow file system. When a cell needs an entry, the model queues the item once
 * with its loader and shows a pending mark. The loader's thread takes the queue in batches, reads
 * the entries and posts them to the UI thread, where the model stores them and signals the changed
 * rows. The views then ask again and get the real text or icon. The path delegate separately
 * shortens long paths to the cell's width.
 */
#include "filelistmodel.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/util/datetext.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/shownpaths.h>
#include <core/ui/resources/descriptorimages.h>
#include <core/ui/resources/resourcetools.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStyle>

namespace Kelvane::Choice {

namespace {

// An ellipsis: Latin-1 has none, so the text is a QString literal, not a Latin-1 view.
const QString s_pending = QStringLiteral("\u2026");
const QLatin1String s_notAvailable("n/a");
const QLatin1String s_folder("folder");
const QLatin1String s_error("error");
const QLatin1String s_elision("...");
// The most items one takeNext hands over: 150 waiting items go out as 64, 64 and 22.
constexpr int s_batch = 64;
constexpr qint64 s_flushMillis = 100;

// Indexed by the Column enum, so the order and number of entries must match it. The state column
// has an empty title.
const char* const s_headers[] = {"File system", "", "Path", "Size", "Modified"};

// The handler of the container an item lies in; none for an item directly on a file
// system, or inside a container of a type no handler reads.
std::shared_ptr<const Core::FileHandlerDescriptor> containerHandler(const Core::ItemPath& path)
{
    if (path.isTopLevel())
        return nullptr;
    try {
        return Core::FileHandlerDescriptor::find(path.lastType());
    } catch (const Core::CoreFailure&) {
        return nullptr;
    }
}

} // namespace

std::shared_ptr<EntryLoader> EntryLoader::start(FileListModel* model)
{
    std::shared_ptr<EntryLoader> loader(new EntryLoader(model));
    // The thread starts only after construction is complete, since it calls the virtual methods
    // overridden here.
    loader->startThread();
    return loader;
}

EntryLoader::EntryLoader(FileListModel* model)
    : WorkerThread(model)
    , m_model(model)
{ }

EntryLoader::~EntryLoader() = default;

void EntryLoader::request(const Core::FileItem& item)
{
    const std::lock_guard lock(workerLock());
    m_queue.push_back(item);
    wake();
}

// Takes no lock itself although it changes m_queue, so the caller must hold workerLock(). The list
// type returned must be exactly the one process casts to, or the cast throws.
std::any EntryLoader::takeNext()
{
    QList<Core::FileItem> batch;
    while (!m_queue.empty() && batch.size() < s_batch) {
        batch.append(m_queue.front());
        m_queue.pop_front();
    }
    return batch;
}

bool EntryLoader::isIdle() const
{
    return m_queue.empty();
}

void EntryLoader::process(std::any request)
{
    const auto batch = std::any_cast<QList<Core::FileItem>>(request);
    QList<std::pair<Core::FileItem, FileListModel::Holder>> results;
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    // Posts a copy of the results gathered so far and restarts the clock; with nothing gathered it
    // posts nothing.
    const auto flush = [&] {
        if (results.isEmpty())
            return;
        // Posted to the application, not to the model: the model may go on the UI thread at any
        // moment, and only there can the pointer be checked without a race.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model = m_model, results] {
                if (model)
                    model->deliver(results);
            },
            Qt::QueuedConnection);
        results.clear();
        sinceFlush.restart();
    };
    for (const Core::FileItem& item : batch) {
        // Leaving here drops the results read since the last flush.
        if (!isRunning() || !m_model)
            return;
        FileListModel::Holder holder;
        try {
            holder.entry = item.entry();
        } catch (const Core::CoreFailure&) {
            // A failed read is still delivered, as a holder with a null entry. Otherwise the item
            // would stay in m_requested and its row would look pending for good.
            holder.entry = nullptr;
        }
        results.append({item, holder});
        // A slow file system shows its rows as they come, not after the whole batch.
        if (sinceFlush.elapsed() >= s_flushMillis)
            flush();
    }
    flush();
}

FileListModel::FileListModel(bool fullPaths, QObject* parent)
    : QAbstractTableModel(parent)
    , m_fullPaths(fullPaths)
    , m_icons(std::make_unique<Ui::ResourceTools>())
{
    m_loader = EntryLoader::start(this);
}

FileListModel::~FileListModel()
{
    // Results already posted may still arrive after this; they find the loader's QPointer null and
    // are discarded.
    m_loader->stopWorker();
}

void FileListModel::setItems(const QList<Core::FileItem>& items)
{
    beginResetModel();
    // The holders and the requested set survive the reset, so items that stay in the list show
    // their entries at once and are not read again.
    m_items = items;
    endResetModel();
}

// An empty optional means not read yet, while a holder with a null entry means the read failed.
// Callers have to test both, in that order.
std::optional<FileListModel::Holder> FileListModel::loadedHolder(const Core::FileItem& item) const
{
    const auto found = m_holders.constFind(item);
    if (found == m_holders.cend())
        return std::nullopt;
    return *found;
}

// Size, time and state cells of one row all come through here, and m_requested makes them share a
// single request. It is mutable because data(), which leads here, is const.
std::optional<FileListModel::Holder> FileListModel::holderFor(const Core::FileItem& item) const
{
    std::optional<Holder> holder = loadedHolder(item);
    // A row painted again while its item waits is not queued again: a slow file system
    // would otherwise be asked for the same entries over and over.
    if (!holder && !m_requested.contains(item)) {
        m_requested.insert(item);
        m_loader->request(item);
    }
    return holder;
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < COLUMN_COUNT)
        return QString::fromLatin1(s_headers[section]);
    return {};
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Core::FileItem& item = m_items[index.row()];
    if (role == Qt::DisplayRole) {
        // Views call data() while painting, and Qt does not support exceptions passing through its
        // event handling, so a failure ends as a cell text here and as no icon below.
        try {
            return text(item, index.column());
        } catch (const std::exception&) {
            return QString(s_error);
        }
    }
    if (role == Qt::DecorationRole) {
        try {
            return icon(item, index.column());
        } catch (const std::exception&) {
            return {};
        }
    }
    // Centres the file system and state columns; the comparison relies on those two coming first
    // in the enum.
    if (role == Qt::TextAlignmentRole && index.column() <= STATE)
        return QVariant::fromValue(Qt::AlignCenter);
    // The tooltip gives the path even where the cell shows only a name or a shortened form.
    if (role == Qt::ToolTipRole && index.column() == PATH)
        return Core::ShownPaths::path(item.path());
    return {};
}

QString FileListModel::text(const Core::FileItem& item, int column) const
{
    switch (column) {
    case FILE_SYSTEM: {
        const QString type = item.path().typeAt(0);
        // Tested before the lookups below, because a snapshot lies on no file system that they
        // could name.
        if (type == SNAPSHOT_TYPE)
            return YOUR_VERSION_TEXT;
        // An entry inside an archive lies in the archive's file system, not the disk's.
        if (const auto handler = containerHandler(item.path()))
            return handler->name();
        return Core::FileSystemDescriptor::find(type)->name();
    }
    case STATE:
        return {};
    case PATH:
        // The file system has a column of its own: the path column shows the path within
        // it, or only the item's name.
        return m_fullPaths ? Core::ShownPaths::innerPath(item.path())
                           : Core::ShownPaths::name(item.path());
    case SIZE: {
        const std::optional<Holder> holder = holderFor(item);
        if (!holder)
            return s_pending;
        // The order of the tests matters: the null check guards the calls after it, and size() is
        // reached only for an existing entry that is neither a folder nor special.
        if (!holder->entry || !holder->entry->exists())
            return s_notAvailable;
        if (holder->entry->isFolder())
            return s_folder;
        if (holder->entry->isSpecial())
            return s_notAvailable;
        return Ui::ResourceTools::formatByteSize(holder->entry->size());
    }
    case TIME: {
        const std::optional<Holder> holder = holderFor(item);
        if (!holder)
            return s_pending;
        if (!holder->entry || !holder->entry->exists()
            || holder->entry->time() == Core::FileEntry::UNKNOWN_TIME)
            return s_notAvailable;
        return Core::DateText::timeText(holder->entry->time());
    }
    default:
        throw Core::Checks::badIndex(column);
    }
}

QVariant FileListModel::icon(const Core::FileItem& item, int column) const
{
    // Follows the same order as text(): snapshot, then container handler, then file system, so
    // icon and name in this column agree.
    if (column == FILE_SYSTEM) {
        const QString type = item.path().typeAt(0);
        if (type == SNAPSHOT_TYPE)
            return {};
        if (const auto handler = containerHandler(item.path()))
            return Ui::DescriptorImages::icon(*handler);
        return Ui::DescriptorImages::icon(*Core::FileSystemDescriptor::find(type));
    }
    if (column != STATE)
        return {};
    QStyle* style = QApplication::style();
    const std::optional<Holder> holder = holderFor(item);
    // The state column shows a reload icon while the read is pending, a warning when it failed or
    // the item does not exist, and the file-type icon otherwise.
    if (!holder)
        return style->standardIcon(QStyle::SP_BrowserReload);
    if (!holder->entry || !holder->entry->exists())
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    // The file's type as the desktop shows it, as the file browser does.
    return m_icons->iconFor(holder->entry->isFolder(), item.path().name());
}

// The holder is stored before the change signal, so the repaint it causes finds the entry and does
// not queue the item again.
void FileListModel::deliver(const QList<std::pair<Core::FileItem, Holder>>& results)
{
    QSet<Core::FileItem> delivered;
    for (const auto& [item, holder] : results) {
        m_holders.insert(item, holder);
        m_requested.remove(item);
        delivered.insert(item);
    }
    // One change signal over the rows of the batch, not one per row.
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_items.size(); ++row) {
        if (delivered.contains(m_items[row])) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    // Results for rows 2 and 7 give one signal covering rows 2 to 7, including the untouched ones
    // between. Items no longer in the list keep their holder but cause no signal.
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, COLUMN_COUNT - 1));
}

const QString FileListModel::SNAPSHOT_TYPE = QStringLiteral("snapshot");
const QString FileListModel::YOUR_VERSION_TEXT = QStringLiteral("your version");

QString FileListModel::pendingText()
{
    return s_pending;
}

QString FileListModel::notAvailableText()
{
    return s_notAvailable;
}

QString FileListModel::folderText()
{
    return s_folder;
}

std::pair<QString, QString> PathDelegate::elide(const QString& text, const QFontMetrics& metrics,
                                                int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return {text, {}};
    // The later of the two separators counts. Without one, no last segment can be kept whole, so
    // the text is elided in the middle instead.
    const qsizetype separator = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    if (separator < 0)
        return {metrics.elidedText(text, Qt::ElideMiddle, width), {}};
    const QString tail = s_elision + text.mid(separator);
    QString head = text.left(separator);
    const int tailWidth = metrics.horizontalAdvance(tail);
    // At 10 pixels a character and a width of 200, /home/user/docs/a.txt needs 210. The tail
    // .../a.txt takes 90, so the head is cut to /home/user, 100 pixels, because 11 characters
    // would reach exactly 200. If the tail alone is too wide, the head ends up empty and the tail
    // is still returned whole.
    while (!head.isEmpty() && metrics.horizontalAdvance(head) + tailWidth >= width)
        head.chop(1);
    return {head, tail};
}

void PathDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QString text = background.text;
    // The style draws the cell's background and selection without text; the text taken out above
    // is then drawn in its two parts.
    background.text.clear();
    QStyle* style = background.widget ? background.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);

    const QRect cell = option.rect.adjusted(3, 0, -3, 0);
    const auto [head, tail] = elide(text, option.fontMetrics, cell.width());
    // Saved and restored so that the pen colour does not carry over to whatever is painted next.
    painter->save();
    painter->setPen(option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, head);
    if (!tail.isEmpty()) {
        // The tail is aligned to the right edge, so the pixels left over from cutting the head
        // appear as a gap before the elision.
        painter->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, tail);
    }
    painter->restore();
}

} // namespace Kelvane::Choice
