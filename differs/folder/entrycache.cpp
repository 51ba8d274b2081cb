/*
 * Keeps the records of a folder comparison's items and fills them on demand, so that an entry or
 * listing, once asked for, is answered from its record afterwards, failures included. childrenOf
 * takes the listing from contentsOf, adds a record for each name and hands over the entries that a
 * local folder's reading brought along, which spares entryOf a separate question. Records sit in a
 * deque that only grows at its end, so the references, parent pointers and tree elements that
 * point at them hold for the life of the cache.
 */
#include "entrycache.h"

#include "localfolderreader.h"

#include <algorithm>

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/localfiles.h>
#include <core/services/vfs/shownpaths.h>
#include <core/services/vfs/streamentry.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QStringDecoder>

namespace Kelvane::Folder {

using Core::FileEntry;
using Core::FolderContents;

namespace {

// A local name's text form differs from the name on disk only where it holds a "%".
QString matchNameOf(const CachedItem& parent, const QString& name)
{
    if (!name.contains(u'%'))
        return name;
    // Only a child directly in a folder of the local file system has a disk name to go back to; a
    // name inside a container stays as it is.
    const Core::ItemPath& folder = parent.item().path();
    if (!folder.isTopLevel() || folder.typeAt(0) != Core::ShownPaths::LOCAL_ID)
        return name;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString onDisk = decoder(Core::LocalFiles::encodeName(name));
    // A name shown as "100%25" comes out as "100%". hasError can answer only after the line above
    // has converted the bytes.
    return decoder.hasError() ? QChar(u'\0') + name : onDisk;
}

} // namespace

// m_name is read from m_item because the argument has been moved from by then; this relies on
// m_item being declared before m_name, and m_name before m_matchName.
CachedItem::CachedItem(Core::FileItem item, bool isInput)
    : m_item(std::move(item))
    , m_name(m_item->path().name())
    , m_matchName(m_name)
    , m_input(isInput)
{ }

CachedItem::CachedItem(const CachedItem& parent, QString name)
    : m_parent(&parent)
    , m_name(std::move(name))
    , m_matchName(matchNameOf(parent, m_name))
    , m_input(false)
{ }

const Core::FileItem& CachedItem::item() const
{
    // Most listed files are only asked about by their folder's reading: their paths,
    // costly to make, are made when somebody needs them.
    if (!m_item)
        m_item.emplace(m_parent->item().path().child(m_name));
    return *m_item;
}

QString CachedItem::pathBelow(const CachedItem& ancestor) const
{
    QStringList names;
    for (const CachedItem* at = this; at; at = at->m_parent) {
        if (at == &ancestor) {
            // The walk goes upwards, so the names were gathered last first: for "a/b/c" below "a"
            // they are c, b and come out as "b/c".
            std::reverse(names.begin(), names.end());
            return names.join(u'/');
        }
        names.append(at->m_name);
    }
    return item().path().innerText();
}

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
        // With 5 of 8 records indexed, this hashes numbers 5 to 7 only. Of two records with the
        // same path, the later one replaces the earlier in m_byPath.
        CachedItem& next = m_items[std::size_t(m_pathsIndexed)];
        m_byPath.insert(next.item().path(), &next);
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

EntryCache::FileSystemRecord& EntryCache::fileSystemRecord(const QString& id)
{
    auto found = m_fileSystems.find(id);
    if (found == m_fileSystems.end()) {
        FileSystemRecord fresh;
        fresh.fileSystem = Core::FileSystemDescriptor::find(id)->fileSystem();
        // The cast is made once per file system id. The shared pointer in the record is what keeps
        // the raw pointers handed out by fileSystemOf valid.
        fresh.isLocal = dynamic_cast<Tree::LocalFileSystemType*>(fresh.fileSystem.get()) != nullptr;
        found = m_fileSystems.insert(id, fresh);
    }
    return *found;
}

Core::FileSystemType* EntryCache::fileSystemOf(const Core::ItemPath& path)
{
    if (!path.isTopLevel())
        return nullptr;
    return fileSystemRecord(path.typeAt(0)).fileSystem.get();
}

void EntryCache::adoptEntry(CachedItem& self, std::shared_ptr<FileEntry> entry)
{
    self.m_entry = std::move(entry);
    // Special is asked before existence, so an entry that is both special and absent counts as
    // NOT_COMPARABLE.
    if (self.m_entry->isSpecial())
        self.m_problem = EntryProblem::NOT_COMPARABLE;
    else if (!self.m_entry->exists())
        self.m_problem = EntryProblem::UNREADABLE;
}

std::shared_ptr<const FileEntry> EntryCache::entryOf(const CachedItem& item)
{
    CachedItem& self = mutableRecord(item);
    if (self.m_entry)
        return self.m_entry;
    ++m_stats;
    try {
        if (Core::FileSystemType* fileSystem = fileSystemOf(self.item().path())) {
            self.m_entry
                = fileSystem->stat(self.item().path().segmentAt(0), Core::NoProgress::instance());
        } else {
            self.m_entry = self.item().entry();
        }
        if (!self.m_entry)
            throw Core::CoreFailure(QStringLiteral("No entry."));
        if (self.m_entry->isSpecial())
            self.m_problem = EntryProblem::NOT_COMPARABLE;
        else if (!self.m_entry->exists())
            self.m_problem = EntryProblem::UNREADABLE;
    } catch (const Core::CoreFailure&) {
        // Keeping an entry after a failure makes the test at the top succeed next time, so the
        // file system is not asked again.
        self.m_entry = FileEntry::forPath(self.item().path(), false);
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
        const Core::ItemPath& path = self.item().path();
        if (path.isTopLevel() && fileSystemRecord(path.typeAt(0)).isLocal
            && !path.segmentAt(0).isEmpty()) {
            // One pass over the open folder answers its listing and its children's entries.
            Internal::LocalFolder folder = Internal::readLocalFolder(path.segmentAt(0));
            // The entries, link targets and special kinds run in step with the listing's names,
            // folders before files; childrenOf picks them up by index.
            self.m_listing = std::move(folder.listing);
            self.m_childEntries = std::move(folder.entries);
            self.m_childLinkTargets = std::move(folder.linkTargets);
            self.m_childSpecialKinds = std::move(folder.specialKinds);
        } else if (Core::FileSystemType* fileSystem = fileSystemOf(path)) {
            self.m_listing = fileSystem->listing(path.segmentAt(0), Core::NoProgress::instance());
        } else {
            self.m_listing = self.item().listing();
        }
        if (!self.m_listing)
            throw Core::CoreFailure(QStringLiteral("No listing."));
    } catch (const Core::CoreFailure&) {
        self.m_listing = FolderContents::empty(self.item().path());
        // A problem already found is kept: an item known as NOT_COMPARABLE does not turn into
        // UNREADABLE because its listing fails too.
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
    // A flag is needed because an empty folder has an empty m_children even after it was read.
    if (self.m_childrenMade)
        return self.m_children;
    const std::shared_ptr<const FolderContents> listing = contentsOf(item);
    self.m_children.reserve(
        std::size_t(listing->folderNames().size() + listing->fileNames().size()));
    // One index runs over both name lists: with 2 folders and 3 files, the first file has index 2.
    // The vectors stay empty when the listing came without such extras, hence the size tests
    // below.
    std::size_t index = 0;
    for (const QStringList* names : {&listing->folderNames(), &listing->fileNames()}) {
        for (const QString& name : *names) {
            CachedItem& kid = m_items.emplace_back(self, name);
            if (index < self.m_childEntries.size() && self.m_childEntries[index]) {
                ++m_stats;
                // The kid's entry is set from here on, so a later entryOf returns at once; a null
                // entry is passed over and left for entryOf to ask.
                adoptEntry(kid, std::move(self.m_childEntries[index]));
            }
            if (index < self.m_childLinkTargets.size())
                kid.m_linkTarget = std::move(self.m_childLinkTargets[index]);
            if (index < self.m_childSpecialKinds.size())
                kid.m_specialKind = std::move(self.m_childSpecialKinds[index]);
            ++index;
            self.m_children.push_back(kid.element());
        }
    }
    // The contents now belong to the kids. clear alone would keep the memory, so shrink_to_fit
    // asks for it back.
    self.m_childEntries.clear();
    self.m_childEntries.shrink_to_fit();
    self.m_childLinkTargets.clear();
    self.m_childLinkTargets.shrink_to_fit();
    self.m_childSpecialKinds.clear();
    self.m_childSpecialKinds.shrink_to_fit();
    self.m_childrenMade = true;
    return self.m_children;
}

EntryProblem EntryCache::problemOf(const CachedItem& item)
{
    // m_problem starts as NONE, so without this reading a vanished file would seem to have no
    // problem.
    entryOf(item);
    return item.m_problem;
}

QString EntryCache::localFolderPath(const CachedItem& folder)
{
    const Core::ItemPath& path = folder.item().path();
    if (path.isTopLevel() && fileSystemRecord(path.typeAt(0)).isLocal
        && !path.segmentAt(0).isEmpty())
        return path.segmentAt(0);
    return QString();
}

void EntryCache::setUnreadable(const CachedItem& item)
{
    CachedItem& self = mutableRecord(item);
    if (self.m_problem == EntryProblem::NONE)
        self.m_problem = EntryProblem::UNREADABLE;
}

std::shared_ptr<Core::StreamEntry> EntryCache::contentOf(const CachedItem& item)
{
    const std::shared_ptr<const FileEntry> entry = entryOf(item);
    // Refusing here keeps special items unopened, since opening a FIFO can block until somebody
    // writes to it. An item marked by setUnreadable is refused without a new try.
    if (item.m_problem != EntryProblem::NONE || entry->isFolder())
        throw Core::CoreFailure(
            QStringLiteral("'%1' cannot be read.").arg(item.item().path().text()));
    if (Core::FileSystemType* fileSystem = fileSystemOf(item.item().path()))
        return fileSystem->content(item.item().path().segmentAt(0), Core::NoProgress::instance());
    return item.item().content();
}

} // namespace Kelvane::Folder
