/*
 * Gives a folder comparison's tree its children, parents and group keys, all answered from the
 * entry cache. Patterns are sorted once, at construction, into exact names and suffixes, and
 * childList then drops the children whose names match either. The methods are const, yet asking
 * them can make the cache read entries and listings.
 */
#include "folderchildren.h"

namespace Kelvane::Folder {

using namespace Qt::StringLiterals;

FolderChildren::FolderChildren(EntryCache& cache, const QStringList& patterns)
    : m_cache(cache)
{
    for (const QString& pattern : patterns) {
        // "*.o" is kept as ".o" and compared with the end of a name; a "*" further on, as in
        // "a*b", is an ordinary character.
        if (pattern.startsWith(u'*'))
            m_suffixes.append(pattern.mid(1));
        else
            m_names.append(pattern);
    }
}

FolderChildren::~FolderChildren() = default;

bool FolderChildren::isExcluded(const QString& name) const
{
    for (const QString& exact : m_names) {
        if (name == exact)
            return true;
    }
    for (const QString& suffix : m_suffixes) {
        if (name.endsWith(suffix))
            return true;
    }
    return false;
}

std::vector<Tree::Element> FolderChildren::childList(const CachedItem& item) const
{
    const std::shared_ptr<const Core::FileEntry> entry = m_cache.entryOf(item);
    if (!entry->isFolder() || (entry->isLink() && !item.isInput()))
        return {};
    const std::vector<Tree::Element>& all = m_cache.childrenOf(item);
    if (m_names.isEmpty() && m_suffixes.isEmpty())
        return all;
    std::vector<Tree::Element> kept;
    kept.reserve(all.size());
    for (const Tree::Element& kid : all) {
        // The test sees the text form of the name, so a "%" in a local name has to be written as
        // "%25" in a pattern.
        if (!isExcluded(EntryCache::cached(kid)->name()))
            kept.push_back(kid);
    }
    return kept;
}

std::vector<Tree::Element> FolderChildren::children(Tree::Element element) const
{
    const CachedItem* item = EntryCache::cached(element);
    return item ? childList(*item) : std::vector<Tree::Element>();
}

Tree::Element FolderChildren::parent(Tree::Element element) const
{
    const CachedItem* item = EntryCache::cached(element);
    if (!item)
        return {};
    // The parent comes from the path, not from the record's parent(), so a compared folder can
    // find the folder above it too.
    const std::optional<Core::FileItem> up = item->item().parent();
    if (!up)
        return {};
    const CachedItem* known = m_cache.find(*up);
    return known ? known->element() : Tree::Element();
}

const QString EntryKindKey::FILE_KEY = u"file"_s;
const QString EntryKindKey::FOLDER_KEY = u"folder"_s;

EntryKindKey::EntryKindKey(EntryCache& cache)
    : m_cache(cache)
{ }

EntryKindKey::~EntryKindKey() = default;

QString EntryKindKey::key(Tree::Element element) const
{
    const CachedItem* item = EntryCache::cached(element);
    // A foreign element gets the file key, and so does a folder whose entry could not be read,
    // since that is kept as an empty file.
    return item && m_cache.entryOf(*item)->isFolder() ? FOLDER_KEY : FILE_KEY;
}

} // namespace Kelvane::Folder
