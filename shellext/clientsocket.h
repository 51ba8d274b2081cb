#pragma once

#include <core/link/protocol/linesocket.h>

#include <optional>
#include <string>
#include <string_view>

namespace Kelvane::ShellEx {

/// The lines of the link over one TCP connection (big-endian UTF-16, CR LF, no byte-order
/// mark written, a leading one dropped). Failures are SocketExceptions. Belongs to one
/// thread.
class Socket
{
public:
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    virtual ~Socket();

    /// The limit of each following read and write in milliseconds (0: none); nothing
    /// without an open socket.
    void setTimeout(int milliseconds);
    /// Fails with "ClientSocket could not write to socket."
    void writeLine(std::u16string_view text);
    /// Fails with "ClientSocket could not read from socket." on an error, a time-out or the
    /// end of the stream.
    std::u16string readLine();
    /// Whether the other end runs as this process's user.
    bool peerIsOwnUser() const;
    void close();

protected:
    std::optional<Link::LineSocket> m_socket;
};

/// A connection to the link server on the loopback address.
class ClientSocket : public Socket
{
public:
    /// Connects to `host` (the loopback address; any other is refused) at `port`, giving up
    /// after `timeoutMs` (0: the system's limit). Fails with "errno=N" when no socket can
    /// be made, "Problem while setting options." when its address can't be made reusable,
    /// and "ClientSocket could not bind to port." when it can't connect.
    ClientSocket(const std::string& host, int port, int timeoutMs = 0);
    ~ClientSocket() override;
};

} // namespace Kelvane::ShellEx
