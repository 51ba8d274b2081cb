#pragma once

#include <differs/folder/folder_export.h>

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/foldercontents.h>
#include <core/tree/pairs/element.h>

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace Kelvane::Core {
class FileSystemType;
class StreamEntry;
} // namespace Kelvane::Core

namespace Kelvane::Folder {

/// Why an item cannot take part in a content comparison.
enum class EntryProblem {
    /// Nothing known against it.
    NONE,
    /// Its entry or listing could not be read, or it has vanished since its folder was listed.
    UNREADABLE,
    /// A FIFO, a socket, a device or a link that leads nowhere: never opened.
    NOT_COMPARABLE,
};

/// One item of a folder comparison as the entry cache keeps it: the item, its name, and what
/// its file system answered about it. The elements of a folder comparison's pair tree point at
/// these; they live as long as their cache.
class KELVANE_DIFFERS_FOLDER_EXPORT CachedItem
{
public:
    /// A compared folder, given from outside.
    explicit CachedItem(Core::FileItem item, bool isInput = true);
    /// A child found in the parent's listing; its item is made when first asked for.
    CachedItem(const CachedItem& parent, QString name);

    /// The item (made on first use for a listed child, on the cache's thread).
    const Core::FileItem& item() const;
    /// The last segment's last name.
    const QString& name() const { return m_name; }
    /// The name that pairs with the same name in a folder of another file system: a local
    /// name as the disk has it (its text form writes a "%" as "%25"), so that a folder and a
    /// zip archive of it pair their names. A local name of bytes that are no UTF-8 keeps
    /// its text form behind a NUL, which no decoded name holds.
    const QString& matchName() const { return m_matchName; }
    /// The record of the folder whose listing held the item; null for a given item.
    const CachedItem* parent() const { return m_parent; }
    /// Whether the item was given to the cache from outside (a compared folder), rather than
    /// found in a listing.
    bool isInput() const { return m_input; }
    /// The names from below `ancestor` down to this item, joined by "/"; the item's path
    /// text when the ancestor is not above it.
    QString pathBelow(const CachedItem& ancestor) const;
    /// The handle of this item in pair trees.
    Tree::Element element() const { return Tree::Element::of(this); }
    /// The target text of a symbolic link found in a local folder's listing; null for
    /// anything else, and where the target could not be read.
    const QString& linkTarget() const { return m_linkTarget; }
    /// What a special item found in a local folder's listing is ("fifo", "socket", or a
    /// device with its number): two special items of the same kind are the same, since
    /// neither is ever opened. Null for anything else, and where it is not known.
    const QString& specialKind() const { return m_specialKind; }

private:
    friend class EntryCache;

    const CachedItem* m_parent = nullptr;
    mutable std::optional<Core::FileItem> m_item;
    QString m_name;
    QString m_matchName;
    std::shared_ptr<Core::FileEntry> m_entry;
    std::shared_ptr<Core::FolderContents> m_listing;
    std::vector<Tree::Element> m_children;
    // The entries of the listing's names when the listing brought them along.
    std::vector<std::shared_ptr<Core::FileEntry>> m_childEntries;
    std::vector<QString> m_childLinkTargets;
    std::vector<QString> m_childSpecialKinds;
    QString m_linkTarget;
    QString m_specialKind;
    bool m_input;
    bool m_childrenMade = false;
    EntryProblem m_problem = EntryProblem::NONE;
};

/// The entries and listings of the items of one folder comparison, each asked of its file
/// system once: a failure is kept as an empty file (for an entry) or an empty listing, and
/// remembered as the item's problem, so that the comparison never takes it for equal. Items
/// directly on a file system are asked of that file system; items inside containers through
/// the resolver. Nothing is ever removed. One thread at a time (the comparison's task, then
/// the UI thread).
class KELVANE_DIFFERS_FOLDER_EXPORT EntryCache
{
public:
    EntryCache();
    ~EntryCache();
    EntryCache(const EntryCache&) = delete;
    EntryCache& operator=(const EntryCache&) = delete;

    /// The kept record of an item given from outside (a compared folder), made on first use.
    const CachedItem& input(const Core::FileItem& item);
    /// The record of an element of this cache's trees; null for none or a foreign element.
    static const CachedItem* cached(Tree::Element element);
    /// The record of an item with that path, when the cache has one.
    const CachedItem* find(const Core::FileItem& item);

    /// The item's entry: what its file system reports, or, when that fails, an empty file of
    /// time 0 (the item's problem is then UNREADABLE).
    std::shared_ptr<const Core::FileEntry> entryOf(const CachedItem& item);
    std::shared_ptr<const Core::FileEntry> entryOf(const Core::FileItem& item);
    /// The item's listing, or an empty one when it cannot be read (UNREADABLE).
    std::shared_ptr<const Core::FolderContents> contentsOf(const CachedItem& item);
    std::shared_ptr<const Core::FolderContents> contentsOf(const Core::FileItem& item);
    /// The items of the listing in its order, sub-folders first, then files.
    const std::vector<Tree::Element>& childrenOf(const CachedItem& item);
    /// What keeps the item out of a content comparison; reads its entry first.
    EntryProblem problemOf(const CachedItem& item);
    /// The bytes of a file, asked of its file system. Throws CoreFailure.
    std::shared_ptr<Core::StreamEntry> contentOf(const CachedItem& item);
    /// The path on the local disk of a folder directly on the local file system (not inside
    /// a container); null for any other item.
    QString localFolderPath(const CachedItem& folder);
    /// Records that the item's bytes could not be read, though its entry could.
    void setUnreadable(const CachedItem& item);

    /// How many entries and listings were asked of file systems.
    qint64 statCount() const { return m_stats; }
    qint64 listingCount() const { return m_listings; }
    qint64 itemCount() const { return qint64(m_items.size()); }

private:
    CachedItem& record(const Core::FileItem& item, bool isInput);
    /// The file system of a top-level item; null for an item inside a container.
    Core::FileSystemType* fileSystemOf(const Core::ItemPath& path);
    CachedItem& mutableRecord(const CachedItem& item);
    /// Keeps an entry and what it tells against comparing the item.
    void adoptEntry(CachedItem& item, std::shared_ptr<Core::FileEntry> entry);

    std::deque<CachedItem> m_items;
    QHash<Core::ItemPath, CachedItem*> m_byPath; // every record once m_pathsIndexed
    qsizetype m_pathsIndexed = 0; // records of m_items already in m_byPath
    struct FileSystemRecord
    {
        std::shared_ptr<Core::FileSystemType> fileSystem;
        bool isLocal = false;
    };
    FileSystemRecord& fileSystemRecord(const QString& id);
    QHash<QString, FileSystemRecord> m_fileSystems;
    qint64 m_stats = 0;
    qint64 m_listings = 0;
};

} // namespace Kelvane::Folder
