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

    /// The main program's reader: the first line (up to CR or LF) as a decimal integer
    /// with an optional sign and nothing else.
    static std::optional<int> readFirstLine(const std::string& path);
    /// The context-menu library's reader: the decimal digits at the start of the bytes,
    /// after an optional sign.
    static std::optional<int> readLeadingDigits(const std::string& path);
};

} // namespace Kelvane::Link
