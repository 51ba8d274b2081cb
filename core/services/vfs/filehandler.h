#pragma once

#include <core/services/services_export.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace Kelvane::Core {

class FileEntry;
class FolderContents;
class ProgressMonitor;
class StreamEntry;

/// A container handler: answers for the entries inside a container whose bytes are given
/// (an archive file, say), addressed by an inner segment ("" for the container's root, "/"
/// between names). Handlers keep no per-call state and are called from any thread.
class KELVANE_CORE_SERVICES_EXPORT FileHandler
{
public:
    virtual ~FileHandler();

    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    /// The container types it answers to (for an archive handler, its file extensions).
    virtual QStringList types() const;
    /// The display name.
    virtual QString name() const;
    /// The two lines that describe the handler on a settings page, shown one below the
    /// other: its name with a fixed text, then a fixed text followed by each type after a
    /// blank ("null" for a missing type).
    virtual QStringList describe() const;

    /// The entry of the segment inside the container. Throws CoreFailure
    /// (FileSystemErrors::failureAt) when the container holds no such entry or can't be read.
    virtual std::shared_ptr<FileEntry> stat(StreamEntry& containerContent, const QString& segment,
                                            ProgressMonitor& monitor)
        = 0;
    /// The bytes of the file at the segment. Throws CoreFailure.
    virtual std::shared_ptr<StreamEntry> content(StreamEntry& containerContent,
                                                 const QString& segment, ProgressMonitor& monitor)
        = 0;
    /// The listing of the folder at the segment. Throws CoreFailure.
    virtual std::shared_ptr<FolderContents>
    listing(StreamEntry& containerContent, const QString& segment, ProgressMonitor& monitor) = 0;

protected:
    FileHandler(const QString& name, const QStringList& types);

private:
    QString m_name;
    QStringList m_types;
};

} // namespace Kelvane::Core
