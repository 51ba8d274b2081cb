/*
 * Runs ClientConversation against a scripted server on the loopback address and checks what goes
 * out on the wire, what the owner is handed and how the conversation ends. DribbleServer sends its
 * bytes without waiting for the client's lines, so a script holds the server's whole side in
 * advance. RecordingOwner supplies fixed paths and a fixed choice and keeps the menus, output and
 * milestones. outcomeOf folds a normal end and the expected exceptions into one string, which lets
 * a table of peer scripts state its results as plain text.
 */
#include "dribbleserver.h"

#include <core/link/protocol/clientconversation.h>
#include <core/link/protocol/illegalargument.h>
#include <core/link/protocol/menuvocabulary.h>

#include <gtest/gtest.h>

#include <chrono>

namespace Kelvane::Link {
namespace {

using Testing::DribbleServer;
using Testing::lineBytes;
using Testing::utf16Be;
using V = MenuVocabulary;

/// The settings of the two clients: the main program's forwarding client and the
/// context-menu library, whose file manager waits at most one second for the menus.
ClientSettings clientSettings(bool contextMenu)
{
    // Fields not set here keep the defaults of ClientSettings. The deadline is a point in time and
    // not a duration: its second starts with this call, so the settings have to be made just
    // before the conversation runs.
    ClientSettings settings;
    if (contextMenu) {
        settings.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        settings.limitWrites = true;
        settings.countFromLeadingDigits = true;
    } else {
        settings.byteOrderMark = true;
    }
    return settings;
}

/// An owner that has its paths and its choice at hand and keeps what it is given.
class RecordingOwner : public ClientConversation::Owner
{
public:
    // One flag feeds both serverAnswered and takeChoice, so the two answers to the client always
    // agree.
    explicit RecordingOwner(bool confirmation)
        : m_confirmation(confirmation)
    { }

    std::optional<bool> serverAnswered() override { return m_confirmation; }
    std::optional<std::vector<std::u16string>> takeFiles() override
    {
        // A path with a space and one outside ASCII: U+6587 must reach the wire as the bytes 65
        // 87.
        return std::vector<std::u16string> {u"/tmp/a b", u"/tmp/\u6587.txt"};
    }
    bool menusReceived(std::unique_ptr<MenuModel> root) override
    {
        // The tree is destroyed when this method returns, so its lines are copied out now. toLines
        // writes the same form that the server sent, which makes the two directly comparable.
        menus = root->toLines();
        return true;
    }
    std::optional<Choice> takeChoice() override
    {
        // The path of the child in s_menus: the root's text and the child's text, joined by a
        // comma.
        return Choice {u"Kelvane...,Compare", m_confirmation};
    }
    void commandOutput(std::u16string_view line) override { output.emplace_back(line); }
    void progress(const ClientProgress& progress) override
    {
        milestones.push_back(progress.milestone);
    }

