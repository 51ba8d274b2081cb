#pragma once

// A server on 127.0.0.1 for the tests of the link's clients, written apart from the link's
// own code: it sends fixed bytes in chunks of chosen sizes, pausing between them so that
// each arrives in a receive call of its own, records what the client sends, and then ends
// its sending half (keeping what the client still sends until the client closes) or stays
// silent until it is stopped.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kelvane::Link::Testing {

inline std::string utf16Be(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

inline std::string lineBytes(std::u16string_view text)
{
    return utf16Be(text) + std::string("\0\r\0\n", 4);
}

class DribbleServer
{
public:
    struct Script
    {
        std::string bytes;
        /// Sizes of the chunks, used in turn; the last one repeats. Empty: all at once.
        std::vector<std::size_t> chunks;
        /// Close after the bytes (else stay silent until stopped).
        bool close = true;
        /// Accept at all (else connections wait in the backlog, unanswered).
        bool accept = true;
        /// The pause after each chunk, in milliseconds.
        int pauseMs = 15;
    };

    explicit DribbleServer(Script script)
        : m_script(std::move(script))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    DribbleServer(const DribbleServer&) = delete;
    DribbleServer& operator=(const DribbleServer&) = delete;
    ~DribbleServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }

    int port() const { return m_port; }
    std::string received()
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }
    /// Everything the client sent, once it has closed its end (at most two seconds later).
    std::string receivedUntilClosed()
    {
        for (int i = 0; i < 200 && !m_served; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return received();
    }

private:
    bool waitReadable(int fd, int milliseconds)
    {
        pollfd entry {fd, POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) > 0;
    }

    void serve()
    {
        if (!m_script.accept) {
            while (!m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        while (!m_stop && !waitReadable(m_fd, 20)) { }
        if (m_stop)
            return;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::size_t sent = 0;
        std::size_t chunkIndex = 0;
        const std::string& bytes = m_script.bytes;
        while (sent < bytes.size() && !m_stop) {
            std::size_t size = bytes.size() - sent;
            if (!m_script.chunks.empty()) {
                size = m_script.chunks[std::min(chunkIndex, m_script.chunks.size() - 1)];
                ++chunkIndex;
            }
            size = std::min(size, bytes.size() - sent);
            ::send(client, bytes.data() + sent, size, MSG_NOSIGNAL);
            sent += size;
            drain(client);
            std::this_thread::sleep_for(std::chrono::milliseconds(m_script.pauseMs));
        }
        if (m_script.close) {
            ::shutdown(client, SHUT_WR);
            while (!m_stop && drain(client, 10)) { }
        } else {
            while (!m_stop)
                drain(client, 10);
            drain(client);
        }
        ::close(client);
        m_served = true;
    }

    /// Keeps what is readable; false once the client has closed its end.
    bool drain(int client, int milliseconds = 0)
    {
        while (waitReadable(client, milliseconds)) {
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return false;
            const std::lock_guard lock(m_mutex);
            m_received.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    Script m_script;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_served {false};
    std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};

} // namespace Kelvane::Link::Testing
