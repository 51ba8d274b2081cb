#pragma once

#include "fileitem.h"

#include <core/services/services_export.h>

#include <memory>
#include <mutex>

namespace Kelvane::Core {

class FileEntry;
class ProgressMonitor;
class StreamEntry;

/// A file's content and entry, loaded together and read as a matching pair: a comparison
/// keeps one per input and reloads it. Any thread.
class KELVANE_CORE_SERVICES_EXPORT ResultHolder
{
public:
    /// Loads the item at once. Throws what load throws.
    ResultHolder(const FileItem& item, ProgressMonitor& monitor);
    /// The same, not watching progress.
    explicit ResultHolder(const FileItem& item);
    /// Keeps the entry of an item on a file system read just now and reads only the content
    /// to go with it (FileResolver::loadContent: no second question for the entry). A folder
    /// entry fails with UncheckedFailure; failures of the item pass unchanged.
    ResultHolder(const FileItem& item, std::shared_ptr<FileEntry> entry, ProgressMonitor& monitor);
    virtual ~ResultHolder();

    ResultHolder(const ResultHolder&) = delete;
    ResultHolder& operator=(const ResultHolder&) = delete;

    virtual std::shared_ptr<FileEntry> entry() const;
    virtual FileItem item() const;
    virtual std::shared_ptr<StreamEntry> content() const;
    /// Reads the content, then the entry, and keeps both. A folder fails with
    /// UncheckedFailure; failures of the item pass unchanged. After a failure the pair
    /// loaded before stays.
    virtual void load(ProgressMonitor& monitor);

private:
    const FileItem m_item;
    mutable std::mutex m_mutex;
    std::shared_ptr<StreamEntry> m_content; // guarded by m_mutex
    std::shared_ptr<FileEntry> m_entry; // guarded by m_mutex
};

} // namespace Kelvane::Core
