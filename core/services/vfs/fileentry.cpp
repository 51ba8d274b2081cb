/*
 * Describes one item by flags, size and time, and converts between lists of items and lists of
 * such entries. The factories choose the flag combinations for the usual cases and the predicates
 * read them back. The path is not a constructor argument: it is set afterwards, by forPath, by
 * toFileEntries or by whoever stores the entry.
 */
#include "fileentry.h"

#include "fileitem.h"
#include "filesystemerrors.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Core {

namespace {
constexpr qint64 s_weight = 18;
} // namespace

FileEntry::FileEntry(qint64 time, bool isFolder, bool exists, qint64 size, bool writable,
                     Attributes attributes)
    : EntryInfo(time)
    , m_size(size)
    , m_isFolder(isFolder)
    , m_exists(exists)
    , m_writable(writable)
    , m_attributes(attributes)
{
    // With this combination refused, exactly one of isFile(), isFolder() and isSpecial() is true
    // for an entry.
    Preconditions::checkArgument(!(isFolder && attributes.testFlag(Attribute::SPECIAL)));
}

FileEntry::~FileEntry() = default;

std::shared_ptr<FileEntry> FileEntry::file(qint64 time, bool exists, qint64 size)
{
    return std::make_shared<FileEntry>(time, false, exists, size);
}

std::shared_ptr<FileEntry> FileEntry::folder(qint64 time, bool exists)
{
    return std::make_shared<FileEntry>(time, true, exists, -1);
}

std::shared_ptr<FileEntry> FileEntry::forPath(const ItemPath& path, bool isFolder)
{
    // The size is 0 for a folder too, so forPath(path, true) does not equal folder(0, false),
    // whose size is -1.
    auto entry = std::make_shared<FileEntry>(0, isFolder, false, 0);
    entry->setPath(path);
    return entry;
}

std::shared_ptr<FileEntry> FileEntry::special(qint64 time, bool writable, bool isLink)
{
    // A link that leads nowhere gets both flags (0x3), other special items only SPECIAL (0x2).
    // Both count as existing, because the link or device itself stands in its folder.
    Attributes attributes = Attribute::SPECIAL;
    if (isLink)
        attributes |= Attribute::LINK;
    return std::make_shared<FileEntry>(time, false, true, -1, writable, attributes);
}

qint64 FileEntry::size() const
{
    return m_size;
}

bool FileEntry::isFile() const
{
    return !m_isFolder && !m_attributes.testFlag(Attribute::SPECIAL);
}

bool FileEntry::isFolder() const
{
    return m_isFolder;
}

bool FileEntry::isMissing() const
{
    return !m_exists;
}

bool FileEntry::exists() const
{
    return m_exists;
}

bool FileEntry::isWritable() const
{
    return m_writable;
}

bool FileEntry::isLink() const
{
    return m_attributes.testFlag(Attribute::LINK);
}

bool FileEntry::isSpecial() const
{
    return m_attributes.testFlag(Attribute::SPECIAL);
}

const FileEntry& FileEntry::requireExisting() const
{
    if (!exists())
        throw FileSystemErrors::doesNotExist(path());
    return *this;
}

qint64 FileEntry::weight() const
{
    return s_weight;
}

bool operator==(const FileEntry& left, const FileEntry& right)
{
    return left.time() == right.time() && left.m_isFolder == right.m_isFolder
        && left.m_exists == right.m_exists && left.m_writable == right.m_writable
        && left.m_size == right.m_size && left.m_attributes == right.m_attributes;
}

QList<std::shared_ptr<FileEntry>> FileEntry::toFileEntries(const QList<FileItem>& items)
{
    QList<std::shared_ptr<FileEntry>> entries;
    entries.reserve(items.size());
    for (const FileItem& item : items) {
        // Resolves the items one after another; the first failure leaves the loop and no partial
        // list is returned.
        std::shared_ptr<FileEntry> entry = item.entry();
        // A cached record is shared: its path is already the item's, and it must not be
        // written while other threads read it.
        if (!entry->path() || *entry->path() != item.path())
            entry->setPath(item.path());
        entries.append(std::move(entry));
    }
    return entries;
}

QList<FileItem> FileEntry::toFileItems(const QList<std::shared_ptr<FileEntry>>& entries)
{
    QList<FileItem> items;
    items.reserve(entries.size());
    for (const auto& entry : entries) {
        Preconditions::checkNotNull(entry);
        // Both checks come before the path is dereferenced, which would be undefined for a null
        // entry or an empty optional.
        Preconditions::checkArgument(entry->path().has_value());
        // Only the path goes into the new item. A resolved item sent through toFileEntries and
        // back therefore loses its temporary file and is answered by the resolver.
        items.append(FileItem(*entry->path()));
    }
    return items;
}

} // namespace Kelvane::Core
