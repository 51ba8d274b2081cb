/*
 * Takes one request from its copied files and command to an answer. Control passes from run, which
 * picks the output and deals with failures, to serve, which builds the menus, resolves the command
 * and runs it. The server is shared with other threads, while the cancel flag is the one member
 * that another thread changes during the work.
 */
#include "linkquerythread.h"

#include "lineoutput.h"
#include "linkexception.h"
#include "linkrequest.h"
#include "linkserver.h"
#include "menunames.h"

#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/services/tasks/threads.h>
#include <core/tree/local/localfilesystemtype.h>

#include <optional>

namespace Kelvane::Link {

LinkQueryThread::LinkQueryThread(const LinkRequest& request, LinkServer& server,
                                 LineOutput* localOutput)
    : m_server(server)
    , m_files(request.files())
    , m_command(request.command())
    , m_port(request.port())
    , m_localOutput(localOutput)
{ }

LinkQueryThread::~LinkQueryThread()
{
    // Has to happen before the members go: the thread uses them, and destroying a std::thread that
    // is still joinable ends the process.
    join();
}

void LinkQueryThread::start()
{
    m_thread = std::thread(&LinkQueryThread::run, this);
}

void LinkQueryThread::join()
{
    // False for a thread that never started or was joined before, so the destructor can follow an
    // explicit join.
    if (m_thread.joinable())
        m_thread.join();
}

void LinkQueryThread::serve(LineOutput& out)
{
    std::vector<Core::FileItem> items;
    for (const QString& file : m_files)
        items.emplace_back(Tree::LocalFileSystemType::localItemPath(file));
    const std::shared_ptr<MenuModel> root = m_server.buildMenus(items);
    // Declared after root, so it is destroyed first, also when an exception leaves serve: the
    // server's owner table is keyed by entry addresses and must be cleared while the tree still
    // stands.
    struct Release
    {
        LinkServer& server;
        const MenuModel& root;
        ~Release() { server.releaseMenus(root); }
    } release {m_server, *root};
    try {
        const ResolvedCommand command = m_server.resolveCommand(m_command, root);
        try {
            command.run(out, items, &m_cancelled);
        } catch (const LinkIoError&) {
            // The window closed before the command could run on its thread: nothing to do.
            if (!m_cancelled)
                throw;
        }
    } catch (const LinkException& refusal) {
        out.printLine(LinkRequest::usageText(refusal.message(), root.get()));
    }
}

void LinkQueryThread::run() noexcept
{
    try {
        LineOutput& local = m_localOutput ? *m_localOutput : StandardLines::output();
        if (m_port < 0) {
            serve(local);
            return;
        }
        // Outlives the first try block, which keeps two failures apart: one while connecting comes
        // before the command has run, so serve can still run it locally; one during the answer may
        // come after it, so the command isn't run again.
        std::optional<LineSocket> socket;
        try {
            socket.emplace(
                LineSocket::connectLoopback(m_port, MenuVocabulary::CALLBACK_TIMEOUT_MS));
            // The command's output goes only to a listener of the own user.
            if (!socket->peerIsOwnUser())
                throw LinkIoError(LinkIoError::Kind::System,
                                  "The port " + std::to_string(m_port)
                                      + " belongs to another user");
        } catch (const LinkIoError& failure) {
            // Whoever named the port has gone, or never listened: the files and the command
            // are still the user's, so the command runs, and its answer goes where that of a
            // start without a port goes.
            StandardLines::error().printLine(
                QStringLiteral("The answer port %1 can't be reached (%2); the command runs "
                               "without sending its answer there.")
                    .arg(m_port)
                    .arg(QString::fromStdString(failure.what())));
            serve(local);
            return;
        }
        try {
            socket->setWritesByteOrderMark(true);
            SocketLines out(*socket);
            serve(out);
            socket->writeLine(MenuVocabulary::COMMAND_HANDLED);
            socket->shutdown();
        } catch (const LinkIoError& failure) {
            StandardLines::error().printLine(QString::fromStdString(failure.what())
                                             + QStringLiteral(" - the answer could not be sent."));
        }
    } catch (...) {
        // run is noexcept: an exception that got past this point would end the process.
        Core::reportFromThread(std::current_exception());
    }
}

} // namespace Kelvane::Link
