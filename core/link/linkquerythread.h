#pragma once

#include <core/link/link_export.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace Kelvane::Link {

class LineOutput;
class LinkRequest;
class LinkServer;

/// Serves one command-line request against a server in a run without a window, on a
/// thread of its own: builds the menus for the request's files, resolves its command and
/// runs it, printing on standard output or, when the request names a port, on a
/// connection to that port (ended by "Command handled."). A port that can't be reached
/// (its caller gave up waiting, or nothing listens there) is said on standard error and
/// the command runs all the same, answering as without a port. A command that names
/// nothing prints the usage text instead.
class KELVANE_LINK_EXPORT LinkQueryThread
{
public:
    /// Copies what it needs of the request; the server must outlive the thread. Without a
    /// port the output goes to `localOutput` (which must outlive the thread), or to standard
    /// output when none is given.
    LinkQueryThread(const LinkRequest& request, LinkServer& server,
                    LineOutput* localOutput = nullptr);
    LinkQueryThread(const LinkQueryThread&) = delete;
    LinkQueryThread& operator=(const LinkQueryThread&) = delete;
    /// Joins the thread.
    ~LinkQueryThread();

    void start();
    void join();
    /// The body of the thread; also callable directly.
    void run() noexcept;
    /// Drops the command unless it has begun on the UI thread: for an owner whose UI
    /// thread stops serving before it joins. Stopping the server alone does not end the
    /// request, which runs to its end. Any thread.
    void cancel() { m_cancelled = true; }

private:
    void serve(LineOutput& out);

    std::atomic<bool> m_cancelled {false};
    LinkServer& m_server;
    QStringList m_files;
    QString m_command;
    int m_port;
    LineOutput* m_localOutput;
    std::thread m_thread;
};

} // namespace Kelvane::Link
