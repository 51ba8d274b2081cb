/*
 * Carries text lines over loopback TCP sockets with time limits and finds out which user owns the
 * other end. Received bytes go from recv into the decoder, which readLine drains line by line;
 * writeLine runs the other way, through the encoder into sendAll. Waits for connecting, reading
 * and accepting go through poll with a fixed deadline, while writes rely on the socket's own send
 * time-out. Both classes share one shutdown scheme: an atomic flag is set first, then the
 * descriptor is shut down but left open, so a woken thread can tell a local shutdown from other
 * endings. Encoder and decoder settings must be made before traffic starts, because changing them
 * replaces the object.
 */
#include "linesocket.h"

#include "linkioerror.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace Kelvane::Link {

namespace {

using Clock = std::chrono::steady_clock;

// The error number is an argument instead of being read from errno here, because it may come from
// SO_ERROR or have been saved before a close.
[[noreturn]] void failSystem(const std::string& what, int error)
{
    throw LinkIoError(LinkIoError::Kind::System, what + ": " + std::strerror(error));
}

// Port and address are stored in network byte order. Port 0 is valid for bind, where it lets the
// system choose; connectTo rejects it before coming here.
sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, MenuVocabulary::LOOPBACK_ADDRESS, &address.sin_addr);
    return address;
}

/// Waits until `fd` is ready for `events`; false on time-out. `deadline` unset: no limit.
bool waitReady(int fd, short events, std::optional<Clock::time_point> deadline)
{
    // The remaining time is worked out anew on each pass, so a signal that interrupts poll does
    // not lengthen the wait.
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            // A deadline already passed must become 0, since poll takes a negative time-out as
            // waiting without limit. With 0 it still reports a descriptor that is ready now.
            timeout = left.count() < 0 ? 0 : static_cast<int>(left.count());
        }
        pollfd entry {fd, events, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            failSystem("poll", errno);
    }
}

