#include "entrycache.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/streamentry.h>

namespace Kelvane::Folder {

using Core::FileEntry;
using Core::FolderContents;

CachedItem::CachedItem(Core::FileItem item, bool isInput)
    : m_item(std::move(item))
    , m_name(m_item.path().name())
    , m_input(isInput)
{ }

EntryCache::EntryCache() = default;

EntryCache::~EntryCache() = default;

const CachedItem& EntryCache::input(const Core::FileItem& item)
{
    if (const CachedItem* known = find(item))
        return *known;
    return record(item, true);
}

const CachedItem* EntryCache::cached(Tree::Element element)
{
    return element.as<CachedItem>();
}

const CachedItem* EntryCache::find(const Core::FileItem& item)
{
    // Listings add records by the thousand and are looked up by element, so paths are
    // hashed only when somebody asks by path.
    for (; m_pathsIndexed < qsizetype(m_items.size()); ++m_pathsIndexed) {
        CachedItem& next = m_items[std::size_t(m_pathsIndexed)];
        m_byPath.insert(next.m_item.path(), &next);
    }
    return m_byPath.value(item.path(), nullptr);
}

CachedItem& EntryCache::record(const Core::FileItem& item, bool isInput)
{
    return m_items.emplace_back(item, isInput);
}

CachedItem& EntryCache::mutableRecord(const CachedItem& item)
{
    // Every record lives in m_items, which this cache owns.
    return const_cast<CachedItem&>(item);
}

Core::FileSystemType* EntryCache::fileSystemOf(const Core::ItemPath& path)
{
    if (!path.isTopLevel())
        return nullptr;
    const QString id = path.typeAt(0);
    auto found = m_fileSystems.find(id);
    if (found == m_fileSystems.end())
        found = m_fileSystems.insert(id, Core::FileSystemDescriptor::find(id)->fileSystem());
    return found->get();
}

std::shared_ptr<const FileEntry> EntryCache::entryOf(const CachedItem& item)
{
    CachedItem& self = mutableRecord(item);
    if (self.m_entry)
        return self.m_entry;
    ++m_stats;
    try {
        if (Core::FileSystemType* fileSystem = fileSystemOf(self.m_item.path())) {
            self.m_entry
                = fileSystem->stat(self.m_item.path().segmentAt(0), Core::NoProgress::instance());
        } else {
            self.m_entry = self.m_item.entry();
        }
        if (!self.m_entry)
            throw Core::CoreFailure(QStringLiteral("No entry."));
        if (self.m_entry->isSpecial())
            self.m_problem = EntryProblem::NOT_COMPARABLE;
        else if (!self.m_entry->exists())
            self.m_problem = EntryProblem::UNREADABLE;
    } catch (const Core::CoreFailure&) {
        self.m_entry = FileEntry::forPath(self.m_item.path(), false);
        self.m_problem = EntryProblem::UNREADABLE;
    }
    return self.m_entry;
}

std::shared_ptr<const FileEntry> EntryCache::entryOf(const Core::FileItem& item)
{
    const CachedItem* known = find(item);
    return entryOf(known ? *known : record(item, false));
}

std::shared_ptr<const FolderContents> EntryCache::contentsOf(const CachedItem& item)
{
    CachedItem& self = mutableRecord(item);
    if (self.m_listing)
        return self.m_listing;
    ++m_listings;
    try {
        if (Core::FileSystemType* fileSystem = fileSystemOf(self.m_item.path())) {
            self.m_listing = fileSystem->listing(self.m_item.path().segmentAt(0),
                                                 Core::NoProgress::instance());
            // A file system's own listing does not know its path; the items need it.
            if (self.m_listing && !self.m_listing->path())
                self.m_listing->setPath(self.m_item.path());
        } else {
            self.m_listing = self.m_item.listing();
        }
        if (!self.m_listing)
            throw Core::CoreFailure(QStringLiteral("No listing."));
    } catch (const Core::CoreFailure&) {
        self.m_listing = FolderContents::empty(self.m_item.path());
        if (self.m_problem == EntryProblem::NONE)
            self.m_problem = EntryProblem::UNREADABLE;
    }
    return self.m_listing;
}

std::shared_ptr<const FolderContents> EntryCache::contentsOf(const Core::FileItem& item)
{
    const CachedItem* known = find(item);
    return contentsOf(known ? *known : record(item, false));
}

const std::vector<Tree::Element>& EntryCache::childrenOf(const CachedItem& item)
{
    CachedItem& self = mutableRecord(item);
    if (self.m_childrenMade)
        return self.m_children;
    const std::shared_ptr<const FolderContents> listing = contentsOf(item);
    self.m_children.reserve(
        std::size_t(listing->folderNames().size() + listing->fileNames().size()));
    for (const QStringList* names : {&listing->folderNames(), &listing->fileNames()}) {
        for (const QString& name : *names) {
            const CachedItem& kid
                = m_items.emplace_back(Core::FileItem(self.m_item.path().child(name)), false);
            self.m_children.push_back(kid.element());
        }
    }
    self.m_childrenMade = true;
    return self.m_children;
}

EntryProblem EntryCache::problemOf(const CachedItem& item)
{
    entryOf(item);
    return item.m_problem;
}

std::shared_ptr<Core::StreamEntry> EntryCache::contentOf(const CachedItem& item)
{
    const std::shared_ptr<const FileEntry> entry = entryOf(item);
    if (item.m_problem != EntryProblem::NONE || entry->isFolder())
        throw Core::CoreFailure(
            QStringLiteral("'%1' cannot be read.").arg(item.m_item.path().text()));
    if (Core::FileSystemType* fileSystem = fileSystemOf(item.m_item.path()))
        return fileSystem->content(item.m_item.path().segmentAt(0), Core::NoProgress::instance());
    return item.m_item.content();
}

} // namespace Kelvane::Folder
