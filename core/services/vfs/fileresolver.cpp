#include "fileresolver.h"

#include "fileentry.h"
#include "filehandler.h"
#include "filehandlerdescriptor.h"
#include "filesystemdescriptor.h"
#include "filesystemerrors.h"
#include "filesystemtype.h"
#include "foldercontents.h"
#include "itempath.h"
#include "operationsignature.h"
#include "streamentry.h"
#include "tempfolder.h"
#include "uithreadcheck.h"

#include <core/services/failures/failures.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/tasks/progressmonitor.h>

#include <QHash>
#include <QSet>

#include <limits>
#include <list>
#include <mutex>
#include <unordered_map>

namespace Kelvane::Core {

namespace {

const QLatin1String s_resolving("Resolving ");
const QLatin1String s_reading("Reading from ");
const QLatin1String s_innerMisplaced("An inner entry was cached under a root it does not lie in.");
const QLatin1String s_tempFolderName("temp");

class EntryCache;

struct CacheNode
{
    explicit CacheNode(const ItemPath& key)
        : path(key)
    { }

    EntryCache* owner = nullptr;
    ItemPath path;
    qint64 weight = 0;
    std::shared_ptr<EntryInfo> entry;
    // A record its users alone keep, only observed: null entry.
    std::weak_ptr<EntryInfo> observed;
    std::list<CacheNode*>::iterator position;

    std::shared_ptr<EntryInfo> record() const { return entry ? entry : observed.lock(); }
};

// The recency order of the nodes of all three caches and the sum of their weights. Every
// call is made under the resolver's lock.
class CacheBudget
{
public:
    explicit CacheBudget(qint64 limit, size_t maxCount = std::numeric_limits<size_t>::max())
        : m_limit(limit)
        , m_maxCount(maxCount)
    { }

    void touch(CacheNode& node) { m_recency.splice(m_recency.end(), m_recency, node.position); }
    void add(CacheNode& node)
    {
        node.position = m_recency.insert(m_recency.end(), &node);
        m_used += node.weight;
        evict();
    }
    void remove(CacheNode& node)
    {
        m_recency.erase(node.position);
        m_used -= node.weight;
    }
    qint64 used() const { return m_used; }

private:
    // Evicts the least recently used nodes until the caches are within the limits again. A
    // record larger than the whole budget so stays uncached.
    void evict();

    std::list<CacheNode*> m_recency;
    qint64 m_used = 0;
    qint64 m_limit;
    size_t m_maxCount;
};

// One of the three caches: records by path, and for each top-level item the inner paths
// cached under it, so that they go when it changes.
class EntryCache
{
public:
    explicit EntryCache(CacheBudget& budget)
        : m_budget(budget)
    { }

    std::shared_ptr<EntryInfo> get(const ItemPath& path)
    {
        const auto found = m_byPath.find(path);
        if (found == m_byPath.end())
            return nullptr;
        std::shared_ptr<EntryInfo> record = found->second->record();
        if (!record) {
            // Its last user let go of it.
            removePath(path);
            return nullptr;
        }
        m_budget.touch(*found->second);
        return record;
    }
    // Without touching: for the root check, which must not keep a root young by itself.
    std::shared_ptr<EntryInfo> peek(const ItemPath& path) const
    {
        const auto found = m_byPath.find(path);
        return found == m_byPath.end() ? nullptr : found->second->record();
    }

    void put(const ItemPath& path, std::shared_ptr<EntryInfo> entry)
    {
        entry->setPath(path);
        // A record cached for the same path by another thread leaves every index first.
        removePath(path);
        auto node = std::make_unique<CacheNode>(path);
        node->owner = this;
        if (entry->isHeldByUsers()) {
            node->observed = entry;
        } else {
            node->weight = entry->cacheWeight();
            node->entry = std::move(entry);
        }
        CacheNode& added = *node;
        m_byPath.emplace(path, std::move(node));
        if (!path.isTopLevel())
            m_byRoot[path.prefix(0)].insert(path);
        m_budget.add(added);
    }

    void putInner(const ItemPath& root, const ItemPath& path, std::shared_ptr<EntryInfo> entry)
    {
        if (!root.isTopLevel() || path.isTopLevel() || path.prefix(0) != root)
            throw UncheckedFailure(s_innerMisplaced);
        put(path, std::move(entry));
    }