// Turns a duration into a fixed point on the steady clock, which changes of the system time don't
// move. Zero and negative values give no deadline.
std::optional<Clock::time_point> deadlineAfter(int milliseconds)
{
    if (milliseconds <= 0)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

/// One entry of the system's TCP table: "sl local remote st ... uid ...", the addresses as
/// the raw network-order value in hex and the port in hex.
struct TableEntry
{
    uint32_t localAddress = 0;
    unsigned localPort = 0;
    uint32_t remoteAddress = 0;
    unsigned remotePort = 0;
    unsigned uid = 0;
};

bool parseEndpoint(const std::string& text, uint32_t& address, unsigned& port)
{
    const std::size_t colon = text.find(':');
    if (colon != 8 || text.size() != 13)
        return false;
    // stoul throws when no digit can be read; that makes the line unusable but must not end the
    // whole lookup.
    try {
        address = static_cast<uint32_t>(std::stoul(text.substr(0, 8), nullptr, 16));
        port = static_cast<unsigned>(std::stoul(text.substr(9), nullptr, 16));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Splits at white space. The two queue sizes are joined by a colon and so count as one field, as
// do the timer and its expiry, which makes the uid the eighth field. Unlike the addresses it is
// decimal.
std::optional<TableEntry> parseTableLine(const std::string& line)
{
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid))
        return std::nullopt;
    TableEntry entry;
    if (!parseEndpoint(local, entry.localAddress, entry.localPort)
        || !parseEndpoint(remote, entry.remoteAddress, entry.remotePort))
        return std::nullopt;
    try {
        entry.uid = static_cast<unsigned>(std::stoul(uid));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return entry;
}

} // namespace

LineSocket::LineSocket(int fd)
    : m_fd(fd)
{
    // Lines are small and each is written at once; waiting to fill a segment only delays
    // the peer, which answers line by line.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

LineSocket::LineSocket(LineSocket&& other) noexcept
    : m_fd(other.m_fd)
    , m_readTimeoutMs(other.m_readTimeoutMs)
    , m_encoder(other.m_encoder)
    , m_tap(std::move(other.m_tap))
    , m_decoder(std::move(other.m_decoder))
    , m_shutDown(other.m_shutDown.load())
{
    // Ownership has moved; with -1 here the destructor of the moved-from object does not close the
    // descriptor a second time.
    other.m_fd = -1;
}

LineSocket::~LineSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

LineSocket LineSocket::connectLoopback(int port, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        failSystem("socket", errno);
    // The descriptor gets its owner before connecting, so a throw from connectTo closes it.
    LineSocket socket(fd);
    socket.connectTo(port, timeoutMs);
    return socket;
}

void LineSocket::connectTo(int port, int timeoutMs)
{
    if (port <= 0 || port > 65535)
        throw LinkIoError(LinkIoError::Kind::System, "No server port: " + std::to_string(port));
    // A blocking connect could not be bounded by timeoutMs. The socket is made non-blocking for
    // the attempt and put back to blocking after it succeeds, which sendAll relies on.
    const int flags = ::fcntl(m_fd, F_GETFL);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    const sockaddr_in address = loopback(port);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            failSystem("connect", errno);
        // EINPROGRESS means the attempt goes on in the background. Without a limit of ours, poll
        // waits until the system itself completes or gives up the attempt.
        if (!waitReady(m_fd, POLLOUT, deadlineAfter(timeoutMs)))
            throw LinkIoError(LinkIoError::Kind::TimedOut, "connect: timed out");
        // POLLOUT also reports an attempt that failed, so being ready does not prove a connection.
        // SO_ERROR holds the outcome, 0 for success.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            failSystem("connect", error);
    }
    ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
}

void LineSocket::setReadTimeout(int milliseconds)
{
    m_readTimeoutMs = milliseconds;
}

// The kernel applies the limit to each send call, and sendAll may need several for one line. 2500
// becomes 2 s and 500000 µs; 0 becomes a zero timeval, which means no limit.
void LineSocket::setWriteTimeout(int milliseconds)
{
    timeval limit {};
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = (milliseconds % 1000) * 1000;
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// A fresh encoder starts with its own pending mark, so a call after the first write would put a
// mark in the middle of the stream.
void LineSocket::setWritesByteOrderMark(bool mark)
{
    m_encoder = LineEncoder(mark);
}

// Replacing the decoder also drops bytes it has received but not yet handed out.
void LineSocket::setMaxLineUnits(std::size_t units)
{
    m_decoder = LineDecoder(units);
}

std::optional<std::u16string> LineSocket::readLine()
{
    // Set once for the whole line: a peer that sends a byte now and then does not renew the limit.
    const std::optional<Clock::time_point> deadline = deadlineAfter(m_readTimeoutMs);
    for (;;) {
        // The decoder is asked before the socket because one recv can bring several lines. Polling
        // first could wait for new bytes while a complete line is already held. Lines received
        // before a shutdown are therefore still handed out.
        if (std::optional<std::u16string> line = m_decoder.nextLine()) {
            if (m_tap)
                m_tap(true, *line);
            return line;
        }
        if (m_shutDown)
            throw LinkIoError(LinkIoError::Kind::Ended, "The connection was closed.");
        if (!waitReady(m_fd, POLLIN, deadline))
            throw LinkIoError(LinkIoError::Kind::TimedOut, "Read timed out");
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            // Neither error means that the connection failed, so the wait starts again under the
            // same deadline.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            failSystem("recv", errno);
        }
        // A local shutdown also makes recv return 0, so the flag is looked at before the zero is
        // taken as the peer's end of stream. Bytes left in the decoder then mean a line was cut
        // off; otherwise the end is clean.
        if (n == 0) {
            if (m_shutDown)
                throw LinkIoError(LinkIoError::Kind::Ended, "The connection was closed.");
            if (m_decoder.hasPartialLine())
                throw LinkIoError(LinkIoError::Kind::Ended, "The stream ended inside a line.");
            return std::nullopt;
        }
        m_decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

std::u16string LineSocket::requireLine()
{
    std::optional<std::u16string> line = readLine();
    if (!line)
        throw LinkIoError(LinkIoError::Kind::Ended, "The stream ended.");
    return std::move(*line);
}

void LineSocket::writeLine(std::u16string_view line)
{
    // The encoder finishes before the first byte is sent, so a line it refuses leaves nothing on
    // the connection. The tap comes last and hears the line only if sending did not throw.
    sendAll(m_encoder.encode(line));
    if (m_tap)
        m_tap(false, line);
}

void LineSocket::writeRaw(std::string_view bytes)
{
    sendAll(bytes);
}

void LineSocket::sendAll(std::string_view bytes)
{
    // send may take only part of the bytes. If it takes 100 of 300, remove_prefix leaves the last
    // 200 for the next pass.
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE, which by default would end the process.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // On a blocking socket this error means that the limit of setWriteTimeout has passed.
            // Parts taken by earlier passes are already on their way and can't be called back.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                throw LinkIoError(LinkIoError::Kind::TimedOut, "Write timed out");
            failSystem("send", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void LineSocket::shutdown()
{
    // The flag must be set before the system call: a reader woken by the call checks it at once
    // and would otherwise take the event for the peer's end of stream.
    m_shutDown = true;
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

namespace {

/// Asks the kernel for the one socket with exactly these ends (sock_diag); none when the
/// query is not answered, so that the caller can fall back on the table.
std::optional<unsigned> diagnosedUid(const sockaddr_in& local, const sockaddr_in& remote)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message {};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without the dump flag the kernel looks up one socket instead of listing the matching ones,
    // so a single recv is enough.
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // All bits set: the socket is accepted in whatever TCP state it is.
    message.request.idiag_states = ~0u;
    // Ports and addresses are wanted in network order, which is how sockaddr_in holds them, so
    // they are copied unconverted.
    message.request.id.idiag_sport = local.sin_port;
    message.request.id.idiag_dport = remote.sin_port;
    message.request.id.idiag_src[0] = local.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = remote.sin_addr.s_addr;
    // The caller has no cookie for the socket, and this value tells the kernel not to compare it.
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    std::optional<unsigned> uid;
    // One second at most, so that an unanswered query leads to the table instead of blocking the
    // caller.
    timeval limit {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel)
        == static_cast<ssize_t>(sizeof message)) {
        alignas(nlmsghdr) char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            const auto* reply = reinterpret_cast<const nlmsghdr*>(buffer);
            // A failed lookup is answered with a message of another type, which leaves uid unset.
            if (NLMSG_OK(reply, static_cast<unsigned>(n))
                && reply->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
                const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
                if (found->id.idiag_sport == local.sin_port
                    && found->id.idiag_dport == remote.sin_port)
                    uid = found->idiag_uid;
            }
        }
    }
    ::close(fd);
    return uid;
}

} // namespace

std::optional<unsigned> LineSocket::peerUid(PeerLookup lookup) const
{
    sockaddr_in own {};
    sockaddr_in peer {};
    socklen_t ownLength = sizeof own;
    socklen_t peerLength = sizeof peer;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0
        || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0
        || own.sin_family != AF_INET || peer.sin_family != AF_INET)
        return std::nullopt;
    // The other end's socket has our peer address as its local side and our address as
    // its remote side. The table prints each address as the raw network-order word.
    if (lookup != PeerLookup::Table) {
        // The ends are swapped on purpose: asking with our own address as local would find this
        // socket and report our own uid.
        if (const std::optional<unsigned> uid = diagnosedUid(peer, own))
            return uid;
        if (lookup == PeerLookup::Diagnostics)
            return std::nullopt;
    }
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        const std::optional<TableEntry> entry = parseTableLine(line);
        // If we have port 5000 and the peer 40000, the wanted row has local port 9C40 and remote
        // port 1388. The row with the ports reversed is our own socket. Ports need ntohs because
        // the parsed ones are in host order; addresses are compared raw.
        if (entry && entry->localAddress == peer.sin_addr.s_addr
            && entry->localPort == ntohs(peer.sin_port)
            && entry->remoteAddress == own.sin_addr.s_addr
            && entry->remotePort == ntohs(own.sin_port))
            return entry->uid;
    }
    return std::nullopt;
}

// An owner that can't be found counts as a different user. The comparison uses the real user id of
// this process, not the effective one.
bool LineSocket::peerIsOwnUser() const
{
    const std::optional<unsigned> uid = peerUid();
    return uid && *uid == ::getuid();
}

LineListener::LineListener(int backlog)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (m_fd < 0)
        failSystem("socket", errno);
    const sockaddr_in address = loopback(0);
    sockaddr_in bound {};
    socklen_t length = sizeof bound;
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_fd, backlog) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        // close may overwrite errno, so the cause is saved first. The close is needed here because
        // a constructor that throws gets no destructor call.
        const int error = errno;
        ::close(m_fd);
        failSystem("The link's server socket was refused", error);
    }
    // The bind asked for port 0, so the port actually assigned is known only from getsockname.
    m_port = ntohs(bound.sin_port);
}

