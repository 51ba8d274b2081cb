#pragma once

#include "exceptions.h"
#include "threads.h"

#include <core/link/protocol/clientconversation.h>
#include <core/link/protocol/menumodel.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane::ShellEx {

/// What the file manager's thread and the worker of one selection share: the paths, the
/// menu tree (the server's or the error tree), the state of the server and the user's
/// choice, all under one mutex with one condition. The worker runs the client half of the
/// link's conversation. Two owners, the handler and the worker; the one that releases last
/// frees the exchange.
///
/// One deadline, DEADLINE_MS after construction, bounds everything until the menus: the
/// connection, every read up to the menu lines, and the file manager's wait for them. When
/// it passes, the error tree stands in.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): only the last release deletes it
class ClientExchange : private Link::ClientConversation::Owner
{
public:
    static constexpr int DEADLINE_MS = 1000;
    /// How much longer than the deadline the file manager waits for the worker to notice.
    static constexpr int DEADLINE_GRACE_MS = 100;
    static constexpr int UNDECIDED = 0;
    static constexpr int FOUND = 1;
    static constexpr int NOT_FOUND = 2;

    /// The messages of a failed connection, read or write, and of a listener of another
    /// user; " port=" and the port follow them in the error tree.
    static constexpr char CONNECT_FAILURE[] = "ClientSocket could not bind to port.";
    static constexpr char READ_FAILURE[] = "ClientSocket could not read from socket.";
    static constexpr char WRITE_FAILURE[] = "ClientSocket could not write to socket.";
    static constexpr char OTHER_USER[] = "The server on this port belongs to another user.";

    ClientExchange(int port, bool confirmationRequired);
    /// An exchange that failed before it started: port -1 and the error tree for `message`.
    explicit ClientExchange(const std::string& failureMessage);
    ClientExchange(const ClientExchange&) = delete;
    ClientExchange& operator=(const ClientExchange&) = delete;

    /// Makes the error tree for `message` the menu tree and the server not found; returns the
    /// failure to throw.
    AnticipatedException setServerProblem(const std::string& message);
    /// Waits until the menus (or the error tree) are ready; the tree stays owned by the
    /// exchange until it is freed.
    const Link::MenuModel* waitForMenus();
    /// Hands the user's choice over: to the worker when a server answered, else starts the
    /// program. Waits, bounded by the deadline, while the server is still undecided.
    void submitSelection(const std::u16string& path);
    /// The menu closed: without a choice the worker sends "Abort" and no confirmation; a
    /// choice already handed over is sent as it is.
    void abort();
    /// The selected paths; wakes the worker.
    void setFiles(std::vector<std::u16string> files);
    /// Whether the progress of the conversation goes to the library's Log (on by default;
    /// the Log itself is quiet unless enabled).
    void setVerbose(bool verbose);

    int port() const { return m_port; }
    int serverFound();

    /// Each owner lets go once; the second frees the exchange.
    void releaseByWorker();
    void releaseByShell();

    /// The worker thread's procedure: runProtocol, then releaseByWorker.
    static void workerMain(void* exchange);
    /// The conversation; every failure ends in the error tree.
    void runProtocol();

private:
    ~ClientExchange() override;
    void release(bool byWorker);

    // The conversation's hand-overs, on the worker.
    std::optional<bool> serverAnswered() override;
    std::optional<std::vector<std::u16string>> takeFiles() override;
    bool menusReceived(std::unique_ptr<Link::MenuModel> root) override;
    std::optional<Choice> takeChoice() override;
    void commandOutput(std::u16string_view line) override;
    void progress(const Link::ClientProgress& progress) override;

    using Clock = std::chrono::steady_clock;

    Mutex m_mutex;
    Condition m_condition;
    std::vector<std::u16string> m_files; // guarded by m_mutex
    Link::MenuModel* m_menuRoot = nullptr; // guarded by m_mutex
    std::vector<std::unique_ptr<Link::MenuModel>> m_trees; // guarded by m_mutex
    bool m_menusReady = false; // guarded by m_mutex
    int m_serverFound = UNDECIDED; // guarded by m_mutex
    std::u16string m_selection; // guarded by m_mutex
    bool m_confirmationRequired; // guarded by m_mutex
    bool m_verbose = true; // guarded by m_mutex
    bool m_workerReleased = false; // guarded by m_mutex
    bool m_shellReleased = false; // guarded by m_mutex
    const int m_port;
    const Clock::time_point m_deadline;
    /// Made by the failure construction: there is no conversation to hold.
    bool m_failedAtStart = false;
};

} // namespace Kelvane::ShellEx
