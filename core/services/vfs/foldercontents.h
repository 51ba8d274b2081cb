#pragma once

#include "entryinfo.h"

#include <core/services/services_export.h>

#include <QList>
#include <QStringList>

#include <memory>

namespace Kelvane::Core {

class FileEntry;
class FileItem;

/// The listing of a folder: the names of its sub-folders and of its files, each sorted in
/// plain text order (code units, case-sensitive), and the folder's time. Weighs 8 plus the
/// number of characters of all names.
class KELVANE_CORE_SERVICES_EXPORT FolderContents : public EntryInfo
{
public:
    FolderContents(qint64 time, QStringList folderNames, QStringList fileNames);
    ~FolderContents() override;

    /// A listing without names, of unknown time, for the given folder.
    static std::shared_ptr<FolderContents> empty(const ItemPath& path);
    /// One item per name under the entry's path, in the order of the names. Throws
    /// UncheckedFailure when the entry has no path.
    static QList<FileItem> childItems(const EntryInfo& entry, const QStringList& names);

    qint64 weight() const override;

    /// The items of the files, under the listing's path (which must be set).
    virtual QList<FileItem> fileItems() const;
    /// The items of the sub-folders, under the listing's path.
    virtual QList<FileItem> folderItems() const;
    /// The sub-folders' items followed by the files' items.
    virtual QList<FileItem> allItems() const;

    const QStringList& folderNames() const { return m_folderNames; }
    const QStringList& fileNames() const { return m_fileNames; }

    /// Equal when both name lists are (time and path are not compared).
    friend KELVANE_CORE_SERVICES_EXPORT bool operator==(const FolderContents& left,
                                                        const FolderContents& right);
    friend bool operator!=(const FolderContents& left, const FolderContents& right)
    {
        return !(left == right);
    }

private:
    QStringList m_folderNames;
    QStringList m_fileNames;
    qint64 m_weight;
};

} // namespace Kelvane::Core