LineListener::~LineListener()
{
    ::close(m_fd);
}

LineSocket LineListener::accept(int timeoutMs)
{
    const std::optional<Clock::time_point> deadline = deadlineAfter(timeoutMs);
    for (;;) {
        if (m_shutDown)
            throw LinkIoError(LinkIoError::Kind::Ended, "The server socket was closed.");
        if (!waitReady(m_fd, POLLIN, deadline))
            throw LinkIoError(LinkIoError::Kind::TimedOut, "Accept timed out");
        // Shutting down a listening socket wakes poll too, so readiness may mean a shutdown
        // instead of a new connection.
        if (m_shutDown)
            throw LinkIoError(LinkIoError::Kind::Ended, "The server socket was closed.");
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return LineSocket(fd);
        // The waiting peer may have gone away between poll and accept4. That concerns one
        // connection, not the listener, so the wait goes on under the same deadline.
        if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN)
            continue;
        // A shutdown between the check above and accept4 makes the call fail; the flag turns that
        // into Ended instead of a system error.
        if (m_shutDown)
            throw LinkIoError(LinkIoError::Kind::Ended, "The server socket was closed.");
        failSystem("accept", errno);
    }
}

void LineListener::shutdown()
{
    // Set before the call for the same reason as in LineSocket::shutdown. The descriptor is closed
    // only by the destructor, so its number can't be reused while another thread is still in
    // accept.
    m_shutDown = true;
    ::shutdown(m_fd, SHUT_RDWR);
}

} // namespace Kelvane::Link
