#pragma once

#include <core/link/link_export.h>

#include <QByteArray>
#include <QString>

namespace Kelvane::Link {

/// Removes the port files of this process's servers when the process ends: at a normal
/// exit and on SIGINT or SIGTERM (then the signal's default action follows). A file is
/// removed only while it still holds the port this process wrote, so a server started
/// later, by any process, keeps its file.
class KELVANE_LINK_EXPORT PortFileGuard
{
public:
    PortFileGuard() = delete;

    /// Registers a port file with the digits written into it; at most a few per process
    /// (later ones replace the oldest). Any thread.
    static void removeAtExit(const QString& path, const QByteArray& digits);
    /// Removes every registered file that still holds its digits, now. Async-signal-safe.
    static void removeNow() noexcept;
};

} // namespace Kelvane::Link
