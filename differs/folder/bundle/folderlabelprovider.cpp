#include "folderlabelprovider.h"

#include <differs/folder/entrycache.h>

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
    switch (m_cache.problemOf(*item)) {
    case Folder::EntryProblem::NONE:
        return item->name();
    case Folder::EntryProblem::UNREADABLE:
        return item->name() + UNREADABLE_MARK;
    case Folder::EntryProblem::NOT_COMPARABLE:
        return item->name() + NOT_COMPARABLE_MARK;
    }
    return item->name();
}

QIcon FolderLabelProvider::icon(Tree::Element element) const
{
    const Folder::CachedItem* item = Folder::EntryCache::cached(element);
    if (!item)
        return {};
    return m_icons->iconFor(m_cache.entryOf(*item)->isFolder(), item->name());
}

} // namespace Kelvane::FolderBundle
