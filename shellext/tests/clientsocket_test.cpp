/*
 * Tests the line reading and writing of ClientSocket against DribbleServer, which sends scripted
 * bytes in chunks of chosen sizes. Lines travel as big-endian UTF-16 ended by CR LF, so the table
 * cuts the stream inside units, between CR and LF and around the size of one receive. Other tests
 * cover writing, broken or stalled streams, refused connections and the length limit of exception
 * messages. Failures are recognised by the exact text of the SocketException.
 */
#include "testserver.h"

#include <shellext/clientsocket.h>
#include <shellext/exceptions.h>

#include <gtest/gtest.h>

#include <chrono>

namespace Kelvane::ShellEx {
namespace {

using Testing::DribbleServer;
using Testing::lineBytes;
using Testing::utf16Be;

struct SocketCase
{
    const char* name;
    std::string bytes;
    // Sizes in bytes of the successive pieces, so an odd size cuts a two-byte unit in half.
    std::vector<std::size_t> chunks;
    std::vector<std::u16string> lines;
};

// GoogleTest finds this by its name and prints the case through it; the name says more than a dump
// of the bytes.
void PrintTo(const SocketCase& test, std::ostream* out)
{
    *out << test.name;
}

std::string longLines()
{
    // 2047 units and CR LF end at byte 4098: the CR straddles the first 4096-byte receive.
    return lineBytes(std::u16string(2047, u'x')) + lineBytes(u"after")
        + lineBytes(std::u16string(3000, u'\u4E2D'));
}

// The sizes are chosen to hit particular bytes. In "ab" the CR ends at byte 6, so {6, 2} parts it
// from the LF. The long line has 2047 * 2 = 4094 bytes: 4095 stops inside the CR, the next 2 bytes
// finish it and begin the LF, and 1 more completes the LF at 4098. In the last case the emoji is a
// surrogate pair in bytes 13 to 16, which the cut after 15 splits.
const std::vector<SocketCase> s_cases {
    {"WholeLinesAtOnce",
     lineBytes(u"KelvaneReady") + lineBytes(u"v1"),
     {},
     {u"KelvaneReady", u"v1"}},
    {"OddCounts",
     lineBytes(u"first line") + lineBytes(u"second"),
     {1, 3, 5, 7, 9, 11},
     {u"first line", u"second"}},
    {"SplitBetweenCrAndLf", lineBytes(u"ab") + lineBytes(u"c"), {6, 2, 100}, {u"ab", u"c"}},
    {"SplitInsideAUnit", lineBytes(u"\u00E9t\u00E9"), {3, 1, 1, 100}, {u"\u00E9t\u00E9"}},
    {"ByteOrderMarkFirstIsDropped",
     std::string("\xFE\xFF", 2) + lineBytes(u"a"),
     {1, 1, 100},
     {u"a"}},
    {"ByteOrderMarkLaterStays", lineBytes(u"a") + lineBytes(u"\uFEFFb"), {}, {u"a", u"\uFEFFb"}},
    {"LoneLineFeedEndsALine", utf16Be(u"a\n") + lineBytes(u"b"), {}, {u"a", u"b"}},
    {"EmptyLine", lineBytes(u"") + lineBytes(u"x"), {}, {u"", u"x"}},
    {"Beyond4096Bytes",
     longLines(),
     {},
     {std::u16string(2047, u'x'), u"after", std::u16string(3000, u'\u4E2D')}},
    {"CrLfOnThe4096Boundary",
     longLines(),
     {4095, 2, 1, 5000, 10000},
     {std::u16string(2047, u'x'), u"after", std::u16string(3000, u'\u4E2D')}},
    {"CharactersAboveLatin1",
     lineBytes(u"C:/\u6587\u4EF6/\U0001F600.txt"),
     {5, 5, 5},
     {u"C:/\u6587\u4EF6/\U0001F600.txt"}},
};

class ClientSocketTableTest : public ::testing::TestWithParam<SocketCase>
{
};

TEST_P(ClientSocketTableTest, ReadsExactLines)
{
    const SocketCase& test = GetParam();
    // Closes after the last byte, which the check for a failing read at the end depends on.
    DribbleServer server({test.bytes, test.chunks, true, true});
    ClientSocket socket("127.0.0.1", server.port(), 1000);
    socket.setTimeout(5000);
    for (const std::u16string& expected : test.lines)
        EXPECT_EQ(socket.readLine(), expected);
    // The stream then ends: a further read fails.
    try {
        socket.readLine();
        ADD_FAILURE() << "read past the end";
    } catch (const SocketException& failure) {
        EXPECT_STREQ(failure.what(), "ClientSocket could not read from socket.");
    }
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Dribbled, ClientSocketTableTest, ::testing::ValuesIn(s_cases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ClientSocketTest, WritesBigEndianLinesWithoutByteOrderMark)
{
    DribbleServer server({{}, {}, false, true});
    {
        // The inner scope closes the socket before the check, so the lines have to arrive without
        // any further call.
        ClientSocket socket("127.0.0.1", server.port(), 1000);
        socket.writeLine(u"KelvaneHello");
        socket.writeLine(u"\u4E2D,");
    }
    const std::string expected = lineBytes(u"KelvaneHello") + lineBytes(u"\u4E2D,");
    // Waits at most 200 * 10 ms = 2 s and stops as soon as enough bytes have come.
    for (int i = 0; i < 200 && server.received().size() < expected.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.received(), expected);
}

struct FailureCase
{
    const char* name;
    DribbleServer::Script script;
};

TEST(ClientSocketTest, AStreamEndingOrStallingInsideALineFailsTheRead)
{
    // The explicit length 3 is needed because the literal starts with a null and would otherwise
    // give an empty string. Its bytes are one whole unit and half of the next. The silent case
    // stays open, so only the 300 ms limit can end it.
    const std::vector<FailureCase> cases {
        {"closed inside a line", {utf16Be(u"partial"), {}, true, true}},
        {"closed inside a unit", {std::string("\0a\0", 3), {}, true, true}},
        {"closed before anything", {{}, {}, true, true}},
        {"silent", {utf16Be(u"partial"), {}, false, true}},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        DribbleServer server(test.script);
        ClientSocket socket("127.0.0.1", server.port(), 1000);
        socket.setTimeout(300);
        const auto start = std::chrono::steady_clock::now();
        try {
            socket.readLine();
            ADD_FAILURE() << "a line was read";
        } catch (const SocketException& failure) {
            EXPECT_STREQ(failure.what(), "ClientSocket could not read from socket.");
        }
        // Leaves ample room above the 300 ms limit, yet catches a read that keeps waiting.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

TEST(ClientSocketTest, NothingListeningFailsAtOnce)
{
    int port = 0;
    {
        // Destroyed at the end of the block, which leaves a port number where nothing listens.
        DribbleServer server({{}, {}, true, false});
        port = server.port();
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        ClientSocket socket("127.0.0.1", port, 100);
        ADD_FAILURE() << "connected";
    } catch (const SocketException& failure) {
        EXPECT_STREQ(failure.what(), "ClientSocket could not bind to port.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(ClientSocketTest, OnlyTheLoopbackAddressIsUsed)
{
    // The constructor itself has to refuse, so no socket object for a foreign address comes into
    // being.
    EXPECT_THROW(ClientSocket("192.0.2.1", 80, 100), SocketException);
}

TEST(ExceptionTest, FormatsAndCutsLongMessagesAtWholeCharacters)
{
    EXPECT_EQ(Exception::format("Bad serverFound: %d", 7), "Bad serverFound: 7");
    const std::string text(1999, 'a');
    // A two-byte character that would end at byte 2001 goes whole.
    const std::string cut = Exception::format("%s\xC3\xA9", text.c_str());
    EXPECT_EQ(cut, text);
    // With one-byte characters the cut can fall exactly on the limit, so the full length is used.
    EXPECT_EQ(Exception::format("%s", std::string(3000, 'b').c_str()).size(),
              Exception::MAX_MESSAGE);
}

} // namespace
} // namespace Kelvane::ShellEx
