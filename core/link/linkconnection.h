#pragma once

#include <core/link/link_export.h>

#include <core/link/protocol/linesocket.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

namespace Kelvane::Link {

class LinkServer;
class MenuModel;

/// The server's half of one conversation: greeting, version, confirmation mode, paths,
/// menus, selection, verdict and, with confirmation, the command's output. Runs on a pool
/// thread of its server; cancel may come from any thread.
///
/// Paths must be absolute local paths; anything else (a relative path, an item path text)
/// is logged and the selection is then answered "Invalid command received". A count that
/// is not a plain decimal within the server's limit, paths longer in all than the limit,
/// and a handshake that takes longer than its time end the conversation without answer.
class KELVANE_LINK_EXPORT LinkConnection
{
public:
    /// Where the conversation stands: reading the lines up to the paths, building and
    /// sending the menus, waiting for the selection, or answering and running the command.
    enum class Phase { Handshake, Menus, Selection, Command };

    /// The handshake's time starts now.
    LinkConnection(LinkServer& server, LineSocket socket);
    LinkConnection(const LinkConnection&) = delete;
    LinkConnection& operator=(const LinkConnection&) = delete;
    ~LinkConnection();

    /// The conversation; every failure ends here.
    void run() noexcept;
    /// Marks the conversation inactive and shuts its socket; a blocked read then fails and
    /// nothing is logged. Any thread.
    void cancel();
    bool isActive() const { return m_active; }
    bool isCancelled() const { return m_cancelled; }
    Phase phase() const { return m_phase; }
    bool confirmationRequired() const { return m_confirmationRequired; }

private:
    void converse();
    void fail(const QString& message);
    QString readLine(int timeoutMs);
    /// A line of the handshake, within what is left of its time.
    QString readHandshakeLine();

    LinkServer& m_server;
    LineSocket m_socket;
    std::atomic<bool> m_active {true};
    std::atomic<bool> m_cancelled {false};
    std::atomic<Phase> m_phase {Phase::Handshake};
    bool m_confirmationRequired = false;
    std::chrono::steady_clock::time_point m_handshakeDeadline;
};

} // namespace Kelvane::Link