    std::vector<std::u16string> menus;
    std::vector<std::u16string> output;
    std::vector<ClientMilestone> milestones;

private:
    bool m_confirmation;
};

/// The names of the failure kinds and of the socket errors, in their declared order.
std::string kindName(ClientFailure::Kind kind)
{
    // The enumerator's value is the index, so a kind added to the enum needs its name at the same
    // position here.
    static const char* const names[]
        = {"Connect",  "OtherUser",         "Write",         "Read", "WrongAnswer", "NoMenuCount",
           "Rejected", "UnexpectedVerdict", "OutputCutShort"};
    return names[static_cast<int>(kind)];
}

std::string causeName(LinkIoError::Kind kind)
{
    static const char* const names[] = {"Ended", "TimedOut", "TooLong", "System"};
    return names[static_cast<int>(kind)];
}

/// How a conversation ended: "finished", or the failure's kind, its cause and its message.
std::string outcomeOf(ClientConversation& conversation)
{
    // A failure with a cause gives "Read/TimedOut: Read timed out"; one without a cause leaves the
    // slash part out, as in "WrongAnswer: Expected 'v1', got 'v2'". Other exception types pass
    // through and fail the test.
    try {
        return conversation.run() ? "finished" : "ended by the owner";
    } catch (const ClientFailure& failure) {
        std::string outcome = kindName(failure.kind());
        if (failure.cause())
            outcome += "/" + causeName(failure.cause()->kind());
        return outcome + ": " + failure.what();
    } catch (const IllegalArgument& refusal) {
        return std::string("refused: ") + refusal.what();
    }
}

const std::string s_handshake = lineBytes(V::ANSWER) + lineBytes(V::VERSION);
// The count covers the root and its one child; the asterisk puts "Compare" one level below the
// root.
const std::string s_menus = lineBytes(u"2") + lineBytes(u"Kelvane...,Nu1l$#@,enabled")
    + lineBytes(u"*Compare,Nu1l$#@,enabled");

TEST(ClientConversation, CarriesEveryLineBothWaysInEachClientsForm)
{
    struct Case
    {
        const char* name;
        bool contextMenu;
        // Odd sizes cut through the two-byte units: with {1, 3, 5} the first chunk ends after half
        // a character, and 5 then repeats to the end.
        std::vector<std::size_t> chunks;
    };
    for (const Case& test : {Case {"main program, whole lines", false, {}},
                             Case {"main program, dribbled", false, {1, 3, 5}},
                             Case {"context menu, dribbled", true, {3}}}) {
        SCOPED_TRACE(test.name);
        // The context menu asks for no confirmation and gets no output.
        const bool confirmation = !test.contextMenu;
        // The order is fixed by the protocol: handshake, menus, verdict, and only then the output,
        // closed by its end token.
        std::string answer = s_handshake + s_menus + lineBytes(V::VALID_COMMAND);
        if (confirmation)
            answer += lineBytes(u"out \u4E2D") + lineBytes(u"") + lineBytes(V::COMMAND_HANDLED);
        // A pause of 1 ms keeps the dribbled cases short. The context menu's answer is 198 bytes,
        // which makes 66 chunks of 3: about 66 ms of pauses, against nearly a second at the
        // default 15 ms.
        DribbleServer peer({answer, test.chunks, true, true, 1});
        RecordingOwner owner(confirmation);
        // Every answer comes here: a loaded machine must not turn a late one into a time-out.
        ClientSettings settings = clientSettings(test.contextMenu);
        settings.answerMs = settings.verdictMs = 10'000;
        if (settings.deadline)
            settings.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ClientConversation conversation(peer.port(), settings, owner);
        EXPECT_EQ(outcomeOf(conversation), "finished");

        const std::string mark = test.contextMenu ? std::string() : std::string("\xFE\xFF", 2);
        // The whole byte stream is compared, so a missing, extra or misplaced line fails as well.
        // Waiting for the client to close matters because the server's thread may still be
        // collecting the last bytes when run returns. The mark is expected once, before the
        // greeting.
        EXPECT_EQ(
            peer.receivedUntilClosed(),
            mark + lineBytes(V::GREETING) + lineBytes(V::VERSION)
                + lineBytes(confirmation ? V::CONFIRMATION_REQUIRED : V::CONFIRMATION_NOT_REQUIRED)
                + lineBytes(u"2") + lineBytes(u"/tmp/a b") + lineBytes(u"/tmp/\u6587.txt")
                + lineBytes(u"Kelvane...,Compare"));
        EXPECT_EQ(owner.menus,
                  (std::vector<std::u16string> {u"Kelvane...,Nu1l$#@,enabled",
                                                u"*Compare,Nu1l$#@,enabled"}));
        // The empty line counts as output and must reach the owner, while the end token must not.
        const std::vector<std::u16string> output = confirmation
            ? std::vector<std::u16string> {u"out \u4E2D", u""}
            : std::vector<std::u16string> {};
        EXPECT_EQ(owner.output, output);
        // The number of milestones is the same for both clients, although one of them gets no
        // output.
        EXPECT_EQ(owner.milestones.size(), 7u);
    }
}

// One scripted peer and the string that outcomeOf must give for it; contextMenu selects the
// client's settings and, negated, whether confirmation is asked for.
struct PeerCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    DribbleServer::Script script;
    bool contextMenu;
    std::string outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const PeerCase& test, std::ostream* out)
{
    *out << test.name;
}

// Used whole when the stream ends between two output lines. When it ends inside one, the part from
// the colon on follows "OutputCutShort/Ended", since that failure carries a cause.
const std::string s_cutShort = "OutputCutShort: Server stopped sending text before it sent the "
                               "'Command handled.' token.";

// Built from the strings above, which must stay defined before it: globals of one source file are
// initialised in order. The third script field tells a peer that closes (true) from one that falls
// silent (false). An end between lines and an end inside a line give different messages: two menu
// lines announced and one sent is "The stream ended.", while three bytes, one and a half units,
// end "inside a line". The count "2 lines" fails for the main program, but the context menu takes
// its leading 2 and finishes.
const std::vector<PeerCase> s_peerCases {
    {"SilentPeerMainProgram", {{}, {}, false}, false, "Read/TimedOut: Read timed out"},
    {"SilentPeerContextMenu", {{}, {}, false}, true, "Read/TimedOut: Read timed out"},
    {"StalledInsideTheAnswer",
     {utf16Be(u"Kelvane"), {}, false},
     false,
     "Read/TimedOut: Read timed out"},
    {"SilentAfterTheFilesContextMenu",
     {s_handshake, {}, false},
     true,
     "Read/TimedOut: Read timed out"},
    {"ClosedBeforeAnything", {{}, {}, true}, false, "Read/Ended: The stream ended."},
    {"ClosedInsideTheAnswer",
     {utf16Be(u"Kelvane"), {}, true},
     true,
     "Read/Ended: The stream ended inside a line."},
    {"ClosedInsideAUnit",
     {std::string("\0K\0", 3), {}, true},
     false,
     "Read/Ended: The stream ended inside a line."},
    {"ClosedInsideTheMenus",
     {s_handshake + lineBytes(u"2") + lineBytes(u"Kelvane...,Nu1l$#@,enabled"), {}, true},
     true,
     "Read/Ended: The stream ended."},
    {"WrongAnswer",
     {lineBytes(u"Hello"), {}, true},
     true,
     "WrongAnswer: Expected 'KelvaneReady', got 'Hello'"},
    {"WrongVersion",
     {lineBytes(V::ANSWER) + lineBytes(u"v2"), {}, true},
     false,
     "WrongAnswer: Expected 'v1', got 'v2'"},
    {"ErrorReplyIn8BitText",
     {"Expected greeting", {}, true},
     true,
     "Read/Ended: The stream ended inside a line."},
    {"MalformedMenuLine",
     {s_handshake + lineBytes(u"1") + lineBytes(u"a,b"), {}, true},
     false,
     "refused: Unable to parse 'a,b'.  Should be 'text,imagepath,enabled/disabled'"},
    {"CountNotANumberMainProgram",
     {s_handshake + lineBytes(u"2 lines"), {}, true},
     false,
     "NoMenuCount: The server sent no menu line count."},
    {"CountFromLeadingDigitsContextMenu",
     {s_handshake + lineBytes(u"2 lines") + s_menus.substr(lineBytes(u"2").size())
          + lineBytes(V::VALID_COMMAND),
      {},
      true},
     true,
     "finished"},
    {"Rejected",
     {s_handshake + s_menus + lineBytes(V::INVALID_COMMAND), {}, true},
     true,
     "Rejected: The server rejected the command"},
    {"UnexpectedVerdict",
     {s_handshake + s_menus + lineBytes(u"Maybe"), {}, true},
     false,
     "UnexpectedVerdict: Unexpected command confirmation 'Maybe'"},
    {"ClosedBeforeTheOutputsEnd",
     {s_handshake + s_menus + lineBytes(V::VALID_COMMAND) + lineBytes(u"out"), {}, true},
     false,
     s_cutShort},
    {"ClosedInsideAnOutputLine",
     {s_handshake + s_menus + lineBytes(V::VALID_COMMAND) + utf16Be(u"ou"), {}, true},
     false,
     "OutputCutShort/Ended" + s_cutShort.substr(s_cutShort.find(':'))},
};

class ClientConversationPeerTest : public ::testing::TestWithParam<PeerCase>
{
};

TEST_P(ClientConversationPeerTest, EndsAsThePeerBehaves)
{
    const PeerCase& test = GetParam();
    // The constructor already listens, so the client can connect before the server's thread gets
    // to accept.
    DribbleServer peer(test.script);
    RecordingOwner owner(!test.contextMenu);
    ClientConversation conversation(peer.port(), clientSettings(test.contextMenu), owner);
    // The bound of 900 ms lies below the context menu's deadline of one second, so a client that
    // only gave up at that deadline would fail here.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(outcomeOf(conversation), test.outcome);
    // A silent peer costs one read limit, not the wait of the user's choice.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

INSTANTIATE_TEST_SUITE_P(Peers, ClientConversationPeerTest, ::testing::ValuesIn(s_peerCases),
                         [](const auto& peerCase) { return std::string(peerCase.param.name); });

TEST(ClientConversation, NobodyListeningFailsTheConnectionAtOnce)
{
    int port = 0;
    {
        // Borrows a port that was free a moment ago. Leaving the block closes the listening
        // socket; while it was open, a connection would succeed and wait in the backlog instead of
        // being refused.
        const DribbleServer gone({{}, {}, true, false});
        port = gone.port();
    }
    RecordingOwner owner(true);
    ClientConversation conversation(port, clientSettings(false), owner);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(outcomeOf(conversation), "Connect/System: connect: Connection refused");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // A refused connection must not report any progress to the owner.
    EXPECT_TRUE(owner.milestones.empty());
}

} // namespace
} // namespace Kelvane::Link
