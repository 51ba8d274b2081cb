#pragma once

#include <core/link/protocol/linecodec.h>
#include <core/link/protocol/protocol_export.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvane::Link {

/// One TCP connection of the link on the loopback address, carrying lines (LineEncoder,
/// LineDecoder). Used by the server for each accepted peer and by every client. Failures
/// are LinkIoErrors; no write raises SIGPIPE. One thread reads and writes; shutdown may
/// come from any thread and makes a blocked read fail.
class KELVANE_LINK_PROTOCOL_EXPORT LineSocket
{
public:
    /// Takes ownership of a connected socket.
    explicit LineSocket(int fd);
    LineSocket(LineSocket&& other) noexcept;
    LineSocket& operator=(LineSocket&&) = delete;
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;
    ~LineSocket();

    /// Connects to 127.0.0.1 at `port`, giving up after `timeoutMs` (0: the system's own
    /// limit).
    static LineSocket connectLoopback(int port, int timeoutMs);
    /// The same for a socket made but not connected yet (a caller that sets options first).
    void connectTo(int port, int timeoutMs);
    /// The socket itself, for options; it stays owned by this object.
    int descriptor() const { return m_fd; }

    /// The limit of each following readLine in milliseconds, for the whole line; 0 for none.
    void setReadTimeout(int milliseconds);
    /// The limit of each write in milliseconds; 0 for none.
    void setWriteTimeout(int milliseconds);
    /// Whether the first line written carries the byte-order mark (the main program's
    /// writers do; set before the first write).
    void setWritesByteOrderMark(bool mark);
    /// The longest line accepted, in UTF-16 units (set before the first read).
    void setMaxLineUnits(std::size_t units);

    /// The next line; none when the stream ends cleanly between lines. Fails on a time-out,
    /// a line too long, a stream that ends inside a line, or a shut-down socket.
    std::optional<std::u16string> readLine();
    /// Like readLine, but the end of the stream is a failure too.
    std::u16string requireLine();
    /// Throws IllegalArgument for a line holding a line feed, before anything is sent.
    void writeLine(std::u16string_view line);
    /// Bytes as they are, outside the line form (the server's error reply).
    void writeRaw(std::string_view bytes);

    /// Hears every whole line read (incoming true) and written, after it has passed; none
    /// by default. Set before the first read or write; it must not throw.
    using LineTap = std::function<void(bool incoming, std::u16string_view line)>;
    void setTap(LineTap tap) { m_tap = std::move(tap); }

    /// Ends both directions; a blocked read or write on another thread fails. Any thread;
    /// the descriptor stays open until destruction.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

    /// Where peerUid looks: the kernel's socket diagnostics, the /proc table of TCP sockets,
    /// or the first and then, when it does not answer, the second.
    enum class PeerLookup { Any, Diagnostics, Table };
    /// The user id that owns the other end, looked up by its address and port (TCP has no
    /// peer credentials); none when not found.
    std::optional<unsigned> peerUid(PeerLookup lookup = PeerLookup::Any) const;
    /// Whether the other end belongs to the user who runs this process.
    bool peerIsOwnUser() const;

private:
    void sendAll(std::string_view bytes);

    int m_fd;
    int m_readTimeoutMs = 0;
    LineEncoder m_encoder {false};
    LineTap m_tap;
    LineDecoder m_decoder;
    std::atomic<bool> m_shutDown {false};
};

/// The listening socket of the server: bound to 127.0.0.1 only, on a port that the system
/// chooses. Any thread may shut it down, which ends a pending accept.
class KELVANE_LINK_PROTOCOL_EXPORT LineListener
{
public:
    /// Fails with a LinkIoError (System) when the socket can't be made, bound or listened on.
    LineListener(int backlog);
    LineListener(const LineListener&) = delete;
    LineListener& operator=(const LineListener&) = delete;
    ~LineListener();

    int port() const { return m_port; }
    /// The next connection; `timeoutMs` 0 waits without limit. Fails with Ended after
    /// shutdown, TimedOut after the limit, System otherwise.
    LineSocket accept(int timeoutMs = 0);
    /// Ends a pending accept and every later one. Any thread.
    void shutdown();

private:
    int m_fd;
    int m_port = 0;
    std::atomic<bool> m_shutDown {false};
};

} // namespace Kelvane::Link
