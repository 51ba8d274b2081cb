/*
 * Conducts one client's conversation in protocol order as straight-line code: converse checks the
 * opening lines, collects the paths, sends the menus, reads the selection and runs the resolved
 * command. Failures that converse does not answer itself leave it as exceptions and end in run,
 * which logs what was not logged yet and shuts the socket. A cancel from another thread shares
 * only atomic flags and the socket with it.
 */
#include "linkconnection.h"

#include "lineoutput.h"
#include "linkexception.h"
#include "linkserver.h"
#include "menunames.h"
#include "printabletext.h"
#include "streamtap.h"

#include <core/link/protocol/linecodec.h>
#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/tree/local/localfilesystemtype.h>

#include <vector>

namespace Kelvane::Link {

namespace {

QString text(std::u16string_view value)
{
    return MenuNames::toQString(value);
}

/// The conversation ended on purpose, its log line written.
struct Ended
{
};

} // namespace

// The deadline is fixed here and not in run, so time spent before run starts counts against the
// handshake.
LinkConnection::LinkConnection(LinkServer& server, LineSocket socket)
    : m_server(server)
    , m_socket(std::move(socket))
    , m_handshakeDeadline(std::chrono::steady_clock::now()
                          + std::chrono::milliseconds(server.limits().handshakeTimeoutMs))
{
    if (const std::shared_ptr<StreamTap>& tap = server.tap()) {
        m_socket.setTap([tap](bool incoming, std::u16string_view line) {
            tap->traffic(
                incoming,
                PrintableText::of(QString::fromUtf16(line.data(), qsizetype(line.size()))));
        });
    }
    m_socket.setWritesByteOrderMark(true);
    m_socket.setMaxLineUnits(server.limits().maxLineUnits);
    m_socket.setWriteTimeout(server.limits().writeTimeoutMs);
}

LinkConnection::~LinkConnection() = default;

void LinkConnection::cancel()
{
    // Set before the shutdown: the read that the shutdown breaks ends in run, which must already
    // see the flag to stay quiet.
    m_cancelled = true;
    m_active = false;
    m_socket.shutdown();
}

QString LinkConnection::readLine(int timeoutMs)
{
    m_socket.setReadTimeout(timeoutMs);
    return text(m_socket.requireLine());
}

QString LinkConnection::readHandshakeLine()
{
    // The handshake lines up to the path count draw on one deadline: with a limit of 5000 ms and
    // 3000 gone, the next read gets 2000. The cast drops fractions, so less than 1 ms left counts
    // as none, and a zero or negative timeout never reaches the socket.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_handshakeDeadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        throw LinkIoError(LinkIoError::Kind::TimedOut, "The handshake took too long");
    return readLine(static_cast<int>(left.count()));
}

// Never returns normally: it ends by throwing Ended, so converse needs no return after a call, and
// run does not log the message again.
void LinkConnection::fail(const QString& message)
{
    m_active = false;
    try {
        m_socket.writeRaw(message.toUtf8().toStdString());
    } catch (const LinkIoError&) {
        // The client is gone already; the log line below still tells.
    }
    // Logged before the end reaches the client, so whoever sees the end finds the line.
    m_server.err().printLine(message);
    m_socket.shutdown();
    throw Ended {};
}

void LinkConnection::run() noexcept
{
    try {
        converse();
    } catch (const Ended&) {
    } catch (const LinkIoError& error) {
        // After a cancel, or once the server is no longer running, a broken connection is expected
        // and stays unlogged.
        if (!m_cancelled && m_server.isRunning()) {
            if (error.kind() == LinkIoError::Kind::Ended)
                m_server.err().printLine(
                    QStringLiteral("A client left before the end of its conversation."));
            else
                m_server.err().printLine(QString::fromStdString(error.what())
                                         + QStringLiteral(" - the conversation was ended."));
        }
    } catch (const std::exception& error) {
        if (!m_cancelled)
            m_server.err().printLine(QStringLiteral("The conversation failed: ")
                                     + QString::fromStdString(error.what()));
    } catch (...) {
        if (!m_cancelled)
            m_server.err().printLine(QStringLiteral("The conversation failed."));
    }
    m_active = false;
    m_socket.shutdown();
}

void LinkConnection::converse()
{
    const LinkServer::Limits& limits = m_server.limits();
    QString line = readHandshakeLine();
    if (line != text(MenuVocabulary::GREETING))
        fail(QStringLiteral("Expected the greeting '") + text(MenuVocabulary::GREETING)
             + QStringLiteral("', got '") + line + u'\'');
    m_socket.writeLine(MenuVocabulary::ANSWER);

    line = readHandshakeLine();
    if (line != text(MenuVocabulary::VERSION))
        fail(QStringLiteral("Expected the version '") + text(MenuVocabulary::VERSION)
             + QStringLiteral("', got '") + line + QStringLiteral("'."));
    m_socket.writeLine(MenuVocabulary::VERSION);

    line = readHandshakeLine();
    if (line == text(MenuVocabulary::CONFIRMATION_REQUIRED))
        m_confirmationRequired = true;
    else if (line == text(MenuVocabulary::CONFIRMATION_NOT_REQUIRED))
        m_confirmationRequired = false;
    else
        fail(QStringLiteral("Got '") + line + QStringLiteral("', expected '")
             + text(MenuVocabulary::CONFIRMATION_REQUIRED) + QStringLiteral("' or '")
             + text(MenuVocabulary::CONFIRMATION_NOT_REQUIRED) + u'\'');

    line = readHandshakeLine();
    const std::optional<int> count = parseCount(MenuNames::toU16(line));
    // Checked before reserve, so a client's number can't ask for more room than maxPaths entries.
    // A count equal to the limit passes; 0 skips the loop and goes on to the menus without files.
    if (!count || *count > limits.maxPaths) {
        m_server.err().printLine(QStringLiteral("Refused a path count of '") + line
                                 + QStringLiteral("'; the conversation was ended."));
        throw Ended {};
    }
    std::vector<Core::FileItem> files;
    files.reserve(static_cast<std::size_t>(*count));
    bool refused = false;
    std::size_t held = 0;
    // The paths may be many; each has the handshake's time, and together they have the
    // request's size.
    for (int i = 0; i < *count; ++i) {
        const QString path = readLine(limits.handshakeTimeoutMs);
        // Counts UTF-16 units over all paths, refused ones too: with a limit of 10, paths of 6 and
        // 4 units pass, and one more unit ends the conversation.
        held += static_cast<std::size_t>(path.size());
        if (held > limits.maxRequestUnits) {
            m_server.err().printLine(
                QStringLiteral("Refused a request whose paths hold more than %1 characters; "
                               "the conversation was ended.")
                    .arg(limits.maxRequestUnits));
            throw Ended {};
        }
        // Only an absolute local path becomes an item: a text of another file system
        // ("s3|bucket/key") would reach the network, a relative one depends on where the
        // server runs.
        if (!path.startsWith(u'/')) {
            if (!refused)
                m_server.err().printLine(QStringLiteral("Refused the path '") + path
                                         + QStringLiteral("': not an absolute local path."));
            refused = true;
            // Reading goes on after a refusal, as the remaining paths are still in the stream and
            // the next of them would otherwise be taken for the selection.
            continue;
        }
        files.emplace_back(Tree::LocalFileSystemType::localItemPath(path));
    }

    m_phase = Phase::Menus;
    // One refused path empties the whole request: the menus are built for no files, yet the client
    // still gets them, and its selection is then turned down.
    const std::shared_ptr<MenuModel> root
        = m_server.buildMenus(refused ? std::vector<Core::FileItem> {} : files);
    // Hands the menus back on every way out of converse from here on, exceptions included.
    // Declared after root, it is destroyed first, so its reference is still valid.
    struct Release
    {
        LinkServer& server;
        const MenuModel& root;
        ~Release() { server.releaseMenus(root); }
    } release {m_server, *root};
    const std::vector<std::u16string> lines = root->toLines();
    m_socket.writeLine(MenuNames::toU16(QString::number(lines.size())));
    for (const std::u16string& menuLine : lines)
        m_socket.writeLine(menuLine);

    m_phase = Phase::Selection;
    const QString selection = readLine(limits.selectionTimeoutMs);
    m_phase = Phase::Command;
    std::optional<ResolvedCommand> command;
    try {
        if (refused)
            throw UnknownCommandException(selection);
        command.emplace(m_server.resolveCommand(selection, root));
    } catch (const LinkException& refusal) {
        m_server.err().printLine(refusal.message());
        m_socket.writeLine(MenuVocabulary::INVALID_COMMAND);
        m_active = false;
        m_socket.shutdown();
        return;
    }
    m_socket.writeLine(MenuVocabulary::VALID_COMMAND);
    if (m_confirmationRequired) {
        SocketLines output(m_socket);
        command->run(output, files, &m_cancelled);
        // Sent only when the command's run returns; if that throws, the client sees the connection
        // end without this line.
        m_socket.writeLine(MenuVocabulary::COMMAND_HANDLED);
        m_socket.shutdown();
    } else {
        // The client is let go before the command starts, but the conversation stays active until
        // the command returns, and a cancel can still reach the command through m_cancelled.
        m_socket.shutdown();
        DiscardedLines discarded;
        command->run(discarded, files, &m_cancelled);
    }
    m_server.out().printLine(QStringLiteral("Served '") + selection + QStringLiteral("'."));
    m_active = false;
}

} // namespace Kelvane::Link
