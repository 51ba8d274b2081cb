#pragma once

#include "filehandler.h"

#include <core/services/services_export.h>

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace Kelvane::Core {

/// The built-in container handler: reads a zip archive (the container's local file) as a
/// folder tree. Names inside use "/" between names; a folder exists as an entry of its own
/// (its name ends with "/") or is implied by the entries below it.
///
/// The archive's index (its names decoded once, entry times and sizes, and what each
/// folder holds) is made once per archive content and kept by the resolver beside that
/// content, weighed in about bytes in its budget (an index heavier than all of it, among
/// the resolver's few large records), so that entries and listings are answered without
/// reading the archive again. The index of an archive read where it lies also keeps it
/// open for as long as it lives, one handle for each thread that reads entries at a time (a handle
/// of the archive library serves one thread), so that reading every entry opens the archive once; a
/// working copy is opened per read, so that its space goes with its last user. Making the index
/// asks the monitor once per entry, and copying an entry every 64 KiB: a cancelled request stops
/// with a CoreFailure.
///
/// A stored name is listed and read in one form, without leading "/" and with "//" as "/";
/// a name that claims to be UTF-8 and is not shows its bad bytes as replacement characters.
///
/// Sizes that the archive declares are never trusted: memory grows only with bytes that
/// arrive, an entry of more than MEMORY_LIMIT bytes (or of no declared size) goes to a
/// temporary file, and no entry may give more bytes than it declares, nor more than
/// SIZE_LIMIT. What entries hold in the temporary folder is capped per archive and for all
/// archives together; an entry that would pass a cap, or that declares more bytes than the
/// temporary folder has free, fails, and its bytes count no more once it is released. Such
/// a working copy is kept by its users alone (the resolver only observes it): it goes when
/// the last of them lets go.
class KELVANE_CORE_SERVICES_EXPORT ZipArchiveHandler : public FileHandler
{
public:
    /// The largest entry held in memory.
    static constexpr qint64 MEMORY_LIMIT = 1'000'000;
    /// The largest entry read at all.
    static constexpr qint64 SIZE_LIMIT = qint64(4) * 1024 * 1024 * 1024;
    /// The most bytes the entries of one archive hold in the temporary folder at once.
    static constexpr qint64 ARCHIVE_DISK_LIMIT = SIZE_LIMIT;
    /// The most bytes the entries of all archives hold in the temporary folder at once.
    static constexpr qint64 TOTAL_DISK_LIMIT = 2 * SIZE_LIMIT;

    /// A handler with the given caps on what entries hold in the temporary folder.
    explicit ZipArchiveHandler(qint64 archiveDiskLimit = ARCHIVE_DISK_LIMIT,
                               qint64 totalDiskLimit = TOTAL_DISK_LIMIT);
    ~ZipArchiveHandler() override;

    /// The bytes that entries of all archives hold in the temporary folder now.
    qint64 diskUsed() const;
    /// How many times an archive was opened by any handler of the process, for tests.
    static qint64 archivesOpened();

    std::shared_ptr<FileEntry> stat(StreamEntry& containerContent, const QString& segment,
                                    ProgressMonitor& monitor) override;
    std::shared_ptr<StreamEntry> content(StreamEntry& containerContent, const QString& segment,
                                         ProgressMonitor& monitor) override;
    std::shared_ptr<FolderContents> listing(StreamEntry& containerContent, const QString& segment,
                                            ProgressMonitor& monitor) override;

    class DiskUse;

private:
    // The share of the archive whose local file is `source`, kept while its entries live.
    std::shared_ptr<DiskUse> archiveShare(const QString& source);

    std::shared_ptr<DiskUse> m_total;
    qint64 m_archiveLimit;
    std::mutex m_mutex;
    std::map<QString, std::weak_ptr<DiskUse>> m_archives; // guarded by m_mutex
};

} // namespace Kelvane::Core