    void invalidate(const ItemPath& root)
    {
        removePath(root);
        const auto inner = m_byRoot.find(root);
        if (inner == m_byRoot.end())
            return;
        const QSet<ItemPath> paths = std::move(inner.value());
        m_byRoot.erase(inner);
        for (const ItemPath& path : paths)
            removeNode(path);
    }

    // Called by the budget when it evicts the node.
    void evicted(CacheNode& node)
    {
        const ItemPath path = node.path;
        m_budget.remove(node);
        forgetInner(path);
        m_byPath.erase(path);
    }

    // Forgets the path's record, if any.
    void remove(const ItemPath& path) { removePath(path); }

    void clear()
    {
        for (auto& [path, node] : m_byPath)
            m_budget.remove(*node);
        m_byPath.clear();
        m_byRoot.clear();
    }

private:
    void removePath(const ItemPath& path)
    {
        forgetInner(path);
        removeNode(path);
    }
    void removeNode(const ItemPath& path)
    {
        const auto found = m_byPath.find(path);
        if (found == m_byPath.end())
            return;
        m_budget.remove(*found->second);
        m_byPath.erase(found);
    }
    void forgetInner(const ItemPath& path)
    {
        if (path.isTopLevel())
            return;
        const auto inner = m_byRoot.find(path.prefix(0));
        if (inner == m_byRoot.end())
            return;
        inner->remove(path);
        if (inner->isEmpty())
            m_byRoot.erase(inner);
    }

    CacheBudget& m_budget;
    std::unordered_map<ItemPath, std::unique_ptr<CacheNode>> m_byPath;
    QHash<ItemPath, QSet<ItemPath>> m_byRoot;
};

void CacheBudget::evict()
{
    while ((m_used > m_limit || m_recency.size() > m_maxCount) && !m_recency.empty()) {
        CacheNode& oldest = *m_recency.front();
        oldest.owner->evicted(oldest);
    }
}

template<typename T>
std::shared_ptr<T> as(std::shared_ptr<EntryInfo> entry)
{
    return std::dynamic_pointer_cast<T>(std::move(entry));
}

void report(ProgressMonitor& monitor, QLatin1String what, const QString& subject)
{
    monitor.progress(what + subject, 0);
}

QString defaultTempParent()
{
    return CoreBundleActivator::coreFolder() + u'/' + s_tempFolderName;
}

} // namespace

struct FileResolver::Private
{
    explicit Private(std::shared_ptr<TempFolder> folder)
        : tempFolder(std::move(folder))
    { }

    std::shared_ptr<TempFolder> tempFolder;
    mutable std::mutex mutex;
    CacheBudget budget {BUDGET_LIMIT}; // guarded by mutex, and so are the caches
    EntryCache entries {budget};
    EntryCache contents {budget};
    EntryCache listings {budget};
    EntryCache derived {budget};
    // Derived records too heavy for the budget, apart from it.
    CacheBudget largeBudget {LARGE_RECORD_LIMIT, size_t(LARGE_RECORD_COUNT)};
    EntryCache largeDerived {largeBudget};

