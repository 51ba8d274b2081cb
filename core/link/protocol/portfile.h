#pragma once

#include <core/link/protocol/protocol_export.h>

#include <optional>
#include <string>

namespace Kelvane::Link {

/// Readers of the port file, which holds the running server's port in decimal digits. Both
/// open only a regular file, never through a final symbolic link and never blocking on a
/// FIFO, and read at most MAX_BYTES. Any failure answers none: no running instance. So
/// does a number outside FIRST_PORT..LAST_PORT: no server can listen there, and -1 is
/// what the clients take for "no port".
class KELVANE_LINK_PROTOCOL_EXPORT PortFile
{
public:
    PortFile() = delete;

    static constexpr std::size_t MAX_BYTES = 4096;
    static constexpr int FIRST_PORT = 1;
    static constexpr int LAST_PORT = 65535;

    static constexpr bool isPort(int value) { return value >= FIRST_PORT && value <= LAST_PORT; }

    /// Whether a running server holds the port file. A server keeps an advisory lock
    /// (flock) on its port file for its whole life, taken before the file appears at the
    /// path, so a file nobody holds is left over from a server that ended without removing
    /// it. Unknown where the lock can't be tried (a file system without locks).
    enum class Holder { Held, Free, Unknown };

    struct Announcement
    {
        std::optional<int> port;
        Holder holder = Holder::Unknown;
    };

    /// The main program's reader: the first line (up to CR or LF) as a decimal integer
    /// with an optional sign and nothing else.
    static std::optional<int> readFirstLine(const std::string& path);
    /// readFirstLine, and whether a server holds the file that was read: both are taken
    /// from one opening, so they belong to the same file even while a new one replaces it.
    static Announcement readAnnouncement(const std::string& path);
    /// The context-menu library's reader: the decimal digits at the start of the bytes,
    /// after an optional sign.
    static std::optional<int> readLeadingDigits(const std::string& path);
    /// Takes the holder's lock on an open port file; false when it is not to be had. The
    /// lock lasts while the file stays open through `fd` or a duplicate of it, also once the
    /// file has been renamed.
    static bool hold(int fd);
};

} // namespace Kelvane::Link
