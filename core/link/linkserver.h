#pragma once

#include <core/link/lineoutput.h>
#include <core/link/link_export.h>
#include <core/link/menuprovider.h>

#include <core/link/protocol/menuvocabulary.h>
#include <core/services/tasks/loopservice.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Kelvane::Link {

class LineListener;
class LinkApplication;
class LinkConnection;
class LinkServer;
class StreamTap;

/// A selection resolved to the entry that names it and the provider that runs it.
class KELVANE_LINK_EXPORT ResolvedCommand
{
public:
    ResolvedCommand(std::shared_ptr<const MenuModel> entry, MenuProvider& provider);

    const MenuModel& entry() const { return *m_entry; }
    MenuProvider& provider() const { return m_provider; }

    /// Runs the entry's command on the UI thread (the application object's thread): at once
    /// when called there or when there is no application object, otherwise handed over and
    /// waited for. A hand-over that has not begun yet is dropped once `cancelled` is set,
    /// which fails with a LinkIoError. The command's failure is rethrown here.
    void run(LineOutput& out, const std::vector<Core::FileItem>& files,
             const std::atomic<bool>* cancelled = nullptr) const;

private:
    std::shared_ptr<const MenuModel> m_entry;
    MenuProvider& m_provider;
};

/// Makes a running program reachable over the link: it listens on 127.0.0.1 on a port the
/// system chooses, writes that port into the port file, accepts connections on its loop
/// thread and runs each conversation on a thread of its own, at most MAX_CONVERSATIONS at
/// once: a conversation that waits (for its first lines or for the user's choice) never
/// keeps a new one from being answered at once. When the limit is reached, the oldest
/// conversation still in its handshake, else the oldest waiting for its selection, is
/// cancelled. A connection whose other end belongs to another user is closed at once. It builds the
/// menu tree for a set of files from its providers, resolves a client's selection, and runs the
/// built-in commands itself, asking the application window (when there is one) to act.
///
/// The port file is written at construction (atomically, for the user alone), held with an
/// advisory lock for the server's life (PortFile::hold), so that a start can tell it from
/// a file left over by a server that was killed, and removed
/// when the process ends, also on SIGINT and SIGTERM, unless a later server of any process
/// has written its own port meanwhile. A port file that names another process's server
/// which still answers is left as it is (and never removed): that instance stays the one
/// clients find.
class KELVANE_LINK_EXPORT LinkServer : public Core::LoopService, public MenuProvider
{
public:
    static constexpr int MAX_CONVERSATIONS = 16;
    /// Room for a burst of connections: a full queue leaves a new client's connection
    /// unanswered for a second, far beyond its short wait.
    static constexpr int BACKLOG = 64;
    /// How long the holder of an existing port file has to answer the greeting.
    static constexpr int HOLDER_CHECK_TIMEOUT_MS = 1000;

    struct Limits
    {
        /// The limit from acceptance until the path count has arrived, and of each path,
        /// in milliseconds.
        int handshakeTimeoutMs = MenuVocabulary::HANDSHAKE_TIMEOUT_MS;
        /// The limit of the selection line.
        int selectionTimeoutMs = MenuVocabulary::SELECTION_TIMEOUT_MS;
        int writeTimeoutMs = MenuVocabulary::SERVER_WRITE_TIMEOUT_MS;
        int maxPaths = MenuVocabulary::MAX_PATHS;
        /// The UTF-16 units of all the paths of one request together.
        std::size_t maxRequestUnits = MenuVocabulary::MAX_REQUEST_UNITS;
        std::size_t maxLineUnits = MenuVocabulary::MAX_LINE_UNITS;
    };

    /// Binds the server socket and writes the port into `portFile`. `out` and `err` receive
    /// the log lines, control characters escaped, and must outlive the server; `application` is the
    /// window the built-in commands act on, null in a run without a window. Throws LinkIoError when
    /// the socket is refused and Core::CoreFailure when the port file can't be written.
    LinkServer(LineOutput& out, LineOutput& err, const QString& portFile,
               LinkApplication* application, Limits limits);
    LinkServer(LineOutput& out, LineOutput& err, const QString& portFile,
               LinkApplication* application);
    /// Stops the service and waits for its threads.
    ~LinkServer() override;

