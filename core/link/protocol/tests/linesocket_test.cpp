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
    auto accepted = std::async(std::launch::async, [&] { return listener.accept(5000); });
    LineSocket client = LineSocket::connectLoopback(listener.port(), 1000);
    LineSocket server = accepted.get();

    client.setWritesByteOrderMark(true);
    client.writeLine(u"KelvaneHello");
    client.writeLine(u"/tmp/\u4e2d \u6587");
    EXPECT_EQ(server.requireLine(), u"KelvaneHello");
    EXPECT_EQ(server.requireLine(), u"/tmp/\u4e2d \u6587");
    server.writeLine(u"KelvaneReady");
    EXPECT_EQ(client.requireLine(), u"KelvaneReady");

    for (const auto lookup : {LineSocket::PeerLookup::Diagnostics, LineSocket::PeerLookup::Table}) {
        SCOPED_TRACE(lookup == LineSocket::PeerLookup::Table ? "table" : "diagnostics");
        EXPECT_EQ(server.peerUid(lookup), ::getuid());
        EXPECT_EQ(client.peerUid(lookup), ::getuid());
    }
    EXPECT_TRUE(server.peerIsOwnUser());

    client.shutdown();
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
        ADD_FAILURE() << "a silent peer must time out";
    } catch (const LinkIoError& error) {
        EXPECT_EQ(error.kind(), LinkIoError::Kind::TimedOut);
    }

    server.setReadTimeout(0);
    auto blocked = std::async(std::launch::async, [&] { return server.readLine(); });
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    server.shutdown();
    EXPECT_THROW(blocked.get(), LinkIoError);
}

TEST(LineSocket, AStreamEndingInsideALineIsAFailure)
{
    LineListener listener(5);
    auto accepted = std::async(std::launch::async, [&] { return listener.accept(5000); });
    LineSocket client = LineSocket::connectLoopback(listener.port(), 1000);
    LineSocket server = accepted.get();
    client.writeRaw(std::string("\0a\0b", 4));
    client.shutdown();
    EXPECT_THROW(server.readLine(), LinkIoError);
}

TEST(LineListener, ShutDownEndsAPendingAcceptAndConnectToNobodyFails)
{
    auto listener = std::make_unique<LineListener>(5);
    const int port = listener->port();
    auto pending = std::async(std::launch::async, [&] { return listener->accept(); });
    EXPECT_EQ(pending.wait_for(50ms), std::future_status::timeout);
    listener->shutdown();
    try {
        pending.get();
        ADD_FAILURE() << "the accept must end";
    } catch (const LinkIoError& error) {
        EXPECT_EQ(error.kind(), LinkIoError::Kind::Ended);
    }
    listener.reset();
    EXPECT_THROW(LineSocket::connectLoopback(port, 1000), LinkIoError);
}

} // namespace
} // namespace Kelvane::Link
