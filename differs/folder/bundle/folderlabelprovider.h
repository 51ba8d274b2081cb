#pragma once

#include <differs/folder/bundle/folderbundle_export.h>

#include <core/tree/view/treelabelprovider.h>

#include <memory>

namespace Kelvane::Ui {
class ResourceTools;
}

namespace Kelvane::Folder {
class EntryCache;
}

namespace Kelvane::FolderBundle {

/// The texts and icons of a folder comparison's items: the name, marked when the item could
/// not be read or cannot be compared, and the icon of its entry, both through the entry
/// cache. UI thread.
class KELVANE_FOLDER_BUNDLE_EXPORT FolderLabelProvider : public TreeView::TreeLabelProvider
{
public:
    /// The text of a side without an item.
    static const QString ABSENT_TEXT;
    static const QString UNREADABLE_MARK;
    static const QString NOT_COMPARABLE_MARK;

    /// The cache is referenced and must outlive the provider.
    explicit FolderLabelProvider(Folder::EntryCache& cache);
    ~FolderLabelProvider() override;

    QString text(Tree::Element element) const override;
    QIcon icon(Tree::Element element) const override;

private:
    Folder::EntryCache& m_cache;
    std::unique_ptr<Ui::ResourceTools> m_icons;
};

} // namespace Kelvane::FolderBundle
