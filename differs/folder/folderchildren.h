#pragma once

#include "entrycache.h"

#include <differs/folder/folder_export.h>

#include <core/services/collections/treeaccessor.h>
#include <core/tree/pairs/childmatcher.h>

#include <QStringList>

namespace Kelvane::Folder {

/// The children of the items of a folder comparison, through its entry cache: the items of a
/// folder's listing in its order (sub-folders first, then files), without those an ignore
/// pattern excludes. A pattern that starts with "*" excludes the names ending with the rest;
/// any other pattern excludes the names equal to it (case-sensitive). A folder reached
/// through a symbolic link has no children (it is shown, never descended, so that a link
/// loop ends), unless it is a compared folder itself.
class KELVANE_DIFFERS_FOLDER_EXPORT FolderChildren : public Tree::ChildrenFunction,
                                                     public Core::TreeAccessor<Tree::Element>
{
public:
    /// The cache is referenced and must outlive the function.
    FolderChildren(EntryCache& cache, const QStringList& patterns = {});
    ~FolderChildren() override;

    std::vector<Tree::Element> children(Tree::Element element) const override;
    /// The element of the item's parent when the cache has it; none otherwise.
    Tree::Element parent(Tree::Element element) const override;
    /// The kept children of a cached item.
    std::vector<Tree::Element> childList(const CachedItem& item) const;
    bool isExcluded(const QString& name) const;

    EntryCache& cache() const { return m_cache; }

private:
    EntryCache& m_cache;
    QStringList m_names;
    QStringList m_suffixes;
};

/// The kind of an item: the folder key when its entry is a folder, else the file key.
class KELVANE_DIFFERS_FOLDER_EXPORT EntryKindKey : public Tree::GroupKeyFunction
{
public:
    static const QString FILE_KEY;
    static const QString FOLDER_KEY;

    explicit EntryKindKey(EntryCache& cache);
    ~EntryKindKey() override;
    QString key(Tree::Element element) const override;

private:
    EntryCache& m_cache;
};

} // namespace Kelvane::Folder
