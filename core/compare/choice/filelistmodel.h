#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/services/vfs/fileitem.h>
#include <core/ui/work/workerthread.h>

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStyledItemDelegate>

#include <deque>
#include <memory>
#include <optional>

namespace Kelvane::Core {
class FileEntry;
}

namespace Kelvane::Ui {
class ResourceTools;
}

namespace Kelvane::Choice {

class FileListModel;

/// Reads the entries of one table's items on its own thread and hands them to the model in
/// batches (queued, never a blocking round trip per row). Ends with the model.
class KELVANE_COMPARE_CHOICE_EXPORT EntryLoader : public Ui::WorkerThread
{
public:
    static std::shared_ptr<EntryLoader> start(FileListModel* model);
    ~EntryLoader() override;

    /// Queues the item; any thread.
    void request(const Core::FileItem& item);

protected:
    std::any takeNext() override;
    bool isIdle() const override;
    void process(std::any request) override;

private:
    explicit EntryLoader(FileListModel* model);

    QPointer<FileListModel> m_model;
    std::deque<Core::FileItem> m_queue; // guarded by workerLock()
};

/// The rows of one table: a copy of the list and, per item, the entry its loader read.
/// Columns: file system, state icon, path, size, time. UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { FILE_SYSTEM, STATE, PATH, SIZE, TIME, COLUMN_COUNT };
    /// What a holder says: not read yet, read (the entry), or failed (null).
    struct Holder
    {
        std::shared_ptr<Core::FileEntry> entry;
    };

    FileListModel(bool fullPaths, QObject* parent);
    ~FileListModel() override;

    void setItems(const QList<Core::FileItem>& items);
    const QList<Core::FileItem>& items() const { return m_items; }
    /// The holder of the item; none while it is pending (then the item is queued).
    std::optional<Holder> holderFor(const Core::FileItem& item) const;
    /// The holder without queueing.
    std::optional<Holder> loadedHolder(const Core::FileItem& item) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Takes loaded entries; called on the UI thread by the loader.
    void deliver(const QList<std::pair<Core::FileItem, Holder>>& results);

    static QString pendingText();
    static QString notAvailableText();
    static QString folderText();

    /// The first path segment of the user's unsaved version of an input written to a
    /// temporary file (a snapshot). Such an item lies on no file system, so the file-system
    /// column names it YOUR_VERSION_TEXT instead.
    static const QString SNAPSHOT_TYPE;
    static const QString YOUR_VERSION_TEXT;

private:
    QString text(const Core::FileItem& item, int column) const;
    QVariant icon(const Core::FileItem& item, int column) const;

    bool m_fullPaths;
    QList<Core::FileItem> m_items;
    QHash<Core::FileItem, Holder> m_holders;
    mutable QSet<Core::FileItem> m_requested; // queued, not delivered yet
    std::shared_ptr<EntryLoader> m_loader;
    std::unique_ptr<Ui::ResourceTools> m_icons; // file-type icons, kept for the model's life
};

/// Draws the path column: the whole path when it fits, else its beginning, an elision and
/// its last segment, which stays whole.
class KELVANE_COMPARE_CHOICE_EXPORT PathDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// The elided form of the text for the width in the font's metrics: {head, tail}; tail
    /// empty when the text fits.
    static std::pair<QString, QString> elide(const QString& text, const QFontMetrics& metrics,
                                             int width);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace Kelvane::Choice
