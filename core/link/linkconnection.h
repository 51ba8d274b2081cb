#pragma once

#include <core/link/link_export.h>

#include <core/link/protocol/linesocket.h>

#include <QString>

#include <atomic>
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
/// is not a plain decimal within the server's limit ends the conversation without answer.
class KELVANE_LINK_EXPORT LinkConnection
{
public:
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
    bool confirmationRequired() const { return m_confirmationRequired; }

private:
    void converse();
    void fail(const QString& message);
    QString readLine(int timeoutMs);

    LinkServer& m_server;
    LineSocket m_socket;
    std::atomic<bool> m_active {true};
    std::atomic<bool> m_cancelled {false};
    bool m_confirmationRequired = false;
};

} // namespace Kelvane::Link
