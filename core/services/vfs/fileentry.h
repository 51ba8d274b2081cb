#pragma once

#include "entryinfo.h"

#include <core/services/services_export.h>

#include <QFlags>
#include <QList>

#include <memory>

namespace Kelvane::Core {

class FileItem;

/// The entry of an item: whether it exists, whether it is a folder, whether it may be
/// written, its time and its size in bytes (-1 when unknown, as for folders).
///
/// An item is a file, a folder or special: a FIFO, a socket, a device, or a link that
/// leads nowhere. A special item is neither a file nor a folder; it exists in its folder
/// (it can be deleted or renamed) but has no content to read and nothing to list, and
/// nobody opens it. An item reached through a symbolic link is what the link leads to,
/// marked as a link, so that a walk can show a linked folder without descending into it.
class KELVANE_CORE_SERVICES_EXPORT FileEntry : public EntryInfo
{
public:
    static constexpr qint64 UNKNOWN_TIME = EntryInfo::UNKNOWN_TIME;

    /// What an entry is besides file or folder.
    enum class Attribute {
        /// The item is a symbolic link; the entry describes what it leads to.
        LINK = 0x1,
        /// Neither a file nor a folder: never opened nor listed.
        SPECIAL = 0x2,
    };
    Q_DECLARE_FLAGS(Attributes, Attribute)

    /// An entry; `writable` tells whether the item's owner lets it be changed. A special
    /// entry is not a folder (throws UncheckedFailure otherwise).
    FileEntry(qint64 time, bool isFolder, bool exists, qint64 size, bool writable = true,
              Attributes attributes = {});
    ~FileEntry() override;

    /// A file (not a folder).
    static std::shared_ptr<FileEntry> file(qint64 time, bool exists, qint64 size);
    /// A folder, of size -1.
    static std::shared_ptr<FileEntry> folder(qint64 time, bool exists);
    /// A missing item of that path: time 0, size 0.
    static std::shared_ptr<FileEntry> forPath(const ItemPath& path, bool isFolder);
    /// An existing special item (size -1), or a link that leads nowhere.
    static std::shared_ptr<FileEntry> special(qint64 time, bool writable, bool isLink);

    virtual qint64 size() const;
    /// Neither a folder nor special (a missing item that is not a folder counts as a file).
    virtual bool isFile() const;
    virtual bool isFolder() const;
    virtual bool isMissing() const;
    virtual bool exists() const;
    /// Whether the item may be changed (deleted, renamed, written, given children).
    virtual bool isWritable() const;
    /// Whether the item is a symbolic link (to a file, a folder or a special item, or
    /// leading nowhere).
    virtual bool isLink() const;
    /// A FIFO, a socket, a device or a link that leads nowhere: neither a file nor a folder.
    virtual bool isSpecial() const;
    Attributes attributes() const { return m_attributes; }

    /// This entry when it exists. Throws CoreFailure naming the item (its path when the
    /// entry has one) for a missing item: for callers that treat a missing input as a
    /// failure rather than as empty.
    const FileEntry& requireExisting() const;
    /// 18.
    qint64 weight() const override;

    /// Equal when time, folder flag, existence, writability, size and attributes are (paths
    /// are not compared).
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
    Attributes m_attributes;
};

} // namespace Kelvane::Core

Q_DECLARE_OPERATORS_FOR_FLAGS(Kelvane::Core::FileEntry::Attributes)
