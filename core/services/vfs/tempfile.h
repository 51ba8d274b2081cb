#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <memory>

class QFile;
class QIODevice;

namespace Kelvane::Core {

class AtomicFileOutput;

/// A numbered file of the process's temporary folder, holding bytes that must exist as a
/// local file (an archive to read, a download, an item of the program's own). Shared
/// through std::shared_ptr: every stream opened on it holds a reference, and the file is
/// deleted when the last reference goes. Any thread; streams one thread at a time.
class KELVANE_CORE_SERVICES_EXPORT TempFile : public std::enable_shared_from_this<TempFile>
{
public:
    /// Takes over the file, which exists. TempFolder::newTempFile makes them.
    explicit TempFile(const QString& path);
    /// Deletes the file.
    virtual ~TempFile();

    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    /// The file's local path.
    QString path() const { return m_path; }

    /// A new stream reading the file from its first byte. Throws CoreFailure naming the
    /// file when it can't be opened.
    virtual std::unique_ptr<QIODevice> openInput();
    /// The modification time in milliseconds since 1970; -1 when the file is gone.
    virtual qint64 lastModified() const;
    /// A new stream that replaces the file's bytes when it is closed. Throws CoreFailure.
    virtual std::unique_ptr<AtomicFileOutput> openOutput();
    /// The length in bytes; 0 when the file is gone.
    virtual qint64 length() const;
    /// The file opened for reading and writing at any position. Throws CoreFailure.
    virtual std::unique_ptr<QFile> openRandomAccess();
    /// Sets the modification time. Throws CoreFailure naming the file when that fails.
    virtual void setLastModified(qint64 time);

private:
    QString m_path;
};

} // namespace Kelvane::Core
