#pragma once

#include "filehandler.h"

#include <core/services/services_export.h>

namespace Kelvane::Core {

/// The built-in container handler: reads a zip archive (the container's local file) as a
/// folder tree. Names inside use "/" between names; a folder exists as an entry of its own
/// (its name ends with "/") or is implied by the entries below it. Every call opens the
/// archive afresh and closes it before returning. Sizes that the archive declares are never
/// trusted: memory grows only with bytes that arrive, an entry of more than
/// MEMORY_LIMIT bytes goes to a temporary file, and no entry may give more bytes than it
/// declares, nor more than SIZE_LIMIT.
class KELVANE_CORE_SERVICES_EXPORT ZipArchiveHandler : public FileHandler
{
public:
    /// The largest entry held in memory.
    static constexpr qint64 MEMORY_LIMIT = 1'000'000;
    /// The largest entry read at all.
    static constexpr qint64 SIZE_LIMIT = qint64(4) * 1024 * 1024 * 1024;

    ZipArchiveHandler();
    ~ZipArchiveHandler() override;

    std::shared_ptr<FileEntry> stat(StreamEntry& containerContent, const QString& segment,
                                    ProgressMonitor& monitor) override;
    std::shared_ptr<StreamEntry> content(StreamEntry& containerContent, const QString& segment,
                                         ProgressMonitor& monitor) override;
    std::shared_ptr<FolderContents> listing(StreamEntry& containerContent, const QString& segment,
                                            ProgressMonitor& monitor) override;
};

} // namespace Kelvane::Core
