/*
 * Carries UTF-16 lines over a loopback TCP connection. The ClientSocket constructor makes and
 * connects the socket; from then on reads, writes and limits go through m_socket, which is empty
 * again after close(). Lower-level LinkIoErrors are caught here and come out as SocketExceptions
 * with fixed texts, so the caller doesn't learn the cause.
 */
#include "clientsocket.h"

#include "exceptions.h"

#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/menuvocabulary.h>

#include <cerrno>
#include <sys/socket.h>

namespace Kelvane::ShellEx {

Socket::~Socket() = default;

void Socket::setTimeout(int milliseconds)
{
    if (!m_socket)
        return;
    m_socket->setReadTimeout(milliseconds);
    m_socket->setWriteTimeout(milliseconds);
}

void Socket::writeLine(std::u16string_view text)
{
    try {
        // Thrown into the handler just below, so a closed socket fails with the same
        // SocketException as a broken one.
        if (!m_socket)
            throw Link::LinkIoError(Link::LinkIoError::Kind::Ended, "closed");
        m_socket->writeLine(text);
    } catch (const Link::LinkIoError&) {
        throw SocketException("ClientSocket could not write to socket.");
    }
}

std::u16string Socket::readLine()
{
    try {
        if (!m_socket)
            throw Link::LinkIoError(Link::LinkIoError::Kind::Ended, "closed");
        return m_socket->requireLine();
    } catch (const Link::LinkIoError&) {
        throw SocketException("ClientSocket could not read from socket.");
    }
}

bool Socket::peerIsOwnUser() const
{
    return m_socket && m_socket->peerIsOwnUser();
}

void Socket::close()
{
    m_socket.reset();
}

ClientSocket::ClientSocket(const std::string& host, int port, int timeoutMs)
{
    if (host != Link::MenuVocabulary::LOOPBACK_ADDRESS)
        throw SocketException("ClientSocket could not bind to port.");
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw SocketException(Exception::format("errno=%d", errno));
    // m_socket takes the descriptor before the steps that may throw; a throw further down then
    // destroys it along with the base class part.
    m_socket.emplace(fd);
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        throw SocketException("Problem while setting options.");
    try {
        m_socket->connectTo(port, timeoutMs);
    } catch (const Link::LinkIoError&) {
        throw SocketException("ClientSocket could not bind to port.");
    }
}

ClientSocket::~ClientSocket() = default;

} // namespace Kelvane::ShellEx
