#pragma once

#include <core/link/protocol/linecodec.h>
#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace Kelvane::Link::Testing {

/// The wire form of one line as the context-menu library writes it: no byte-order mark.
inline std::string wireLine(std::u16string_view line)
{
    return LineEncoder(false).encode(line);
}

/// UTF-16 big-endian units without a line end.
inline std::string wireUnits(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

/// A server on 127.0.0.1 that plays a script to the one client it accepts: its bytes in
/// chunks of the given sizes (the last size repeats; none: all at once) with a pause after
/// each, then it ends its sending half or stays silent until destroyed. It keeps what the
/// client sent until the client closed.
class ScriptedPeer
{
public:
    struct Script
    {
        std::string bytes;
        std::vector<std::size_t> chunks;
        bool close = true;
        int pauseMs = 0;
    };

    explicit ScriptedPeer(Script script)
        : m_script(std::move(script))
        , m_listener(1)
        , m_thread([this] { serve(); })
    { }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    ~ScriptedPeer()
    {
        m_stop = true;
        m_listener.shutdown();
        if (m_thread.joinable())
            m_thread.join();
    }

    int port() const { return m_listener.port(); }

    /// Everything the client sent, once it has closed its end (or after two seconds).
    std::string received()
    {
        for (int i = 0; i < 200 && !m_clientClosed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::lock_guard lock(m_lock);
        return m_received;
    }

private:
    void serve()
    {
        try {
            LineSocket client = m_listener.accept();
            const int fd = client.descriptor();
            std::size_t sent = 0;
            std::size_t chunk = 0;
            while (sent < m_script.bytes.size() && !m_stop) {
                std::size_t size = m_script.bytes.size() - sent;
                if (!m_script.chunks.empty())
                    size = std::min(size,
                                    m_script.chunks[std::min(chunk++, m_script.chunks.size() - 1)]);
                if (::send(fd, m_script.bytes.data() + sent, size, MSG_NOSIGNAL)
                    != static_cast<ssize_t>(size))
                    break;
                sent += size;
                if (m_script.pauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(m_script.pauseMs));
            }
            if (m_script.close)
                ::shutdown(fd, SHUT_WR);
            while (!m_stop) {
                pollfd entry {fd, POLLIN, 0};
                if (::poll(&entry, 1, 20) <= 0)
                    continue;
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                const std::lock_guard lock(m_lock);
                m_received.append(buffer, static_cast<std::size_t>(n));
            }
            m_clientClosed = true;
            // A silent peer keeps the connection open until it is stopped.
            while (!m_script.close && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } catch (const LinkIoError&) {
            // Stopped before a client came.
        }
    }

    Script m_script;
    LineListener m_listener;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_clientClosed {false};
    std::mutex m_lock;
    std::string m_received; // guarded by m_lock
    std::thread m_thread;
};

} // namespace Kelvane::Link::Testing
