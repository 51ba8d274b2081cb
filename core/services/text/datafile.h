#pragma once

#include <core/services/services_export.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace Kelvane::Core {

/// The one careful way to read, write and set aside the program's own files (everything in
/// the data folder: settings, version, list and port files, the copied images). Such a file
/// is opened only when it is a regular file itself: a final link is not followed, and a
/// FIFO, socket or device is never opened for reading (opening one could wait for ever,
/// reading one could never end). Reading stops at a limit, so a file that grows while it is
/// read cannot exhaust memory. Writing goes through DataFileOutput. Any thread.
class KELVANE_CORE_SERVICES_EXPORT DataFile
{
public:
    DataFile() = delete;

    /// Whether something of any kind is at the path; a final link counts as itself, also
    /// when what it points to is missing.
    static bool exists(const QString& path);
    /// Whether the path names a regular file itself; a link to one is not.
    static bool isRegularFile(const QString& path);
    /// The whole content of the regular file. Throws CoreFailure naming the path when it is
    /// missing, is a link or anything but a regular file, cannot be read, or holds more
    /// than limit bytes.
    static QByteArray read(const QString& path, qint64 limit);
    /// Keeps the entry at the path beside it as "<name>.damaged-<UTC time>" (mode 0600 for
    /// a file), so that a file the program could not read survives the next write of the
    /// path. A regular file is kept in place under the second name (the path still holds
    /// it until it is replaced); anything else is moved aside. Returns the kept path.
    /// Throws CoreFailure when nothing could be kept (the caller must then not write over
    /// the path).
    static QString keepDamaged(const QString& path);
    /// The step before the first write over a file that did not read cleanly: keeps it
    /// aside (keepDamaged) and says so once through ProblemHook, naming both paths. True
    /// when the path may now be written (also when nothing is there any more); false when
    /// nothing could be kept, which is reported too: the caller must then not write.
    static bool setDamagedAside(const QString& path);
    /// Replaces the file at the path with the bytes, atomically (DataFileOutput). Throws
    /// CoreFailure naming the path when that fails; the old entry then stays as it was.
    static void write(const QString& path, const QByteArray& bytes);
};

/// The output of one of the program's own files. The bytes go to a new file beside the
/// path (made exclusively, for the user alone: mode 0600), which commit() syncs and renames
/// over the path. Whatever was at the path is replaced as an entry and never written
/// through: a link there is replaced by the file, so that the file it points to (another of
/// the user's files, a device) stays as it was; a folder there is refused. Without a
/// successful commit() (a failure, or the output dropped or closed), the new file is removed
/// and the path keeps what it had. One thread at a time.
class KELVANE_CORE_SERVICES_EXPORT DataFileOutput : public QIODevice
{
    Q_OBJECT

public:
    /// Makes the new file beside the path. Throws CoreFailure naming the path when it
    /// cannot be made (a missing folder, no permission).
    explicit DataFileOutput(const QString& path);
    /// Discards what was written unless commit() succeeded.
    ~DataFileOutput() override;

    DataFileOutput(const DataFileOutput&) = delete;
    DataFileOutput& operator=(const DataFileOutput&) = delete;

    QString path() const { return m_path; }
    /// A second descriptor of the new file (close-on-exec) for a caller that keeps the file
    /// open beyond commit(), to hold a lock on it from before it takes the path's place;
    /// -1 once the output is closed or committed. The caller closes it.
    int duplicateDescriptor() const;
    bool isSequential() const override;
    /// Puts the written file in the path's place. Throws CoreFailure naming the path when
    /// a write failed or the file cannot be put in place; the path then keeps what it had.
    void commit();
    /// Discards what was written (only commit() puts it in place).
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void discard();

    QString m_path;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_writeError = 0;
};

} // namespace Kelvane::Core
