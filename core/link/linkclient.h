#pragma once

#include <core/link/link_export.h>
#include <core/link/protocol/clientconversation.h>
#include <core/link/protocol/menumodel.h>

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Kelvane::Link {

class CapturedLines;
class LineOutput;
class LineSocket;

enum class LinkState { UNDECIDED, FOUND, NOT_FOUND };

/// The main program's client of the link: runs one conversation on a thread of its own
/// while its owner supplies the files and the selection and waits for the outcome. Before
/// it sends any path it checks that the listener belongs to the own user. The command's
/// output lines go to the sink; the failure of a conversation with a server that had
/// answered goes to standard error; progress (when verbose) and the failure to find a
/// server go to the logging category "kelvane.link.client", quiet unless asked. A port
/// outside 1..65535 fails at start. Every field is guarded by one lock; every change wakes
/// all waiters.
class KELVANE_LINK_EXPORT LinkClient : private ClientConversation::Owner
{
public:
    /// How long the client waits for each of the server's answers. A running instance on
    /// a loaded machine, or with a busy window, may take seconds to answer; a start that
    /// gave up sooner would run as a second instance beside it.
    static constexpr int ANSWER_TIMEOUT_MS = 10000;

    /// A client for the port that reports on `sink`.
    static std::unique_ptr<LinkClient> create(LineOutput& sink, bool confirmationRequired,
                                              int port);
    /// A client whose output is kept in memory, without confirmation.
    static std::unique_ptr<LinkClient> createQuiet(int port);
    /// A client that failed before it started: its error tree and state are set at once.
    static std::unique_ptr<LinkClient> failed(const QString& message);

    LinkClient(LineOutput& sink, bool confirmationRequired, int port);
    LinkClient(const LinkClient&) = delete;
    LinkClient& operator=(const LinkClient&) = delete;
    /// Ends a conversation still waiting (its connection is shut) and joins the thread.
    ~LinkClient() override;

    void start();
    /// Waits until the server answered the greeting and the version, or failed.
    bool serverFound();
    /// Waits for the menu tree, or the error tree after a failure.
    std::shared_ptr<const MenuModel> waitForMenus();
    void setFiles(const QStringList& paths);
    /// FOUND: sends the selection. NOT_FOUND of a client that never found a server: starts
    /// the program with the selection as its command (the error tree's start entry as
    /// "Just Start"). UNDECIDED: an IllegalArgument (wait with serverFound first).
    void submitSelection(const QString& selection);
    /// Ends the conversation with "Abort", without confirmation.
    void abort();
    void setVerbose(bool verbose);
    void awaitFinished();

    LinkState state() const;
    /// Whether the server accepted the selection and, when confirmation was asked, sent
    /// the command's end.
    bool succeeded() const;
    /// The message of the failure that ended the conversation; empty when none.
    QString failureMessage() const;
    /// Whether a listener of the own user took the connection but did not answer within
    /// ANSWER_TIMEOUT_MS. The failure message then tells the user that nothing was started.
    bool listenerSilent() const;

    /// Starts Kelvane-desktop from the folder of the running executable, without a shell:
    /// "-" and each option, the files, then "--" and the command. Not waited for; its
    /// standard streams go nowhere. Whether it started.
    static bool buildAndLaunch(const QString& command, const QStringList& files,
                               const QStringList& options);

private:
    void run() noexcept;
    void fail(const QString& message);
    void setState(LinkState state);

    // The conversation's hand-overs, on the client's thread.
    bool attach(LineSocket& socket) override;
    void detach() override;
    std::optional<bool> serverAnswered() override;
    std::optional<std::vector<std::u16string>> takeFiles() override;
    bool menusReceived(std::unique_ptr<MenuModel> root) override;
    std::optional<Choice> takeChoice() override;
    void commandOutput(std::u16string_view line) override;
    void progress(const ClientProgress& progress) override;

    LineOutput& m_sink;
    std::unique_ptr<CapturedLines> m_ownSink;
    int m_port;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_confirmationRequired; // guarded by m_lock
    bool m_verbose = true; // guarded by m_lock
    LinkState m_state = LinkState::UNDECIDED; // guarded by m_lock
    bool m_everFound = false; // guarded by m_lock
    std::optional<QStringList> m_files; // guarded by m_lock
    std::shared_ptr<const MenuModel> m_menus; // guarded by m_lock
    bool m_menusReady = false; // guarded by m_lock
    std::optional<QString> m_selection; // guarded by m_lock
    bool m_finished = false; // guarded by m_lock
    bool m_succeeded = false; // guarded by m_lock
    bool m_closing = false; // guarded by m_lock
    bool m_listenerSilent = false; // guarded by m_lock
    QString m_failure; // guarded by m_lock
    LineSocket* m_socket = nullptr; // guarded by m_lock; while the conversation runs
    std::thread m_thread;
};

/// The port that the port file announces, when a running instance may be behind it: none
/// without a port file or a port in it, and none for a file that no server holds (one left
/// by an instance that was killed). `held` (when given) says whether a server is known to
/// hold it; false where that can't be told.
KELVANE_LINK_EXPORT std::optional<int> announcedPort(bool* held = nullptr);
/// What a start says when the listener at the announced port stayed silent: a held port
/// file means a busy instance; where that can't be told, it names the port file to remove.
KELVANE_LINK_EXPORT QString silentInstanceText(int port, bool held);

/// A started client that a running instance answered, found through the port file
/// (announcedPort); none when there is no port file, no server, a stale port file, or a
/// connection that failed or ended. A listener of the own user that stays silent throws
/// SilentInstanceException.
KELVANE_LINK_EXPORT std::unique_ptr<LinkClient> findRunningInstance();

} // namespace Kelvane::Link
