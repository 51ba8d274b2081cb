#pragma once

#include <core/services/services_export.h>

#include <QByteArray>
#include <QString>

namespace Kelvane::Core {

/// The one careful way to read and set aside the program's own files (the data folder's
/// settings, version and list files). Such a file is opened only when it is a regular file
/// itself: a final link is not followed, and a FIFO, socket or device is never opened for
/// reading (opening one could wait for ever, reading one could never end). Reading stops
/// at a limit, so a file that grows while it is read cannot exhaust memory. Any thread.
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
};

} // namespace Kelvane::Core
