#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/services/failures/enums.h>
#include <core/services/vfs/fileitem.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTableView;
class QWidget;

namespace Kelvane::Core {
class FileEntry;
class StructuredReader;
class StructuredWriter;
} // namespace Kelvane::Core

namespace Kelvane::Choice {

class FileListModel;

/// Where a file menu is shown, so that the menu provider offers the right entries.
KELVANE_ENUM(MenuContext, FILE_LIST, COMPARISON, BROWSER, EXPLORER)

/// What a table of a file list does: each style switches features on or off.
KELVANE_ENUM(FileListStyle, RECENT, EDITABLE, TALLYLIST, PICKER, INPUTS, OPEN_ONLY, PLAIN)

/// The switches of one FileListStyle.
struct KELVANE_COMPARE_CHOICE_EXPORT FileListFeatures
{
    bool acceptsDrops = false;
    bool handlesKeys = false;
    bool opensAndDrags = false;
    bool clearsOnMouseExit = false;
    bool findable = false;
    bool fullPaths = false;
    std::optional<MenuContext> menuContext;

    static FileListFeatures of(FileListStyle style);
};

/// One list of files and the tables that show it: any number of tables, each made with a
/// style, and every change of the list refreshes all of them. A table shows per file its
/// file system, a state icon, its path (elided in the middle when too long), size and time;
/// the entries are read by a worker thread per table, so a slow file system leaves its rows
/// pending and never blocks the window.
///
/// The list may be changed from any thread (link threads add to the remembered lists): the
/// list operations take the panel's lock, and the tables are refreshed on the UI thread.
/// The panel itself lives on the UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT FileListPanel : public QObject
{
    Q_OBJECT

public:
    /// What the window layer plugs in; each is absent until its layer sets it.
    struct Hooks
    {
        /// Opens a comparison of the items (a double click).
        std::function<void(const QList<Core::FileItem>& items)> open;
        /// Makes the table a drag source of the panel's selection, and a drop target.
        std::function<void(QTableView* table, FileListPanel& panel)> makeDragSource;
        std::function<void(QTableView* table, FileListPanel& panel)> makeDropTarget;
        /// Makes the table the target of the shared find action.
        std::function<void(QTableView* table, FileListPanel& panel)> makeFindTarget;
    };

    explicit FileListPanel(QList<Core::FileItem> items = {}, QObject* parent = nullptr);
    ~FileListPanel() override;

    /// A list of one item per entry's path.
    static QList<Core::FileItem> itemsOf(const QList<std::shared_ptr<Core::FileEntry>>& entries);

    /// Appends every item the list does not hold yet, in order; then selects the given
    /// items in every table when `select`.
    virtual void addItems(const QList<Core::FileItem>& items, bool select);
    virtual void clear();
    virtual void removeItems(const QList<Core::FileItem>& items);
    /// Removes the items selected in the newest table.
    virtual void removeSelected();

    /// A copy of the list.
    QList<Core::FileItem> items() const;
    /// In every table, selects exactly those items, without scrolling. UI thread.
    void selectItems(const QList<Core::FileItem>& items);
    /// The selection of the newest table, in row order; empty without a table. UI thread.
    QList<Core::FileItem> selectedItems() const;
    /// Refreshes every table (on the UI thread, later when called from another).
    void refreshViews();

    /// The entry of an item as the newest table has loaded it (with the item's path); an
    /// existing file of unknown size while it is pending, a missing one when it failed.
    /// Throws IllegalArgument (illegal state) for an item not in the list. UI thread.
    std::shared_ptr<Core::FileEntry> entryFor(const Core::FileItem& item) const;
    /// entryFor of every item, in order.
    QList<std::shared_ptr<Core::FileEntry>> toEntries() const;

    /// The row height of the first table; -1 without a table.
    int itemHeight() const;
    /// The height that shows every row: items × itemHeight + 4.
    int heightHint() const;

    /// Appends the items of the list element `name`.
    void readList(Core::StructuredReader& reader, const QString& name);
    void writeList(Core::StructuredWriter& writer, const QString& name) const;

    /// A new table of the list, inside a composite of its own, made in `parent`. UI thread.
    QWidget* createControl(QWidget* parent, FileListStyle style);
    /// The tables, oldest first.
    QList<QTableView*> tables() const;

    static void setHooks(Hooks hooks);

Q_SIGNALS:
    /// The list changed (on the UI thread).
    void listChanged();

protected:
    /// Replaces the list under the lock; for subclasses.
    void setItemsLocked(QList<Core::FileItem> items);
    /// The model of a new table; a subclass shows other texts through its own.
    virtual FileListModel* createModel(bool fullPaths, QObject* parent) const;
    mutable std::recursive_mutex m_mutex;
    QList<Core::FileItem> m_items; // guarded by m_mutex

private:
    QTableView* newestTable() const;

    QList<QPointer<QTableView>> m_tables; // UI thread
};

/// The recent inputs: newest first, no duplicates, at most limit() items.
class KELVANE_COMPARE_CHOICE_EXPORT RecentFileList : public FileListPanel
{
    Q_OBJECT

public:
    using FileListPanel::FileListPanel;

    /// Moves the items to the front (in their order) and drops the oldest beyond limit();
    /// `select` is not used.
    void addItems(const QList<Core::FileItem>& items, bool select) override;

    /// The most items kept: the core setting once it is set, 100 until then.
    static int limit();
    static void setLimitSource(std::function<int()> source);
};

/// A list that cannot be edited: every change throws IllegalArgument (unsupported).
class KELVANE_COMPARE_CHOICE_EXPORT ReadOnlyFileList : public FileListPanel
{
    Q_OBJECT

public:
    using FileListPanel::FileListPanel;

    void addItems(const QList<Core::FileItem>& items, bool select) override;
    void clear() override;
    void removeItems(const QList<Core::FileItem>& items) override;
    void removeSelected() override;
};

} // namespace Kelvane::Choice
