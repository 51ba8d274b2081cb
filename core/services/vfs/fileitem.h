#pragma once

#include "itempath.h"

#include <core/services/services_export.h>

#include <QList>
#include <QString>
#include <QVariantHash>
#include <QVariantList>

#include <memory>
#include <optional>

namespace Kelvane::Core {

class FileEntry;
class FolderContents;
class OperationSignature;
class ProgressMonitor;
class StreamEntry;
class TempFile;

/// A file, a folder or an entry inside a container, as the whole program passes it
/// around: a thin, immutable handle on an ItemPath whose every question goes to the one
/// FileResolver (which may block on a slow file system: ask from a worker thread). A
/// value type; copies of a ResolvedFileItem stay resolved items. Any thread.
class KELVANE_CORE_SERVICES_EXPORT FileItem
{
public:
    /// The item of a parsed path text. Throws IllegalArgument for a text without "|".
    explicit FileItem(const QString& text);
    explicit FileItem(const ItemPath& path);

    /// Runs the named operation with its arguments and returns its results. Throws what
    /// the resolver and the operation throw.
    QVariantHash runOperation(const QString& kind, const QVariantHash& arguments) const;
    /// The same with the arguments as key, value, key, value… Throws UncheckedFailure for
    /// an odd count and IllegalArgument for a key that is not a text.
    QVariantHash runOperation(const QString& kind, const QVariantList& keyValues) const;
    /// Existence, folder flag, time, size.
    std::shared_ptr<FileEntry> entry() const;
    std::shared_ptr<FileEntry> entry(ProgressMonitor& monitor) const;
    /// The operations that apply to the item.
    QList<OperationSignature> operations() const;
    /// What the resolver's caches hold for the item, or null; never touch a file system.
    std::shared_ptr<FileEntry> cachedEntry() const;
    std::shared_ptr<StreamEntry> cachedContent() const;
    /// Throws IllegalArgument (unsupported) for a resolved item.
    std::shared_ptr<FolderContents> cachedListing() const;
    /// The readable bytes; a folder is refused with a CoreFailure.
    std::shared_ptr<StreamEntry> content() const;
    std::shared_ptr<StreamEntry> content(ProgressMonitor& monitor) const;
    /// The folder's listing; a file is refused with a CoreFailure.
    std::shared_ptr<FolderContents> listing() const;
    std::shared_ptr<FolderContents> listing(ProgressMonitor& monitor) const;
    const ItemPath& path() const { return m_path; }
    /// The item one level up; none for a file system's root.
    std::optional<FileItem> parent() const;
    /// Whether one of operations() has exactly that name.
    bool supportsOperation(const QString& name) const;

    /// A fixed prefix and the path's text.
    QString toString() const;

    /// Equal when the paths are (a resolved item too).
    friend bool operator==(const FileItem& left, const FileItem& right)
    {
        return left.m_path == right.m_path;
    }
    friend bool operator!=(const FileItem& left, const FileItem& right) { return !(left == right); }

protected:
    /// A resolved item: its bytes live in the temporary file.
    FileItem(const ItemPath& path, std::shared_ptr<TempFile> temp);

    /// The temporary file of a resolved item; null for every other item.
    std::shared_ptr<TempFile> m_temp;

private:
    ItemPath m_path;
};

/// The hash of the path.
KELVANE_CORE_SERVICES_EXPORT size_t qHash(const FileItem& item, size_t seed = 0);

} // namespace Kelvane::Core