    /// The port file of the user's data folder.
    static QString lockFile();
    /// A server of a run without a window: logs on standard output (failures on standard
    /// error), port file in the data folder, built-in commands only.
    static std::unique_ptr<LinkServer> consoleServer();

    int port() const;
    /// The log: every line is passed on with its control characters escaped.
    LineOutput& out() { return m_out; }
    LineOutput& err() { return m_err; }
    const Limits& limits() const { return m_limits; }

    /// Hands every conversation's lines to `tap` (shared with it); null for none. Set it
    /// before the service starts.
    void setTap(std::shared_ptr<StreamTap> tap) { m_tap = std::move(tap); }
    const std::shared_ptr<StreamTap>& tap() const { return m_tap; }
    void addProvider(MenuProvider& provider);
    void removeProvider(MenuProvider& provider);

    /// The menu tree for the files: the root "Kelvane..." with every provider's entries.
    std::shared_ptr<MenuModel> buildMenus(const std::vector<Core::FileItem>& files);
    /// Forgets which provider made the entries of a tree that buildMenus returned.
    void releaseMenus(const MenuModel& root);
    /// A built-in command name (in any spelling that matches) or a text path of `root`.
    /// Throws UnknownCommandException for a selection that names nothing (also the root
    /// alone) and CommandRefusedException for a disabled entry.
    ResolvedCommand resolveCommand(const QString& selection,
                                   const std::shared_ptr<const MenuModel>& root);

    /// Stops accepting, closes the server socket, cancels every conversation and waits for
    /// their threads to end. Returns at once when called on a conversation's thread. Any
    /// thread.
    void stopService() override;
    /// The same.
    void stopServer() { stopService(); }
    /// Set once the server has begun to stop: a command handed to the UI thread that has not
    /// begun by then is dropped instead of waited for (the event loop may be gone).
    const std::atomic<bool>& stopping() const { return m_stopping; }

    /// The built-in commands: adds nothing.
    std::vector<const MenuModel*> menus(MenuModel& root,
                                        const std::vector<Core::FileItem>& files) override;
    /// Runs a built-in command by its name.
    void run(const MenuModel& entry, const std::vector<Core::FileItem>& files,
             LineOutput& out) override;

    /// A conversation ended; called on its thread.
    void conversationEnded(LinkConnection& connection);

protected:
    void startUp() override;
    void runOnce() override;
    void shutDown() override;

private:
    struct Conversation
    {
        std::shared_ptr<LinkConnection> connection;
        std::thread thread;
        bool ended = false;
    };

    void openOrAdd(bool open, const std::vector<Core::FileItem>& files, LineOutput& out);
    void converseOn(std::shared_ptr<LinkConnection> connection);
    /// Cancels one waiting conversation when MAX_CONVERSATIONS are live. Holds m_poolLock.
    void makeRoom();
    /// The threads of ended conversations, taken out of the list. Holds m_poolLock.
    std::vector<std::thread> takeEnded();
    void writePortFile();

    EscapedLines m_out;
    EscapedLines m_err;
    LinkApplication* m_application;
    std::shared_ptr<StreamTap> m_tap;
    std::atomic<bool> m_stopping {false};
    Limits m_limits;
    QString m_portFile;
    /// The port file this server wrote, kept open to hold its lock; -1 when it wrote none.
    int m_portFileHold = -1;
    std::unique_ptr<LineListener> m_listener;

    std::mutex m_providersLock;
    std::vector<MenuProvider*> m_providers; // guarded by m_providersLock

    std::mutex m_menusLock; // serialises buildMenus and resolveCommand
    std::map<const MenuModel*, MenuProvider*> m_itemOwners; // guarded by m_menusLock

    std::mutex m_poolLock;
    std::list<Conversation> m_conversations; // guarded by m_poolLock, oldest first
    std::shared_ptr<LinkConnection> m_current; // guarded by m_poolLock
    bool m_poolStopping = false; // guarded by m_poolLock
};

} // namespace Kelvane::Link