    std::shared_ptr<EntryInfo> get(EntryCache& cache, const ItemPath& path)
    {
        const std::lock_guard lock(mutex);
        return cache.get(path);
    }
    // The root's record as cached now, taken before a read whose result is then cached
    // under that root.
    std::shared_ptr<EntryInfo> rootRecord(const ItemPath& path)
    {
        const std::lock_guard lock(mutex);
        return entries.peek(path.prefix(0));
    }
    // Caches what was read since `rootRecord` was taken. When the root's record was replaced
    // or dropped in between, the root changed (or was forgotten) while the read ran: the
    // result may show the old state, so it goes to its caller only.
    void put(EntryCache& cache, const ItemPath& path, std::shared_ptr<EntryInfo> entry,
             const std::shared_ptr<EntryInfo>& rootRecord)
    {
        const std::lock_guard lock(mutex);
        if (!rootRecord || entries.peek(path.prefix(0)) != rootRecord) {
            entry->setPath(path);
            return;
        }
        if (path.isTopLevel())
            cache.put(path, std::move(entry));
        else
            cache.putInner(path.prefix(0), path, std::move(entry));
    }
    // Forgets everything cached under the root and keeps its fresh entry, as one step.
    void refreshRoot(const ItemPath& root, std::shared_ptr<FileEntry> fresh)
    {
        const std::lock_guard lock(mutex);
        entries.invalidate(root);
        contents.invalidate(root);
        listings.invalidate(root);
        derived.invalidate(root);
        largeDerived.invalidate(root);
        if (fresh)
            entries.put(root, std::move(fresh));
    }
};

FileResolver& FileResolver::instance()
{
    static FileResolver resolver(std::make_shared<TempFolder>(defaultTempParent()));
    return resolver;
}

FileResolver::FileResolver(std::shared_ptr<TempFolder> tempFolder)
    : d(std::make_unique<Private>(std::move(tempFolder)))
{ }

FileResolver::~FileResolver() = default;

QVariantHash FileResolver::runOperation(const ItemPath& path, const QString& kind,
                                        const QVariantHash& arguments, ProgressMonitor& monitor)
{
    if (!path.isTopLevel())
        throw FileSystemErrors::notTopLevel();
    const std::shared_ptr<FileSystemType> fileSystem = fileSystemFor(path.lastType());
    // Whatever the operation changed must be read again, even where a time stamp of a
    // coarse clock would not show it.
    struct Forget
    {
        Private& d;
        const ItemPath& path;
        ~Forget()
        {
            d.refreshRoot(path, nullptr);
            if (const auto parent = path.parent())
                d.refreshRoot(*parent, nullptr);
        }
    } forget {*d, path};
    return fileSystem->runOperation(path.lastSegment(), kind, arguments, monitor);
}

std::shared_ptr<FileEntry> FileResolver::stat(const ItemPath& path, ProgressMonitor& monitor)
{
    report(monitor, s_resolving, path.text());
    const std::shared_ptr<FileSystemType> fileSystem = fileSystemFor(path.typeAt(0));
    const ItemPath root = path.prefix(0);
    std::shared_ptr<FileEntry> cached;
    {
        const std::lock_guard lock(d->mutex);
        cached = as<FileEntry>(d->entries.peek(root));
    }
    std::shared_ptr<FileEntry> fresh = fileSystem->stat(path.segmentAt(0), monitor);
    std::shared_ptr<FileEntry> rootEntry;
    // A changed size with an unchanged time is a change as well.
    if (cached && fresh->time() != FileEntry::UNKNOWN_TIME && *cached == *fresh) {
        const std::lock_guard lock(d->mutex);
        d->entries.get(root);
        rootEntry = cached;
    } else {
        report(monitor, s_resolving, root.text());
        d->refreshRoot(root, fresh);
        rootEntry = fresh;
    }
    if (path.isTopLevel())
        return rootEntry;

    if (auto entry = as<FileEntry>(d->get(d->entries, path)))
        return entry;
    report(monitor, s_resolving, path.text());
    const std::shared_ptr<StreamEntry> containerContent = loadContent(path.container(), monitor);
    std::shared_ptr<FileEntry> entry
        = handlerFor(path.lastType()).stat(*containerContent, path.lastSegment(), monitor);
    d->put(d->entries, path, entry, rootEntry);
    return entry;
}

QList<OperationSignature> FileResolver::operations(const ItemPath& path, ProgressMonitor& monitor)
{
    if (!path.isTopLevel())
        return {};
    return fileSystemFor(path.typeAt(0))->operations(path.segmentAt(0), monitor);
}

std::shared_ptr<FileEntry> FileResolver::cachedEntry(const ItemPath& path)
{
    return as<FileEntry>(d->get(d->entries, path));
}

std::shared_ptr<StreamEntry> FileResolver::cachedContent(const ItemPath& path)
{
    return as<StreamEntry>(d->get(d->contents, path));
}

std::shared_ptr<FolderContents> FileResolver::cachedListing(const ItemPath& path)
{
    return as<FolderContents>(d->get(d->listings, path));
}

std::shared_ptr<StreamEntry> FileResolver::content(const ItemPath& path, ProgressMonitor& monitor)
{
    report(monitor, s_resolving, path.text());
    const std::shared_ptr<FileEntry> entry = stat(path, monitor);
    if (entry->isSpecial())
        throw FileSystemErrors::notRegular(path);
    if (entry->isFolder())
        throw FileSystemErrors::notReadable();
    return loadContent(path, monitor);
}

std::shared_ptr<FolderContents> FileResolver::listing(const ItemPath& path,
                                                      ProgressMonitor& monitor)
{
    report(monitor, s_resolving, path.text());
    if (!stat(path, monitor)->isFolder())
        throw FileSystemErrors::notAFolder();
    if (auto cached = as<FolderContents>(d->get(d->listings, path)))
        return cached;
    const std::shared_ptr<EntryInfo> rootRecord = d->rootRecord(path);
    std::shared_ptr<FolderContents> listing;
    if (path.isTopLevel()) {
        listing = fileSystemFor(path.typeAt(0))->listing(path.segmentAt(0), monitor);
    } else {
        const std::shared_ptr<StreamEntry> containerContent
            = loadContent(path.container(), monitor);
        listing
            = handlerFor(path.lastType()).listing(*containerContent, path.lastSegment(), monitor);
    }
    // A listing cancelled on the way may be partial or empty: it answers its caller, but is
    // never kept as the folder's contents for the next one.
    if (monitor.shouldContinue())
        d->put(d->listings, path, listing, rootRecord);
    return listing;
}

TempFolder& FileResolver::tempFolder()
{
    return *d->tempFolder;
}

std::shared_ptr<StreamEntry> FileResolver::loadContent(const ItemPath& path,
                                                       ProgressMonitor& monitor)
{
    std::shared_ptr<FileEntry> entry = as<FileEntry>(d->get(d->entries, path));
    if (!entry) {
        report(monitor, s_resolving, path.text());
        if (path.isTopLevel()) {
            entry = fileSystemFor(path.typeAt(0))->stat(path.segmentAt(0), monitor);
            // A root that left the cache may have changed since: what is cached under it
            // goes with the new entry.
            d->refreshRoot(path, entry);
        } else {
            const std::shared_ptr<EntryInfo> rootRecord = d->rootRecord(path);
            const std::shared_ptr<StreamEntry> containerContent
                = loadContent(path.container(), monitor);
            entry
                = handlerFor(path.lastType()).stat(*containerContent, path.lastSegment(), monitor);
            d->put(d->entries, path, entry, rootRecord);
        }
    }
    if (entry->isFolder())
        throw FileSystemErrors::notAFile(path);
    if (entry->isSpecial())
        throw FileSystemErrors::notRegular(path);
    if (auto cached = as<StreamEntry>(d->get(d->contents, path)))
        return cached;
    const std::shared_ptr<EntryInfo> rootRecord = d->rootRecord(path);
    std::shared_ptr<StreamEntry> content;
    if (path.isTopLevel()) {
        report(monitor, s_reading, path.typeAt(0));
        content = fileSystemFor(path.typeAt(0))->content(path.segmentAt(0), monitor);
    } else {
        report(monitor, s_reading, path.text());
        const std::shared_ptr<StreamEntry> containerContent
            = loadContent(path.container(), monitor);
        content
            = handlerFor(path.lastType()).content(*containerContent, path.lastSegment(), monitor);
    }
    d->put(d->contents, path, content, rootRecord);
    return content;
}

std::shared_ptr<FileSystemType> FileResolver::fileSystemFor(const QString& id)
{
    UiThreadCheck::checkFileSystem(id);
    return FileSystemDescriptor::find(id)->fileSystem();
}

FileHandler& FileResolver::handlerFor(const QString& type)
{
    return FileHandlerDescriptor::find(type)->handler();
}

void FileResolver::clear()
{
    const std::lock_guard lock(d->mutex);
    d->entries.clear();
    d->contents.clear();
    d->listings.clear();
    d->derived.clear();
    d->largeDerived.clear();
}

std::shared_ptr<EntryInfo> FileResolver::cachedDerived(const ItemPath& path)
{
    const std::lock_guard lock(d->mutex);
    if (auto record = d->derived.get(path))
        return record;
    return d->largeDerived.get(path);
}

void FileResolver::putDerived(const ItemPath& path, std::shared_ptr<EntryInfo> record)
{
    const std::lock_guard lock(d->mutex);
    // One record per path: a new one replaces the old in whichever cache held it.
    d->derived.remove(path);
    d->largeDerived.remove(path);
    EntryCache& cache = record->cacheWeight() > BUDGET_LIMIT ? d->largeDerived : d->derived;
    if (path.isTopLevel())
        cache.put(path, std::move(record));
    else
        cache.putInner(path.prefix(0), path, std::move(record));
}

qint64 FileResolver::cacheUsed() const
{
    const std::lock_guard lock(d->mutex);
    return d->budget.used();
}

qint64 FileResolver::largeRecordsUsed() const
{
    const std::lock_guard lock(d->mutex);
    return d->largeBudget.used();
}

} // namespace Kelvane::Core
