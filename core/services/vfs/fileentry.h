#pragma once

#include "entryinfo.h"

#include <core/services/services_export.h>

#include <QList>

#include <memory>

namespace Kelvane::Core {

class FileItem;

/// The entry of an item: whether it exists, whether it is a folder, whether it may be
/// written, its time and its size in bytes (-1 when unknown, as for folders).
class KELVANE_CORE_SERVICES_EXPORT FileEntry : public EntryInfo
{
public:
    static constexpr qint64 UNKNOWN_TIME = EntryInfo::UNKNOWN_TIME;

    /// An entry; `writable` tells whether the item's owner lets it be changed.
    FileEntry(qint64 time, bool isFolder, bool exists, qint64 size, bool writable = true);
    ~FileEntry() override;

    /// A file (not a folder).
    static std::shared_ptr<FileEntry> file(qint64 time, bool exists, qint64 size);
    /// A folder, of size -1.
    static std::shared_ptr<FileEntry> folder(qint64 time, bool exists);
    /// A missing item of that path: time 0, size 0.
    static std::shared_ptr<FileEntry> forPath(const ItemPath& path, bool isFolder);

    virtual qint64 size() const;
    virtual bool isFile() const;
    virtual bool isFolder() const;
    virtual bool isMissing() const;
    virtual bool exists() const;
    /// Whether the item may be changed (deleted, renamed, written, given children).
    virtual bool isWritable() const;
    /// 18.
    qint64 weight() const override;

    /// Equal when time, folder flag, existence, writability and size are (paths are not
    /// compared).
    friend KELVANE_CORE_SERVICES_EXPORT bool operator==(const FileEntry& left,
                                                        const FileEntry& right);
    friend bool operator!=(const FileEntry& left, const FileEntry& right)
    {
        return !(left == right);
    }

    /// One entry per item, in order: the item's entry with the item's path. Throws what
    /// resolving an item throws.
    static QList<std::shared_ptr<FileEntry>> toFileEntries(const QList<FileItem>& items);
    /// One new item per entry over its path, in order. Throws UncheckedFailure for an entry
    /// without a path.
    static QList<FileItem> toFileItems(const QList<std::shared_ptr<FileEntry>>& entries);

private:
    qint64 m_size;
    bool m_isFolder;
    bool m_exists;
    bool m_writable;
};

} // namespace Kelvane::Core
