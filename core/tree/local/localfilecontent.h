#pragma once

#include <core/services/vfs/streamentry.h>
#include <core/tree/tree_export.h>

#include <QString>

#include <mutex>

namespace Kelvane::Tree {

/// The readable content of one local file, read from the disk whenever a stream is
/// opened. Weighs nothing: it holds no bytes. Any thread.
class KELVANE_CORE_TREE_EXPORT LocalFileContent : public Core::StreamEntry
{
public:
    /// The content of the file at `path`, with the file's time when the content was made.
    LocalFileContent(const QString& path, qint64 time);
    ~LocalFileContent() override;

    QString file() const { return m_file; }

    /// 0.
    qint64 weight() const override;
    /// A new stream on the file. Only a regular file is opened: a FIFO or a device is
    /// refused without ever blocking. Throws CoreFailure naming the file.
    std::unique_ptr<QIODevice> openInput() override;
    /// The file's current length; 0 when it is gone.
    qint64 length() override;
    /// A working copy in the resolver's temporary folder, made on the first call (in
    /// blocks of 1024 bytes) and kept. A copy that fails throws CoreFailure naming the file
    /// and keeps nothing, so the next call tries again.
    std::shared_ptr<Core::TempFile> localFile() override;
    /// The file itself.
    QString filePath() override;

private:
    QString m_file;
    std::mutex m_mutex;
    std::shared_ptr<Core::TempFile> m_workingCopy; // guarded by m_mutex
};

} // namespace Kelvane::Tree
