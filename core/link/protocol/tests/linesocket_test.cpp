/*
 * Tests line sockets and their listener over real loopback connections. Most socket tests pair a
 * client with a server end accepted on a second thread, then check lines, peer identity, time-outs
 * and shutdown. The parameterised suite instead reads from a peer that sends prepared bytes in
 * chosen chunk sizes, so line ends, units and the byte-order mark are cut at awkward places. The
 * prepared streams are UTF-16 big-endian, and two results are kept apart throughout: a clean end
 * between lines and a failure, which is a LinkIoError.
 */
#include "dribbleserver.h"

#include <core/link/protocol/linesocket.h>
#include <core/link/protocol/linkioerror.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <unistd.h>

namespace Kelvane::Link {
namespace {

using namespace std::chrono_literals;

TEST(LineSocket, CarriesLinesBothWaysAndKnowsItsPeerIsTheOwnUser)
{
    LineListener listener(5);
    ASSERT_GT(listener.port(), 0);
    // accept() blocks until a client comes, so it waits on its own thread while this one connects.
    // The lambda borrows the listener; the future is declared after it, so its destructor joins
    // the thread before the listener goes.
    auto accepted = std::async(std::launch::async, [&] { return listener.accept(5000); });
    LineSocket client = LineSocket::connectLoopback(listener.port(), 1000);
    LineSocket server = accepted.get();

    // The first line read below must still equal the plain text, so the mark has to be consumed by
    // the reader and not turn up as U+FEFF.
    client.setWritesByteOrderMark(true);
    client.writeLine(u"KelvaneHello");
    client.writeLine(u"/tmp/\u4e2d \u6587");
    EXPECT_EQ(server.requireLine(), u"KelvaneHello");
    EXPECT_EQ(server.requireLine(), u"/tmp/\u4e2d \u6587");
    server.writeLine(u"KelvaneReady");
    EXPECT_EQ(client.requireLine(), u"KelvaneReady");

    // Both ends belong to this process, so either lookup, asked from either end, must give this
    // process's own uid.
    for (const auto lookup : {LineSocket::PeerLookup::Diagnostics, LineSocket::PeerLookup::Table}) {
        SCOPED_TRACE(lookup == LineSocket::PeerLookup::Table ? "table" : "diagnostics");
        EXPECT_EQ(server.peerUid(lookup), ::getuid());
        EXPECT_EQ(client.peerUid(lookup), ::getuid());
    }
    EXPECT_TRUE(server.peerIsOwnUser());

    client.shutdown();
    // readLine() reports a clean end as an empty optional; an end inside a line throws instead, as
    // a later test checks.
    EXPECT_EQ(server.readLine(), std::nullopt) << "a clean end between lines";
}

TEST(LineSocket, AReadFailsAtItsTimeOutAndWhenShutDownFromAnotherThread)
{
    LineListener listener(5);
    auto accepted = std::async(std::launch::async, [&] { return listener.accept(5000); });
    LineSocket client = LineSocket::connectLoopback(listener.port(), 1000);
    LineSocket server = accepted.get();

    server.setReadTimeout(50);
    try {
        server.requireLine();
        // Reached only when no exception came. ADD_FAILURE records the failure and lets the test
        // go on.
        ADD_FAILURE() << "a silent peer must time out";
    } catch (const LinkIoError& error) {
        EXPECT_EQ(error.kind(), LinkIoError::Kind::TimedOut);
    }

    // Zero lifts the 50 ms limit: the read below must still be waiting after 50 ms and end only
    // through shutdown().
    server.setReadTimeout(0);
    auto blocked = std::async(std::launch::async, [&] { return server.readLine(); });
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    // Without this the blocked read would not return, and the future would wait for it forever.
    server.shutdown();
    EXPECT_THROW(blocked.get(), LinkIoError);
}

TEST(LineSocket, AStreamEndingInsideALineIsAFailure)
{
    LineListener listener(5);
    auto accepted = std::async(std::launch::async, [&] { return listener.accept(5000); });
    LineSocket client = LineSocket::connectLoopback(listener.port(), 1000);
    LineSocket server = accepted.get();
    // The explicit length is needed because the literal begins with a zero byte. The four bytes
    // are two whole units, 'a' and 'b', with no line end after them.
    client.writeRaw(std::string("\0a\0b", 4));
    client.shutdown();
    EXPECT_THROW(server.readLine(), LinkIoError);
}

TEST(LineListener, ShutDownEndsAPendingAcceptAndConnectToNobodyFails)
{
    // Held by pointer so that the listener can be destroyed in the middle of the test, which gives
    // up its port for the last check.
    auto listener = std::make_unique<LineListener>(5);
    const int port = listener->port();
    auto pending = std::async(std::launch::async, [&] { return listener->accept(); });
    EXPECT_EQ(pending.wait_for(50ms), std::future_status::timeout);
    listener->shutdown();
    try {
        pending.get();
        ADD_FAILURE() << "the accept must end";
    } catch (const LinkIoError& error) {
        // The kind tells a listener that was shut down from one whose waiting time ran out.
        EXPECT_EQ(error.kind(), LinkIoError::Kind::Ended);
    }
    listener.reset();
    EXPECT_THROW(LineSocket::connectLoopback(port, 1000), LinkIoError);
}

// One byte stream, the sizes of the pieces it is sent in, and the lines that must come out
// whatever the pieces are.
struct ReceiveCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string bytes;
    std::vector<std::size_t> chunks;
    std::vector<std::u16string> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of a dump of the object.
void PrintTo(const ReceiveCase& test, std::ostream* out)
{
    *out << test.name;
}

// The last line alone takes 6000 bytes plus 4 for its end, so it cannot arrive in a single
// 4096-byte receive either.
std::string longReceivedLines()
{
    // 2047 units and CR LF end at byte 4098: the CR straddles the first 4096-byte receive.
    return Testing::lineBytes(std::u16string(2047, u'x')) + Testing::lineBytes(u"after")
        + Testing::lineBytes(std::u16string(3000, u'\u4E2D'));
}

// The chunk sizes are counted in bytes, two per unit. In SplitBetweenCrAndLf, "ab" and CR fill the
// first 6 and LF is the next 2. In SplitInsideAUnit, 3 bytes end halfway through 't'. In
// CrLfOnThe4096Boundary, 4095 ends inside the CR, 2 bring its second half and the first half of
// LF, and 1 completes the LF. When a text changes length, its chunk sizes must be worked out
// again.
const std::vector<ReceiveCase> s_receiveCases {
    {"WholeLinesAtOnce",
     Testing::lineBytes(u"KelvaneReady") + Testing::lineBytes(u"v1"),
     {},
     {u"KelvaneReady", u"v1"}},
    {"OddCounts",
     Testing::lineBytes(u"first line") + Testing::lineBytes(u"second"),
     {1, 3, 5, 7, 9, 11},
     {u"first line", u"second"}},
    {"SplitBetweenCrAndLf",
     Testing::lineBytes(u"ab") + Testing::lineBytes(u"c"),
     {6, 2, 100},
     {u"ab", u"c"}},
    {"SplitInsideAUnit", Testing::lineBytes(u"\u00E9t\u00E9"), {3, 1, 1, 100}, {u"\u00E9t\u00E9"}},
    {"ByteOrderMarkFirstIsDropped",
     std::string("\xFE\xFF", 2) + Testing::lineBytes(u"a"),
     {1, 1, 100},
     {u"a"}},
    {"ByteOrderMarkLaterStays",
     Testing::lineBytes(u"a") + Testing::lineBytes(u"\uFEFFb"),
     {},
     {u"a", u"\uFEFFb"}},
    {"LoneLineFeedEndsALine",
     Testing::utf16Be(u"a\n") + Testing::lineBytes(u"b"),
     {},
     {u"a", u"b"}},
    {"EmptyLine", Testing::lineBytes(u"") + Testing::lineBytes(u"x"), {}, {u"", u"x"}},
    {"Beyond4096Bytes",
     longReceivedLines(),
     {},
     {std::u16string(2047, u'x'), u"after", std::u16string(3000, u'\u4E2D')}},
    {"CrLfOnThe4096Boundary",
     longReceivedLines(),
     {4095, 2, 1, 5000, 10000},
     {std::u16string(2047, u'x'), u"after", std::u16string(3000, u'\u4E2D')}},
    {"CharactersAboveLatin1",
     Testing::lineBytes(u"C:/\u6587\u4EF6/\U0001F600.txt"),
     {5, 5, 5},
     {u"C:/\u6587\u4EF6/\U0001F600.txt"}},
};

// Adds nothing to the base; it only ties the TEST_P below to ReceiveCase.
class LineSocketReceiveTest : public ::testing::TestWithParam<ReceiveCase>
{
};

TEST_P(LineSocketReceiveTest, ReadsExactLinesWhateverPiecesTheyArriveIn)
{
    const ReceiveCase& test = GetParam();
    Testing::DribbleServer peer({test.bytes, test.chunks});
    LineSocket socket = LineSocket::connectLoopback(peer.port(), 1000);
    // Bounds each read, so a line that is not recognised fails the test after five seconds instead
    // of hanging it.
    socket.setReadTimeout(5000);
    for (const std::u16string& line : test.lines)
        EXPECT_EQ(socket.requireLine(), line);
    // The stream then ends: a further read fails.
    EXPECT_THROW(socket.requireLine(), LinkIoError);
}

INSTANTIATE_TEST_SUITE_P(Dribbled, LineSocketReceiveTest, ::testing::ValuesIn(s_receiveCases),
                         [](const auto& receiveCase) {
                             return std::string(receiveCase.param.name);
                         });

} // namespace
} // namespace Kelvane::Link
