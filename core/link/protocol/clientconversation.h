#pragma once

#include <core/link/protocol/linkioerror.h>
#include <core/link/protocol/menumodel.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/protocol_export.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane::Link {

class LineSocket;

/// A failure of a client's conversation. For a failed connection, read or write the cause
/// is the socket's own error and what() its message; for a wrong line what() is the message
/// the user reads (UTF-8), which both clients show alike.
class KELVANE_LINK_PROTOCOL_EXPORT ClientFailure : public std::runtime_error
{
public:
    enum class Kind {
        /// No connection could be made.
        Connect,
        /// The listener runs as another user; nothing was sent.
        OtherUser,
        /// A write failed or timed out.
        Write,
        /// A read failed, timed out or met the end of the stream.
        Read,
        /// The answer to the greeting or the version was another line.
        WrongAnswer,
        /// The menu line count was no decimal number.
        NoMenuCount,
        /// The server refused the selection.
        Rejected,
        /// The verdict was neither acceptance nor refusal.
        UnexpectedVerdict,
        /// The command's output ended before its end line; the cause tells a failed read
        /// from the end of the stream.
        OutputCutShort,
    };

    ClientFailure(Kind kind, const std::string& message);
    ClientFailure(Kind kind, const LinkIoError& cause);
    ClientFailure(Kind kind, const std::string& message, const LinkIoError& cause);
    ~ClientFailure() override;

    Kind kind() const { return m_kind; }
    /// The socket's error behind the failure, when there is one.
    const std::optional<LinkIoError>& cause() const { return m_cause; }

private:
    Kind m_kind;
    std::optional<LinkIoError> m_cause;
};

/// How one client holds its conversations: its line form and its time limits.
struct ClientSettings
{
    /// Whether the first line written carries the byte-order mark (the main program's
    /// clients do, the context-menu library does not).
    bool byteOrderMark = false;
    /// The limit of connecting and of each read until the paths are sent.
    int answerMs = MenuVocabulary::CONNECT_TIMEOUT_MS;
    /// The limit of each read from then until the verdict.
    int verdictMs = MenuVocabulary::VERDICT_TIMEOUT_MS;
    /// When set, also bounds connecting and every read and write until the menus have
    /// arrived: each step gets what is left of it when that is less than its own limit.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    /// Whether every write gets the limit of the reads around it, not only the reads.
    bool limitWrites = false;
    /// Whether the menu line count is read from the digits at the start of its line (none:
    /// 0) rather than as a whole decimal number.
    bool countFromLeadingDigits = false;
};

/// What a client reaches on its way through a conversation, in this order.
enum class ClientMilestone {
    ServerAnswered,
    FilesTaken,
    FilesSent,
    MenusReceived,
    SelectionTaken,
    SelectionSent,
    CommandAccepted,
};

/// A milestone and what the client knows there: the number of paths (FilesTaken), the
/// number of menu lines (MenusReceived), the selection (SelectionTaken).
struct ClientProgress
{
    ClientMilestone milestone;
    std::size_t count = 0;
    std::u16string_view selection {};
};

/// The client half of one conversation with the running instance on 127.0.0.1, shared by
/// the main program's forwarding client and the context-menu library: it connects, sends
/// the paths only to a listener of the own user, reads the menus, sends the selection and
/// copies the command's output, bounding each read by the settings. The owner supplies the
/// paths and the choice and hears of the milestones; it may end the conversation quietly
/// at each of its hand-overs. Runs on the caller's thread; holds no lock of the owner
/// during socket I/O, since it calls the owner only between reads and writes.
class KELVANE_LINK_PROTOCOL_EXPORT ClientConversation
{
public:
    class Owner
    {
    public:
        virtual ~Owner();
        /// The connection is made; until `detach` another thread may shut it down to end a
        /// waiting conversation. False ends the conversation at once.
        virtual bool attach(LineSocket& socket);
        virtual void detach();
        /// The server answered the greeting and the version. The confirmation to ask for;
        /// none when the owner stopped waiting.
        virtual std::optional<bool> serverAnswered() = 0;
        /// Waits for the paths; none ends the conversation.
        virtual std::optional<std::vector<std::u16string>> takeFiles() = 0;
        /// Takes the server's menus; false when the owner stopped waiting for them.
        virtual bool menusReceived(std::unique_ptr<MenuModel> root) = 0;
        struct Choice
        {
            std::u16string selection;
            /// Whether the owner still wants the command's output.
            bool confirmation = false;
        };
        /// Waits for the user's choice; none ends the conversation.
        virtual std::optional<Choice> takeChoice() = 0;
        /// One line of the command's output.
        virtual void commandOutput(std::u16string_view line) = 0;
        virtual void progress(const ClientProgress& progress);
    };

    ClientConversation(int port, ClientSettings settings, Owner& owner);
    ClientConversation(const ClientConversation&) = delete;
    ClientConversation& operator=(const ClientConversation&) = delete;

    /// Holds the conversation. True when it ran to its end, false when the owner ended it.
    /// Fails with a ClientFailure, or with an IllegalArgument for a path or selection
    /// holding a line feed (nothing of it is sent) or for malformed menus.
    bool run();

private:
    bool converse(LineSocket& socket);
    /// The limit for a step of `stepMs`, shortened to what is left of the deadline.
    int limitFor(int stepMs) const;
    void limit(LineSocket& socket, int milliseconds) const;
    void write(LineSocket& socket, std::u16string_view line) const;
    std::u16string read(LineSocket& socket) const;
    int readCount(LineSocket& socket) const;

    int m_port;
    ClientSettings m_settings;
    Owner& m_owner;
};

} // namespace Kelvane::Link
