/*
 * Holds the client's half of one exchange over a loopback socket. run connects and attaches the
 * owner; converse then greets the server, sends the paths, reads the menus, sends the choice and
 * copies the command's output, in the order the protocol fixes. Socket errors become a
 * ClientFailure whose kind names the step, while an owner that declines at a hand-over makes run
 * return false.
 */
#include "clientconversation.h"

#include "linecodec.h"
#include "linesocket.h"
#include "utf16text.h"

#include <algorithm>

namespace Kelvane::Link {

using V = MenuVocabulary;

namespace {

std::string expected(std::u16string_view wanted, std::u16string_view got)
{
    return "Expected '" + toUtf8(wanted) + "', got '" + toUtf8(got) + "'";
}

/// The leading decimal digits of a count line; 0 when there are none.
int leadingCount(std::u16string_view line)
{
    std::size_t digits = 0;
    // Stopping at nine digits keeps the value within an int: "12 lines" gives 12, and "1234567890"
    // gives 123456789.
    while (digits < line.size() && digits < 9 && line[digits] >= u'0' && line[digits] <= u'9')
        ++digits;
    return parseCount(line.substr(0, digits)).value_or(0);
}

} // namespace

ClientFailure::ClientFailure(Kind kind, const std::string& message)
    : std::runtime_error(message)
    , m_kind(kind)
{ }

ClientFailure::ClientFailure(Kind kind, const LinkIoError& cause)
    : ClientFailure(kind, cause.what(), cause)
{ }

ClientFailure::ClientFailure(Kind kind, const std::string& message, const LinkIoError& cause)
    : std::runtime_error(message)
    , m_kind(kind)
    , m_cause(cause)
{ }

ClientFailure::~ClientFailure() = default;

ClientConversation::Owner::~Owner() = default;

bool ClientConversation::Owner::attach(LineSocket&)
{
    return true;
}

void ClientConversation::Owner::detach() { }

void ClientConversation::Owner::progress(const ClientProgress&) { }

ClientConversation::ClientConversation(int port, ClientSettings settings, Owner& owner)
    : m_port(port)
    , m_settings(settings)
    , m_owner(owner)
{ }

int ClientConversation::limitFor(int stepMs) const
{
    if (!m_settings.deadline)
        return stepMs;
    // With 1200 ms left, a step of 5000 gets 1200. Once the deadline has passed the difference is
    // negative and the step gets 1, so the socket's own timeout reports the failure.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          *m_settings.deadline - std::chrono::steady_clock::now())
                          .count();
    // At least one millisecond: 0 would mean no limit at all.
    return static_cast<int>(std::max<long long>(1, std::min<long long>(stepMs, left)));
}

void ClientConversation::limit(LineSocket& socket, int milliseconds) const
{
    socket.setReadTimeout(milliseconds);
    if (m_settings.limitWrites)
        socket.setWriteTimeout(milliseconds);
}

void ClientConversation::write(LineSocket& socket, std::u16string_view line) const
{
    // Only socket errors are translated. An IllegalArgument for a line feed in the text passes
    // through unchanged.
    try {
        socket.writeLine(line);
    } catch (const LinkIoError& failure) {
        throw ClientFailure(ClientFailure::Kind::Write, failure);
    }
}

std::u16string ClientConversation::read(LineSocket& socket) const
{
    try {
        return socket.requireLine();
    } catch (const LinkIoError& failure) {
        throw ClientFailure(ClientFailure::Kind::Read, failure);
    }
}

int ClientConversation::readCount(LineSocket& socket) const
{
    // The lenient form turns a line without digits into 0 menu lines; the strict form below
    // refuses even a trailing blank.
    const std::u16string line = read(socket);
    if (m_settings.countFromLeadingDigits)
        return leadingCount(line);
    const std::optional<int> count = parseCount(line);
    if (!count)
        throw ClientFailure(ClientFailure::Kind::NoMenuCount,
                            "The server sent no menu line count.");
    return *count;
}

bool ClientConversation::run()
{
    // The optional lets the socket be made inside the try block and still outlive it.
    std::optional<LineSocket> socket;
    try {
        socket.emplace(LineSocket::connectLoopback(m_port, limitFor(m_settings.answerMs)));
    } catch (const LinkIoError& failure) {
        throw ClientFailure(ClientFailure::Kind::Connect, failure);
    }
    // A refused attach gets no detach, as the guard is set up only afterwards.
    if (!m_owner.attach(*socket))
        return false;
    // Calls detach on every way out, exceptions included. Being declared after the socket, it is
    // destroyed first, so the owner is told while the socket still exists.
    struct Detach
    {
        Owner& owner;
        ~Detach() { owner.detach(); }
    } detach {m_owner};
    return converse(*socket);
}

bool ClientConversation::converse(LineSocket& socket)
{
    // A port file left behind may name a port that another user's program now holds; the
    // paths go only to a server of this user.
    if (!socket.peerIsOwnUser())
        throw ClientFailure(ClientFailure::Kind::OtherUser,
                            "The server on port " + std::to_string(m_port)
                                + " belongs to another user.");
    // Must come before the greeting, since the mark belongs to the first line written.
    socket.setWritesByteOrderMark(m_settings.byteOrderMark);

    limit(socket, limitFor(m_settings.answerMs));
    write(socket, V::GREETING);
    const std::u16string answer = read(socket);
    if (answer != V::ANSWER)
        throw ClientFailure(ClientFailure::Kind::WrongAnswer, expected(V::ANSWER, answer));
    // Worked out again, because the greeting has used up part of any deadline.
    limit(socket, limitFor(m_settings.answerMs));
    write(socket, V::VERSION);
    const std::u16string version = read(socket);
    if (version != V::VERSION)
        throw ClientFailure(ClientFailure::Kind::WrongAnswer, expected(V::VERSION, version));
    m_owner.progress({ClientMilestone::ServerAnswered});
    // The value counts twice: it is sent to the server now, and it decides after the verdict
    // whether output is read.
    const std::optional<bool> confirmation = m_owner.serverAnswered();
    if (!confirmation)
        return false;

    write(socket, *confirmation ? V::CONFIRMATION_REQUIRED : V::CONFIRMATION_NOT_REQUIRED);
    const std::optional<std::vector<std::u16string>> files = m_owner.takeFiles();
    if (!files)
        return false;
    m_owner.progress({ClientMilestone::FilesTaken, files->size()});
    const std::string count = std::to_string(files->size());
    // Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
    write(socket, std::u16string(count.begin(), count.end()));
    for (const std::u16string& file : *files)
        write(socket, file);
    m_owner.progress({ClientMilestone::FilesSent});

    limit(socket, limitFor(m_settings.verdictMs));
    // The count says how many lines to read, as the menus have no end line. A count of 0 passes an
    // empty list on to fromLines.
    const int lineCount = readCount(socket);
    std::vector<std::u16string> lines;
    for (int i = 0; i < lineCount; ++i) {
        // Each line gets a fresh limit, so a long menu may take longer than verdictMs in all,
        // though a set deadline still shortens every step.
        limit(socket, limitFor(m_settings.verdictMs));
        lines.push_back(read(socket));
    }
    m_owner.progress({ClientMilestone::MenusReceived, lines.size()});
    if (!m_owner.menusReceived(MenuModel::fromLines(lines)))
        return false;

    // The server has sent its menus and waits for a selection, so the owner may block here without
    // a read running.
    const std::optional<Owner::Choice> choice = m_owner.takeChoice();
    if (!choice)
        return false;
    // The milestone holds only a view into choice; an owner that keeps the selection must copy it.
    m_owner.progress({ClientMilestone::SelectionTaken, 0, choice->selection});
    // The user may take long to choose; the verdict has its own limit, past the deadline.
    limit(socket, m_settings.verdictMs);
    write(socket, choice->selection);
    m_owner.progress({ClientMilestone::SelectionSent});

    const std::u16string verdict = read(socket);
    // A refusal has its own kind, so that callers can tell it from a line outside the protocol.
    if (verdict == V::INVALID_COMMAND)
        throw ClientFailure(ClientFailure::Kind::Rejected, "The server rejected the command");
    if (verdict != V::VALID_COMMAND)
        throw ClientFailure(ClientFailure::Kind::UnexpectedVerdict,
                            "Unexpected command confirmation '" + toUtf8(verdict) + "'");
    m_owner.progress({ClientMilestone::CommandAccepted});
    // Output is read only if the server was asked for it and the owner still wants it. Otherwise
    // an accepted command already completes the conversation.
    if (!(choice->confirmation && *confirmation))
        return true;

    // The command runs as long as it needs.
    limit(socket, 0);
    // Built once, as both ways of losing the output report the same text.
    const std::string cutShort = "Server stopped sending text before it sent the '"
        + toUtf8(V::COMMAND_HANDLED) + "' token.";
    for (;;) {
        std::optional<std::u16string> line;
        try {
            line = socket.readLine();
        } catch (const LinkIoError& failure) {
            throw ClientFailure(ClientFailure::Kind::OutputCutShort, cutShort, failure);
        }
        if (!line)
            throw ClientFailure(ClientFailure::Kind::OutputCutShort, cutShort);
        // The end line itself is not handed to the owner.
        if (*line == V::COMMAND_HANDLED)
            return true;
        m_owner.commandOutput(*line);
    }
}

} // namespace Kelvane::Link
