/*
 * Holds a folder's names, sorted and weighed once at construction, and turns them into items on
 * request. The constructor takes no path, so setPath must be called before items are asked for;
 * empty() does both steps itself. Items are built anew on each call by adding a name to the
 * listing's path.
 */
#include "foldercontents.h"

#include "fileitem.h"

#include <core/services/failures/checks.h>

#include <algorithm>

namespace Kelvane::Core {

namespace {
constexpr qint64 s_baseWeight = 8;
} // namespace

FolderContents::FolderContents(qint64 time, QStringList folderNames, QStringList fileNames)
    : EntryInfo(time)
    , m_folderNames(std::move(folderNames))
    , m_fileNames(std::move(fileNames))
    , m_weight(s_baseWeight)
{
    // QString's operator< compares code units, the plain text order.
    std::sort(m_folderNames.begin(), m_folderNames.end());
    std::sort(m_fileNames.begin(), m_fileNames.end());
    // Sub-folders "a" and "docs" with the file "x.txt" weigh 8 + 1 + 4 + 5 = 18.
    for (const QString& name : std::as_const(m_folderNames))
        m_weight += name.size();
    for (const QString& name : std::as_const(m_fileNames))
        m_weight += name.size();
}

FolderContents::~FolderContents() = default;

std::shared_ptr<FolderContents> FolderContents::empty(const ItemPath& path)
{
    auto contents = std::make_shared<FolderContents>(UNKNOWN_TIME, QStringList(), QStringList());
    // With the path set, the item methods return empty lists here instead of throwing.
    contents->setPath(path);
    return contents;
}

QList<FileItem> FolderContents::childItems(const EntryInfo& entry, const QStringList& names)
{
    Preconditions::checkArgument(entry.path().has_value());
    const ItemPath& parent = *entry.path();
    QList<FileItem> items;
    items.reserve(names.size());
    for (const QString& name : names)
        items.append(FileItem(parent.child(name)));
    return items;
}

qint64 FolderContents::weight() const
{
    return m_weight;
}

QList<FileItem> FolderContents::fileItems() const
{
    return childItems(*this, m_fileNames);
}

QList<FileItem> FolderContents::folderItems() const
{
    return childItems(*this, m_folderNames);
}

QList<FileItem> FolderContents::allItems() const
{
    // The joined list is not sorted again: the sub-folder "b" comes before the file "a".
    return childItems(*this, m_folderNames + m_fileNames);
}

bool operator==(const FolderContents& left, const FolderContents& right)
{
    // Both sides were sorted when made, so the order in which the names were first supplied makes
    // no difference.
    return left.m_folderNames == right.m_folderNames && left.m_fileNames == right.m_fileNames;
}

} // namespace Kelvane::Core
