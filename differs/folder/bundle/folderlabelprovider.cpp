#include "folderlabelprovider.h"

#include <differs/folder/entrycache.h>

#include <core/services/vfs/shownpaths.h>
#include <core/ui/resources/resourcetools.h>

namespace Kelvane::FolderBundle {

using namespace Qt::StringLiterals;

const QString FolderLabelProvider::ABSENT_TEXT = u"(absent)"_s;
const QString FolderLabelProvider::UNREADABLE_MARK = u" (unreadable)"_s;
const QString FolderLabelProvider::NOT_COMPARABLE_MARK = u" (not comparable)"_s;

FolderLabelProvider::FolderLabelProvider(Folder::EntryCache& cache)
    : m_cache(cache)
    , m_icons(std::make_unique<Ui::ResourceTools>())
{ }

FolderLabelProvider::~FolderLabelProvider() = default;

QString FolderLabelProvider::text(Tree::Element element) const
{
    const Folder::CachedItem* item = Folder::EntryCache::cached(element);
    if (!item)
        return ABSENT_TEXT;
    // The item keeps its name's text form, by which the sides pair; the user reads the name
    // as the disk has it. A listed item's path is made on the cache's thread, so the name
    // is read against the compared folder's, which is given.
    const Folder::CachedItem* top = item;
    while (top->parent())
        top = top->parent();
    const QString name = top == item
        ? Core::ShownPaths::name(item->item().path())
        : Core::ShownPaths::entryName(top->item().path(), item->name());
    switch (m_cache.problemOf(*item)) {
    case Folder::EntryProblem::NONE:
        return name;
    case Folder::EntryProblem::UNREADABLE:
        return name + UNREADABLE_MARK;
    case Folder::EntryProblem::NOT_COMPARABLE:
        return name + NOT_COMPARABLE_MARK;
    }
    return name;
}

QIcon FolderLabelProvider::icon(Tree::Element element) const
{
    const Folder::CachedItem* item = Folder::EntryCache::cached(element);
    if (!item)
        return {};
    return m_icons->iconFor(m_cache.entryOf(*item)->isFolder(), item->name());
}

} // namespace Kelvane::FolderBundle
