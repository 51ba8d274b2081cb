#pragma once

#include <core/services/services_export.h>

#include <QList>
#include <QString>
#include <QVariantHash>

#include <memory>

namespace Kelvane::Core {

class EntryInfo;
class FileEntry;
class FileHandler;
class FileSystemType;
class FolderContents;
class ItemPath;
class OperationSignature;
class ProgressMonitor;
class StreamEntry;
class TempFolder;

/// The one object through which every item is answered. An item directly on a file
/// system is asked of the FileSystemType registered under the path's id; an item inside a
/// container is asked of the container handler of its segment's type, given the
/// container's content, obtained the same way. Entries, contents and listings are cached
/// within one budget of BUDGET_LIMIT weight units, least recently used first out; every
/// request compares the top-level item's time with what was cached and discards
/// everything cached under that item when it changed (or is unknown). What was read while
/// the top-level item's record was replaced is returned but not cached.
///
/// Any thread: the cache state is behind one lock, and file systems and handlers are
/// called outside it. Failures of file systems and handlers pass unchanged and cache
/// nothing.
class KELVANE_CORE_SERVICES_EXPORT FileResolver
{
public:
    /// The weight budget of the caches.
    static constexpr qint64 BUDGET_LIMIT = 1'000'000;
    /// A derived record heavier than the whole budget (the index of a large archive) is
    /// kept apart, so that it neither empties the caches nor is dropped at once: at most
    /// LARGE_RECORD_COUNT such records, of LARGE_RECORD_LIMIT weight units together, least
    /// recently used first out. A weight unit is about one byte.
    static constexpr qint64 LARGE_RECORD_LIMIT = 64'000'000;
    static constexpr int LARGE_RECORD_COUNT = 2;

    /// The process's resolver, made on first use, with its temporary folder in the core
    /// bundle's folder.
    static FileResolver& instance();

    /// A resolver of its own, with the given temporary folder (for tests).
    explicit FileResolver(std::shared_ptr<TempFolder> tempFolder);
    virtual ~FileResolver();

    FileResolver(const FileResolver&) = delete;
    FileResolver& operator=(const FileResolver&) = delete;

    /// Runs an operation on a top-level item through its file system and forgets what was
    /// cached of the item and its folder. Throws FileSystemErrors::notTopLevel for an item
    /// inside a container.
    virtual QVariantHash runOperation(const ItemPath& path, const QString& kind,
                                      const QVariantHash& arguments, ProgressMonitor& monitor);
    /// The item's entry, checking the top-level item's time first.
    virtual std::shared_ptr<FileEntry> stat(const ItemPath& path, ProgressMonitor& monitor);
    /// The operations that apply to the item; none inside containers.
    virtual QList<OperationSignature> operations(const ItemPath& path, ProgressMonitor& monitor);
    /// What the caches hold for the path, or null; never asks a file system.
    virtual std::shared_ptr<FileEntry> cachedEntry(const ItemPath& path);
    virtual std::shared_ptr<StreamEntry> cachedContent(const ItemPath& path);
    virtual std::shared_ptr<FolderContents> cachedListing(const ItemPath& path);
    /// The item's bytes. Throws FileSystemErrors::notReadable for a folder, notRegular for
    /// a special item (which is never opened).
    virtual std::shared_ptr<StreamEntry> content(const ItemPath& path, ProgressMonitor& monitor);
    /// The folder's listing. Throws FileSystemErrors::notAFolder for a file.
    virtual std::shared_ptr<FolderContents> listing(const ItemPath& path, ProgressMonitor& monitor);
    /// The temporary folder, for the files of contents that must exist locally.
    virtual TempFolder& tempFolder();

    /// The content of a file without the time check. Throws FileSystemErrors::notAFile for
    /// a folder, notRegular for a special item.
    std::shared_ptr<StreamEntry> loadContent(const ItemPath& path, ProgressMonitor& monitor);
    /// The registered file system of that id. Throws CoreFailure quoting the id.
    std::shared_ptr<FileSystemType> fileSystemFor(const QString& id);
    /// The container handler of that type. Throws CoreFailure quoting the type.
    FileHandler& handlerFor(const QString& type);

    /// A record derived from an item's content, such as an archive's index, as kept by
    /// putDerived; null when none is kept. Never asks a file system.
    std::shared_ptr<EntryInfo> cachedDerived(const ItemPath& path);
    /// Keeps a record derived from the item's content beside the item's other records:
    /// within the same budget (or, heavier than all of it, among the large records), and
    /// forgotten with them when the top-level item changes. Whoever reads it back checks
    /// that it still matches the content it has.
    void putDerived(const ItemPath& path, std::shared_ptr<EntryInfo> record);

    /// Forgets everything cached.
    void clear();
    /// The weight the caches hold now.
    qint64 cacheUsed() const;
    /// The weight the large derived records hold now.
    qint64 largeRecordsUsed() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kelvane::Core
